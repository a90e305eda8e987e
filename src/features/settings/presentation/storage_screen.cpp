/*
 * Loads the storage use of the account and shows it as a total, its two parts and one row for each
 * port. The screen sets itself up once it can find the services above it, then every change of
 * state goes through _body, which throws away the current view and builds a list, a spinner or an
 * error from m_data, m_loading and m_error. First load, retry and pull to refresh all run _load,
 * which ends in _body. Rows lead to a port's documents, and the total card can lead to the plan
 * sheet.
 */
#include "features/settings/presentation/storage_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/icons/app_icon.h"
#include "core/layout/page_width.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/presentation/plan_sheet.h"
#include "features/settings/presentation/share_bar.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double pageMaxWidth = 760;
constexpr int inset = 16;
// Shared by the room the row's constructor leaves and the chevron paintEvent draws, so the two
// stay in step.
constexpr double chevronSize = 16;

// Numbers and sizes read left to right in every language.
DisplayText *ltrText(const QString &text, const TextStyle &style, QColor AppColors::*role)
{
    auto *label = new DisplayText(text, style, role);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setMaxLines(1);
    return label;
}

// The row under the total that leads to the plan: what Premium gives, and "See Premium".
class UpsellRow : public Pressable {
public:
    UpsellRow(const QString &text, const QString &see, Action action)
    {
        setAction(std::move(action));
        setAccessibleLabel(text);
        setMinimumHeight(44);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *offer = new DisplayText(text, AppTextStyles::small, &AppColors::textSecondary);
        row->addWidget(offer, 1, Qt::AlignVCenter);
        auto *link = new DisplayText(see, AppTextStyles::small.withWeight(600), &AppColors::accentText);
        link->setMaxLines(1);
        row->addWidget(link, 0, Qt::AlignVCenter);
    }
};

} // namespace

// An empty uid, or one with a slash, question mark or hash, yields no route. Other reserved
// characters are percent-encoded, so "a b" gives "/ports/a%20b?tab=documents".
std::optional<QString> portDocumentsRoute(const QString &uid)
{
    if (uid.isEmpty() || uid.contains(u'/') || uid.contains(u'?') || uid.contains(u'#'))
        return std::nullopt;
    return QStringLiteral("/ports/") + QString::fromLatin1(QUrl::toPercentEncoding(uid)) + QStringLiteral("?tab=documents");
}

// PortRow

PortRow::PortRow(const PortStorage &port, qint64 totalUsed, bool last, const AppLocalizations &l10n, QWidget *parent)
    : Pressable(parent), m_last(last), m_route(portDocumentsRoute(port.uid()))
{
    setAccessibleLabel(port.name());
    setMinimumHeight(int(minHeight));
    // The action is set only when there is a route, which is what makes the dereference inside it
    // valid. The navigator is looked up at the tap, not while the row is being built and may have
    // no parent.
    if (m_route)
        setAction([this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->go(*m_route);
        });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_name = new DisplayText(port.name(), AppTextStyles::body.withWeight(600), &AppColors::textStrong);
    m_name->setMaxLines(1);
    head->addWidget(m_name);
    if (port.isClosed()) {
        m_badge = new StatusBadge(l10n.commonCompleted(), BadgeTone::neutral);
        head->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    // The stretch takes the free width, so the badge stays beside the name instead of drifting to
    // the far end.
    head->addStretch(1);
    lines->addLayout(head);
    QStringList parts;
    // Each part appears only when it has something to tell: 3 documents and no images give the
    // count and size alone, and a port with neither gets an empty line.
    if (port.documents() > 0)
        parts << l10n.portDocCount(port.documents()) + QStringLiteral(" · ") + isolatedBytes(double(port.documentsBytes()));
    if (port.imagesBytes() > 0)
        parts << l10n.settingsStorageChatImages(isolatedBytes(double(port.imagesBytes())));
    m_detail = new DisplayText(parts.join(QStringLiteral(" · ")), AppTextStyles::caption, &AppColors::textMuted);
    m_detail->setMaxLines(1);
    lines->addWidget(m_detail);
    m_bar = new ShareBar(4, 2);
    m_bar->setMaximumWidth(int(barMaxWidth));
    // The bar measures the port against everything used, not against the account's limit: a port
    // with 25 of 100 used bytes fills a quarter, whatever the limit is.
    m_bar->set(totalUsed > 0 ? ShareBar::shareOf(port.total(), totalUsed) : 0, &AppColors::accent);
    lines->addSpacing(2);
    lines->addWidget(m_bar);
    row->addLayout(lines, 1);
    m_size = ltrText(formatBytes(double(port.total())), AppTextStyles::small.withWeight(600), &AppColors::text);
    row->addWidget(m_size, 0, Qt::AlignVCenter);
    // Keeps the end of the row free for the chevron, which is painted and so unknown to the
    // layout.
    row->addSpacing(int(chevronSize));
}

QString PortRow::name() const
{
    return m_name->text();
}

QString PortRow::detail() const
{
    return m_detail->text();
}

QString PortRow::size() const
{
    return m_size->text();
}

// Highlight and focus are drawn in paintEvent, so a new press state needs a repaint to show.
void PortRow::pressStateChanged(const PressState &)
{
    update();
}

void PortRow::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (pressState().highlighted())
        p.fillRect(bounds, colors.surfaceMuted);
    if (pressState().focused)
        paint::box(p, bounds.adjusted(1, 1, -1, -1), 12, Qt::transparent, colors.accent, 1.5);
    // Worked out for left to right and then placed by visual for the direction: in a row 400 wide
    // the chevron spans 368 to 384 before that step.
    const QRectF chevron(width() - 16 - chevronSize, (height() - chevronSize) / 2, chevronSize, chevronSize);
    AppIcon::paint(p, paint::visual(direction, bounds, chevron), AppIcons::chevronRight, 1.8, colors.textMuted, direction);
    if (!m_last) {
        p.setPen(QPen(colors.divider, 1));
        p.drawLine(QPointF(16, height() - 0.5), QPointF(width() - 16, height() - 0.5));
    }
}

// StorageScreen

StorageScreen::StorageScreen(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true); // the theme's page background, from the palette
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool StorageScreen::event(QEvent *event)
{
    // The services can be missing at Polish if the screen is not in its final tree yet, so Show
    // tries again. Once m_services is set, later events pass straight through.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && !m_services
        && WidgetScope<AppServices>::find(this))
        setUp();
    return QWidget::event(event);
}

void StorageScreen::setUp()
{
    // Set first, because this pointer is also the mark that keeps event() from running the set-up
    // twice and lets changeEvent use the scaffold.
    m_services = &AppServicesScope::of(this);
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new AppScaffold(L10nContext::l10n(this).settingsLimitStorage(), {}, body);
    layout()->addWidget(m_scaffold);
    // A view is put in place before the request starts, so the page is not blank during the wait.
    _body();
    startLoad();
}

// _load catches every failure itself.
void StorageScreen::startLoad()
{
    // The screen is passed as a parameter because the coroutine frame keeps parameters, while the
    // lambda object is gone after this statement. It is dereferenced before any wait, when the
    // screen surely exists.
    [](QPointer<StorageScreen> self) -> QCoro::Task<void> {
        auto loading = self->_load();
        co_await std::move(loading);
    }(this);
}

StorageScreen::~StorageScreen() = default;

void StorageScreen::changeEvent(QEvent *event)
{
    // Before set-up there is no scaffold to retitle. Afterwards the view is rebuilt from the data
    // already held, without a new request, since its texts were fixed when it was built.
    if (event->type() == QEvent::LanguageChange && m_services) {
        m_scaffold->setTitle(L10nContext::l10n(this).settingsLimitStorage());
        _body();
    }
    QWidget::changeEvent(event);
}

QCoro::Task<void> StorageScreen::_load()
{
    // The screen can be deleted during the request, so after the wait the guard is checked on both
    // the success and the failure path before any member is touched.
    QPointer<StorageScreen> self(this);
    // Created by the first load and kept for retries and refreshes.
    if (!m_api)
        m_api = std::make_unique<SettingsApi>(m_services->api());
    try {
        auto asking = m_api->storage();
        StorageData data = co_await std::move(asking);
        if (!self)
            co_return;
        m_data = std::move(data);
        m_error = nullptr;
    } catch (...) {
        if (!self)
            co_return;
        // m_data is left alone, so a failed refresh keeps showing the earlier numbers: _body looks
        // at m_data before it looks at the error.
        m_error = std::current_exception();
    }
    // Cleared before _body runs, or a failed first load would show the spinner again instead of
    // the error.
    m_loading = false;
    try {
        _body();
    } catch (const std::exception &error) {
        logFailure("StorageScreen", error);
    }
}

void StorageScreen::_body()
{
    // The old view may be the one that led here, as with the retry of ErrorState or a pull to
    // refresh, so it is deleted later and not under its own handler.
    if (m_view)
        m_view->deleteLater();
    // These point into the view that is about to go. They are reset first, and list() and _total()
    // fill them again; with a spinner or an error they stay empty.
    m_totalText = nullptr;
    m_limitText = nullptr;
    m_totalBar = nullptr;
    m_parts.clear();
    m_upsell = nullptr;
    m_rows.clear();
    m_empty = nullptr;
    if (m_data) {
        m_view = list();
    } else if (m_loading) {
        m_view = new LoadingSpinner;
    } else {
        // Retry raises m_loading before _body, so the spinner replaces the error, and only then
        // asks again.
        m_view = new ErrorState(m_error, [this] {
            m_loading = true;
            _body();
            startLoad();
        });
    }
    m_bodyLayout->addWidget(m_view);
}

// Needs m_data to be set. The column sits in a width-limited page, the page in a scroll area, and
// that in the pull to refresh, which is returned as the view.
QWidget *StorageScreen::list()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const StorageData &data = *m_data;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->addWidget(new DisplayText(l10n.settingsStorageByPortHint(), AppTextStyles::small, &AppColors::textMuted));
    column->addSpacing(16);
    column->addWidget(_total(data));
    column->addSpacing(24);
    if (!data.ports.empty()) {
        column->addWidget(new SectionLabel(l10n.settingsStorageByPort()));
        column->addSpacing(8);
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        for (size_t i = 0; i < data.ports.size(); ++i) {
            // The flag for the last row drops its divider: with three ports, the row at index 2
            // has none.
            auto *row = new PortRow(data.ports[i], data.used, i + 1 == data.ports.size(), l10n);
            m_rows.append(row);
            rowsLayout->addWidget(row);
        }
        column->addWidget(new PaneCard(rows));
    } else {
        auto *empty = new EmptyState(AppIcons::folder, l10n.settingsStorageEmpty(), l10n.settingsStorageEmptyHint());
        m_empty = empty;
        // The message wraps at its own narrow width; keep the room of every line it then takes.
        if (DisplayText *message = empty->message())
            message->setMinimumHeight(message->heightForWidth(message->maximumWidth()));
        column->addWidget(new PaneCard(m_empty));
    }
    column->addStretch();

    // The inset is added to the side padding the page hands in, so a padding of 20 starts the
    // content at 36. Top and bottom get the inset alone.
    auto *page = new PageWidth(pageMaxWidth, content, [](QWidget *c, const QMargins &padding) {
        c->setContentsMargins(padding.left() + inset, inset, padding.right() + inset, inset);
    });
    page->setAutoFillBackground(false);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width the same whether or not the rows
    // overflow, so texts do not wrap anew when the list grows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page and the viewport both leave their background unpainted, so the one filled by the
    // screen shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    auto *pull = new PullToRefresh;
    pull->setContent(scroll);
    // The task is handed back so the refresh can be awaited. _load does not raise m_loading, so
    // the list stays up until the answer arrives, and then _body replaces this pull widget too.
    pull->setOnRefresh([this] { return _load(); });
    return pull;
}

QWidget *StorageScreen::_total(const StorageData &data)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_totalText = ltrText(formatBytes(double(data.used)), AppTextStyles::display, &AppColors::text);
    head->addWidget(m_totalText, 0, Qt::AlignBottom);
    m_limitText = new DisplayText(
        l10n.settingsStorageOf(data.limit ? isolatedBytes(double(*data.limit)) : l10n.settingsUnlimited()),
        AppTextStyles::small, &AppColors::textMuted);
    m_limitText->setMaxLines(1);
    // On the total's baseline: the larger line sits lower by its descent difference.
    m_limitText->setContentsMargins(0, 0, 0, 3);
    head->addWidget(m_limitText, 1, Qt::AlignBottom);
    column->addLayout(head);
    m_totalBar = new ShareBar(6, 3);
    // Equality already counts as reached: 100 of 100 turns the bar to danger, 99 of 100 keeps the
    // accent. Without a limit the colour stays accent and the share is 0, so only the track is
    // painted.
    const bool reached = data.limit && data.used >= *data.limit;
    m_totalBar->set(ShareBar::shareOf(data.used, data.limit), reached ? &AppColors::danger : &AppColors::accent);
    column->addWidget(m_totalBar);
    auto *parts = new QHBoxLayout;
    parts->setSpacing(20);
    parts->addWidget(_part(l10n.portTabDocuments(), data.documentsBytes()));
    parts->addWidget(_part(l10n.settingsStorageChatImagesTitle(), data.imagesBytes()));
    parts->addStretch();
    column->addLayout(parts);
    const std::optional<Account> &account = m_services->auth().account();
    const bool premium = account && premiumOf(account->json());
    // With no account loaded premium is false, so the offer still appears, provided the answer
    // carries a premium limit to quote.
    if (!premium && data.premiumLimit) {
        m_upsell = new UpsellRow(l10n.settingsStorageUpsell(isolatedBytes(double(*data.premiumLimit))), l10n.settingsSeePremium(),
                                 [this] { showPlanSheet(this); });
        column->addWidget(m_upsell);
    }
    return new PaneCard(inner);
}

QWidget *StorageScreen::_part(const QString &label, qint64 bytes)
{
    auto *part = new QWidget;
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *name = new DisplayText(label, AppTextStyles::small, &AppColors::textMuted);
    name->setMaxLines(1);
    row->addWidget(name);
    auto *size = ltrText(formatBytes(double(bytes)), AppTextStyles::small.withWeight(600), &AppColors::text);
    row->addWidget(size);
    // Appended in pairs, label then size, and _total adds documents before images: indexes 0 and 1
    // belong to the documents, 2 and 3 to the images.
    m_parts.append(name);
    m_parts.append(size);
    return part;
}

} // namespace velmora
