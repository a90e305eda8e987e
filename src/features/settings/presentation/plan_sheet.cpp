/*
 * Shows the account's plan in a modal, with usage bars and a table of free against premium. The
 * opening function copies what the sheet needs out of the account, then gives the modal a builder
 * for the sheet. On first show the sheet draws a spinner and starts a request; the reply or the
 * exception is stored in fields, and a single rebuild step turns those fields into a spinner, an
 * error with a retry, or the plan. Retry and language change go through the same step. The storage
 * bar closes the modal, then navigates through the widget that opened it.
 */
#include "features/settings/presentation/plan_sheet.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/date_formatting.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/presentation/usage_bar.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString storageRoute = QStringLiteral("/settings/storage");
constexpr double rowPaddingY = 10;
constexpr double cellPaddingX = 12;

DisplayText *cellText(const QString &text, int weight, QColor AppColors::*role, Qt::Alignment alignment,
                      const TextStyle &style = AppTextStyles::small)
{
    auto *label = new DisplayText(text, style.withWeight(weight), role);
    label->setAlignment(alignment);
    return label;
}

} // namespace

void showPlanSheet(QWidget *context, std::function<void()> onClosed)
{
    AppServices &services = AppServicesScope::of(context);
    const std::optional<Account> &account = services.auth().account();
    // Read leniently: this runs in a tap, where a malformed account must not throw.
    const Json limitsObject = account ? limitsOf(account->json()) : Json::object();
    const bool premium = account && premiumOf(account->json());
    const std::optional<QDateTime> until = account ? JsonRead::date(account->json(), "premium_until") : std::nullopt;
    // Held as a pointer because the builder below captures by copy, and copying a reference would
    // copy the client itself.
    ApiClient *api = &services.api();
    // The sheet lives in the overlays, outside the router's view: it navigates through its opener.
    const QPointer<QWidget> opener(context);
    // The opener may be destroyed while the sheet is open; the tap then does nothing.
    const auto openStorage = [opener] {
        if (Navigator *navigator = opener ? Navigator::of(opener) : nullptr)
            navigator->push(storageRoute);
    };
    showAppModal(
        context,
        [=](QWidget *parent) -> QWidget * {
            auto *sheet = new PlanSheet(SettingsApi(*api), limitsObject, premium, until, openStorage);
            AppModalOptions options;
            options.title = L10nContext::l10n(parent).settingsPlanTitle();
            options.body = sheet;
            options.scroll = true;
            return new AppModal(options, parent);
        },
        ModalSize::md, [onClosed](std::any) {
            if (onClosed)
                onClosed();
        });
}

// CompareTable

CompareTable::CompareTable(const PlanData &plan, bool premium, QWidget *parent) : QWidget(parent), m_premium(premium)
{
    const AppLocalizations &l10n = L10nContext::l10n(parent ? parent : this);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, int(valueWidth));
    grid->setColumnMinimumWidth(2, int(valueWidth));
    const Qt::Alignment end = Qt::AlignTrailing;

    // The row number is read before the append, so an index in m_cells is also the grid row;
    // painting and text() rely on that. Facing paddings are halved: with 12 across, the label's 6
    // and the value's 6 make one 12 gap, and a value box of 84 leaves 66 for its text.
    const auto addRow = [&](DisplayText *label, DisplayText *free, DisplayText *prem) {
        const int row = int(m_cells.size());
        m_cells.append({label, free, prem});
        const int x = int(cellPaddingX), y = int(rowPaddingY);
        auto *labelBox = new QWidget;
        auto *labelLayout = new QVBoxLayout(labelBox);
        labelLayout->setContentsMargins(x, y, x / 2, y);
        labelLayout->addWidget(label);
        grid->addWidget(labelBox, row, 0);
        for (int c = 1; c <= 2; ++c) {
            auto *box = new QWidget;
            box->setFixedWidth(int(valueWidth));
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(x / 2, y, x, y);
            layout->addWidget(c == 1 ? free : prem);
            grid->addWidget(box, row, c);
        }
    };
    addRow(cellText(QString(), 700, &AppColors::text, Qt::AlignLeading),
           cellText(l10n.settingsPlanFree(), 700, &AppColors::text, end),
           cellText(l10n.homePlanPremium(), 700, &AppColors::text, end));
    for (const PlanRow &row : planRows()) {
        // A key absent from the plan's object is passed on as a null pointer, so planValue decides
        // what the cell shows.
        const auto valueOf = [&](const Json &object) {
            const auto it = object.find(row.key);
            return planValue(l10n, it == object.end() ? nullptr : &*it, row.format);
        };
        addRow(cellText(planLabel(l10n, row.key), 400, &AppColors::textSecondary, Qt::AlignLeading),
               cellText(valueOf(plan.free), 500, &AppColors::text, end),
               cellText(valueOf(plan.premium), 700, &AppColors::text, end));
    }
    // Perks have no number in the plan: their dash and tick are fixed here, whatever the server
    // sent.
    for (const auto perk : {&AppLocalizations::settingsPerkTop, &AppLocalizations::settingsPerkSearch})
        addRow(cellText((l10n.*perk)(), 400, &AppColors::textSecondary, Qt::AlignLeading),
               cellText(QStringLiteral("—"), 500, &AppColors::text, end),
               cellText(QStringLiteral("✓"), 700, &AppColors::text, end));
}

// Both indexes must be in range, row 0 being the head; at() does no fallback for a bad one.
QString CompareTable::text(int row, int column) const
{
    return m_cells.at(row).at(column)->text();
}

void CompareTable::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px border on whole pixels: a width of 300 gives edges at
    // 0.5 and 299.5, so the line is neither blurred nor cut off.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    p.save();
    // Keeps the tint and the dividers inside the rounded corners; the clip is lifted again before
    // the border is drawn, or it would trim the border's outer half.
    p.setClipPath(clip);
    // The present plan's column, the head included.
    const QWidget *column = m_cells.first().at(m_premium ? 2 : 1)->parentWidget();
    // The cell's parent is its padded box, a direct child of the table, so its geometry is already
    // in table coordinates. Reading it from the layout also keeps the tint right when a
    // right-to-left layout mirrors the columns.
    const double x = column->geometry().left();
    p.fillRect(QRectF(x, 0, column->width(), height()), colors.accentSoft);
    p.setPen(QPen(colors.divider, 1));
    // Starts at 1 because each divider lies on the top edge of its row, and the head has the
    // border there.
    for (int row = 1; row < m_cells.size(); ++row) {
        const double y = m_cells.at(row).first()->parentWidget()->geometry().top() + 0.5;
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    p.restore();
    p.setPen(QPen(colors.divider, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds, radius, radius);
}

// PlanSheet

PlanSheet::PlanSheet(SettingsApi api, Json limits, bool premium, std::optional<QDateTime> premiumUntil,
                     std::function<void()> openStorage, QWidget *parent)
    : QWidget(parent), m_api(api), m_limits(std::move(limits)), m_premium(premium), m_until(std::move(premiumUntil)),
      m_openStorage(std::move(openStorage))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// Loading waits for the first show because the sheet is constructed without a parent, while
// rebuild searches the parents for the scroll area. A widget can be shown many times, so m_started
// lets only the first one load.
void PlanSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    rebuild();
    _load();
}

void PlanSheet::changeEvent(QEvent *event)
{
    // Texts are fixed when the view is built, so a new language needs a new view; the stored plan
    // or error is reused without another request. Before the first show there is nothing to redo.
    if (event->type() == QEvent::LanguageChange && m_started)
        rebuild();
    QWidget::changeEvent(event);
}

void PlanSheet::_retry()
{
    // The state is reset before rebuild, which reads it to choose the spinner.
    m_loading = true;
    m_error = nullptr;
    m_plan.reset();
    rebuild();
    _load();
}

// Callers don't await this task, so failures end up in m_error or the log. After the wait, the
// sheet may be gone or a newer load may have begun: if a retry raises m_generation from 1 to 2,
// the reply to load 1 no longer matches and is dropped without touching any field.
QCoro::Task<void> PlanSheet::_load()
{
    QPointer<PlanSheet> self(this);
    const int generation = ++m_generation;
    try {
        auto request = m_api.plan(m_limits);
        PlanData plan = co_await std::move(request);
        if (!self || generation != m_generation)
            co_return;
        m_plan = std::move(plan);
        m_error = nullptr;
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        m_error = std::current_exception();
    }
    // Reached only by the current load of a living sheet; nothing suspends between that check and
    // here, so the fields are still valid to use.
    m_loading = false;
    try {
        rebuild();
    } catch (const std::exception &error) {
        logFailure("PlanSheet", error);
    }
}

void PlanSheet::rebuild()
{
    // Deletion is deferred because a retry arrives from a callback of the very error view being
    // replaced.
    if (m_view)
        m_view->deleteLater();
    // Cleared by hand, since the old table lives on until the deferred deletion and the QPointer
    // would still return it.
    m_table = nullptr;
    if (m_loading) {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 32, 0, 32);
        layout->addWidget(new LoadingSpinner, 0, Qt::AlignCenter);
        m_view = box;
    } else if (!m_plan) {
        m_view = new ErrorState(m_error, [this] { _retry(); });
    } else {
        m_view = planView();
    }
    m_layout->addWidget(m_view);
    // The modal's scroll view keeps the height of what it held first: tell it the content changed.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->updateGeometry();
            break;
        }
}

// Needs a loaded plan: m_plan is dereferenced unchecked, and rebuild calls this only once it is
// set.
QWidget *PlanSheet::planView()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *view = new QWidget(this);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *name = new DisplayText(m_premium ? l10n.homePlanPremium() : l10n.settingsPlanFree(), AppTextStyles::display,
                                 &AppColors::text);
    name->setObjectName(QStringLiteral("planName"));
    head->addWidget(name);
    head->addWidget(new StatusBadge(l10n.settingsCurrentPlan(), BadgeTone::info), 0, Qt::AlignVCenter);
    head->addStretch();
    column->addLayout(head);
    column->addSpacing(6);

    const QString hint = m_premium && m_until ? l10n.homePremiumUntil(DateFormatting(this).formatDate(m_until))
                                              : l10n.settingsPlanFreeHint();
    auto *hintText = new DisplayText(hint, AppTextStyles::small, &AppColors::textMuted);
    hintText->setObjectName(QStringLiteral("planHint"));
    column->addWidget(hintText);
    if (!m_premium) {
        column->addSpacing(6);
        auto *soon = new DisplayText(l10n.settingsPaymentSoon(), AppTextStyles::caption, &AppColors::textFaint);
        soon->setObjectName(QStringLiteral("paymentSoon"));
        column->addWidget(soon);
    }
    column->addSpacing(16);

    const PlanData &plan = *m_plan;
    for (const std::string_view key : usageKeys()) {
        const bool storage = key == "storage_bytes";
        // Usage missing from the reply counts as 0, whereas a missing limit is passed to the bar
        // as it is. Only the storage bar gets an action.
        const qint64 used = planNumber(plan.usage, key).value_or(0);
        auto *bar = new UsageBar(usageLabel(l10n, key), used, planNumber(plan.limits, key), storage,
                                 storage ? Pressable::Action([this] { openStorage(); }) : Pressable::Action());
        // A string_view need not end in a null character, so the length is given explicitly.
        bar->setObjectName(QString::fromLatin1(key.data(), qsizetype(key.size())));
        column->addWidget(bar);
        column->addSpacing(storage ? 6 : 12);
    }
    column->addSpacing(12);
    column->addWidget(new SectionLabel(l10n.settingsCompare()));
    column->addSpacing(4);
    column->addWidget(new DisplayText(l10n.settingsCompareHint(), AppTextStyles::caption, &AppColors::textFaint));
    column->addSpacing(12);
    m_table = new CompareTable(plan, m_premium, view);
    column->addWidget(m_table);
    return view;
}

void PlanSheet::openStorage()
{
    // Copied to a local first, so the call doesn't depend on the sheet outliving closeModal. The
    // modal is closed before the page is pushed.
    const auto open = m_openStorage;
    closeModal(this);
    if (open)
        open();
}

} // namespace velmora
