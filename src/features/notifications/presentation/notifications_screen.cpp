/*
 * Shows the notification list under day headings, keeps it current and runs the actions on it.
 * State lives in the loaded rows, the filter and the loading flags; the unread counter is shared
 * through the services. Every operation changes that state and then calls _rebuild, which
 * refreshes the toolbar and passes on to _content and _fillList. Requests are coroutines started
 * without waiting, so after an await they check that the screen still exists and, where rows are
 * stored, that the filter is unchanged. Services are looked up on the first show, and _rebuild
 * does nothing before that.
 */
#include "features/notifications/presentation/notifications_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "app/shell/toolbar_scope.h"
#include "core/debug_log.h"
#include "core/format/date_formatting.h"
#include "core/layout/page_width.h"
#include "core/layout/screen_size.h"
#include "core/network/error_text.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "core/widgets/views/section_label.h"
#include "features/notifications/data/notification_routes.h"
#include "features/notifications/data/notifications_api.h"
#include "features/notifications/presentation/notification_tile.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char className[] = "NotificationsScreen";
constexpr int rowGap = 4;
constexpr int headingGap = 12;

} // namespace

// Only builds the frame: no request starts here and m_services stays null until the first show.
// The filter gets its options later, in _rebuild. A width callback that arrives early still stores
// the gutter, although its _rebuild returns at once.
NotificationsScreen::NotificationsScreen(std::chrono::milliseconds pollInterval, QWidget *parent)
    : QWidget(parent), m_services(nullptr), m_pollInterval(pollInterval)
{
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    m_toolbarRow = new QWidget;
    m_toolbarLayout = new QHBoxLayout(m_toolbarRow);
    m_toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbarLayout->setSpacing(8);
    m_filter = new SegmentedControl(QList<ChoiceOption<bool>>{}, false, [this](const bool &value) { _switch(value); });
    m_toolbarLayout->addWidget(m_filter);
    m_toolbarLayout->addStretch();
    auto *toolbar = new ToolbarScope(ToolbarPadding::symmetric(0, 0), m_toolbarRow);
    columnLayout->addWidget(toolbar);

    auto *contentHost = new QWidget;
    m_contentLayout = new QVBoxLayout(contentHost);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(contentHost, 1);

    // The gutter goes to the toolbar and into the list, so the scroll bar stays at the edge.
    auto *width = new PageWidth(maxWidth, column, [this](QWidget *, const QMargins &padding) {
        m_gutter = padding;
        _rebuild();
    });
    m_scaffold = new AppScaffold(QString(), {}, width, {}, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
}

NotificationsScreen::~NotificationsScreen() = default;

// Flattens the rows into headings and items, where an entry without an item is a heading. Only
// neighbouring rows are compared, so the input must already be ordered by day; otherwise a day's
// heading would appear more than once.
QList<NotificationEntry> NotificationsScreen::entriesOf(const QList<AppNotification> &items, const QDateTime &now,
                                                        const AppLocalizations &l10n, const QString &languageCode)
{
    const QDate today = now.toLocalTime().date();
    const QDate yesterday = today.addDays(-1);
    const DateFormatting dates(languageCode);
    QList<NotificationEntry> entries;
    QString last;
    for (const AppNotification &n : items) {
        // Days are compared as local calendar dates, not as spans of 24 hours: at 00:30 on 10
        // March, a row from 23:50 on 9 March falls under yesterday.
        const QDate day = n.createdAt.toLocalTime().date();
        const QString heading = day == today       ? l10n.dateToday()
                                : day == yesterday ? l10n.commonYesterday()
                                                   : dates.formatDate(n.createdAt);
        // The isEmpty() test gives the first row a heading entry even if its text equals the
        // initial empty value of last.
        if (entries.isEmpty() || heading != last) {
            entries.push_back({heading, std::nullopt});
            last = heading;
        }
        entries.push_back({QString(), n});
    }
    return entries;
}

// The clock is read on each call, so after midnight the headings move on with the next rebuild.
QList<NotificationEntry> NotificationsScreen::_entries() const
{
    return entriesOf(m_items, QDateTime::currentDateTime(), L10nContext::l10n(this), DateFormatting(this).languageCode());
}

// Returns the tiles in display order by walking the layout; headings, spacers and the button fail
// the cast. The result is empty while the spinner, the error or the empty state is shown.
QList<NotificationTile *> NotificationsScreen::tiles() const
{
    QList<NotificationTile *> out;
    if (!m_rowsLayout)
        return out;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *tile = qobject_cast<NotificationTile *>(m_rowsLayout->itemAt(i)->widget()))
            out << tile;
    return out;
}

NotificationsApi NotificationsScreen::api() const
{
    return NotificationsApi(m_services->api());
}

namespace {

// Takes the task by value, so the coroutine's own frame keeps it alive until it ends, even after
// _start has returned.
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

} // namespace

void NotificationsScreen::_start(QCoro::Task<void> task)
{
    // Runs on by itself; nothing it throws leaves it.
    auto running = guarded(std::move(task));
}

// ---- set-up -------------------------------------------------------------------------------

void NotificationsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The order matters: _load, _armPoll and the live stream all use m_services, so it is set
    // first. The early return avoids a poll right beside the first load.
    if (!m_started) {
        m_started = true;
        // First shown: the services are above us now.
        m_services = &AppServicesScope::of(this);
        m_unread = m_services->unreadNotifications.listen([this] { _onUnread(); });
        _start(_load());
        _armPoll();
        m_live = m_services->live().of({QStringLiteral("notification"), QStringLiteral("ready")}).listen(
            [this](const LiveEvent &) { _start(_poll()); });
        m_visible = true;
        return;
    }
    // Back on this tab after the shell switched away: polls were skipped meanwhile, so one is made
    // at once instead of waiting for the next tick or event.
    if (!m_visible) {
        m_visible = true;
        _start(_poll());
    }
}

void NotificationsScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window hides spontaneously; only the shell's switching mutes the tab.
    if (!event->spontaneous())
        m_visible = false;
}

// Each tick arms the next one, whether or not it polled. Ticks go on while the tab is hidden, and
// _poll itself then returns early.
void NotificationsScreen::_armPoll()
{
    m_pollTimer = m_services->startTimer()(m_pollInterval, [this] {
        // While the stream is up its events keep the list fresh.
        if (!m_services->live().connected().value())
            _start(_poll());
        _armPoll();
    });
}

// The counter can also change outside this screen; the filter's count and the mark-all button both
// depend on it.
void NotificationsScreen::_onUnread()
{
    _rebuild();
}

// ---- operations ---------------------------------------------------------------------------

QCoro::Task<qint64> NotificationsScreen::_count()
{
    // A failed count keeps the counter's value; the services outlive the screen.
    AppServices *services = m_services;
    NotificationsApi notifications(services->api());
    try {
        auto asking = notifications.unreadCount();
        co_return co_await std::move(asking);
    } catch (const std::exception &) {
        co_return services->unreadNotifications.value();
    }
}

// Loads the first page for the current filter. Without keep the rows are cleared first, so the
// spinner shows; with keep (pull to refresh) they stay until the answer replaces them, and a
// failure leaves them in place.
QCoro::Task<void> NotificationsScreen::_load(bool keep)
{
    QPointer<NotificationsScreen> self(this);
    const bool filter = m_unreadOnly;
    m_loading = true;
    m_loadError = nullptr;
    if (!keep)
        m_items.clear();
    _rebuild();

    NotificationsApi notifications = api();
    // The task starts running here, so the count and the page are fetched side by side; it is
    // awaited below whether or not the page failed.
    auto counting = _count();
    std::exception_ptr failure;
    std::optional<Page<AppNotification>> page;
    try {
        auto asking = notifications.page(pageSize, filter);
        page = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    const qint64 count = co_await std::move(counting);
    // self is tested first because the members are gone once the screen is. If the filter changed,
    // the answer belongs to the old list and is dropped; m_loading stays set, since the _load
    // started by _switch is the one to clear it.
    if (!self || self->m_unreadOnly != filter)
        co_return;
    if (page) {
        m_items = QList<AppNotification>(page->items.begin(), page->items.end());
        m_hasMore = page->hasMore;
        m_services->unreadNotifications.set(count);
    } else {
        // With no rows the stored error becomes the error view. With rows kept, the list goes on
        // showing and a toast reports the failure.
        m_loadError = failure;
        if (keep && !m_items.isEmpty())
            showToast(this, errorText(L10nContext::l10n(this), failure), ToastTone::error);
    }
    m_loading = false;
    _rebuild();
}

// Fetches the first page again and merges it into the loaded rows, so older pages the user has
// opened are not lost. It is skipped while hidden or while a load runs, as the load brings newer
// data itself.
QCoro::Task<void> NotificationsScreen::_poll()
{
    if (m_loading || !m_visible)
        co_return;
    QPointer<NotificationsScreen> self(this);
    const bool filter = m_unreadOnly;
    NotificationsApi notifications = api();
    auto counting = _count();
    std::optional<Page<AppNotification>> page;
    try {
        auto asking = notifications.page(pageSize, filter);
        page = co_await std::move(asking);
    } catch (...) {
        // A failed poll changes nothing; the next one tries again.
    }
    const qint64 count = co_await std::move(counting);
    // The conditions are checked again because a load or a filter switch may have begun during the
    // awaits; merging then would mix two lists.
    if (!page || !self || self->m_loading || self->m_unreadOnly != filter)
        co_return;
    m_services->unreadNotifications.set(count);
    QHash<qint64, AppNotification> fresh;
    for (const AppNotification &n : page->items)
        fresh.insert(n.id, n);
    QSet<qint64> loaded;
    for (const AppNotification &n : std::as_const(m_items))
        loaded.insert(n.id);
    // New rows go on top and loaded ones keep their order, taking the fresh version if the page
    // has one. With 5, 4, 3 loaded and a page of 6, 5, 4, the result is 6, 5, 4, 3, where 3 stays
    // as it was.
    QList<AppNotification> merged;
    for (const AppNotification &n : page->items)
        if (!loaded.contains(n.id))
            merged << n;
    for (const AppNotification &n : std::as_const(m_items))
        merged << fresh.value(n.id, n);
    m_items = merged;
    _rebuild();
}

// Appends the next older page. Setting m_loading before the request blocks a second click and
// polls, and makes the button show its loading state.
QCoro::Task<void> NotificationsScreen::_loadMore()
{
    if (!m_hasMore || m_loading || m_items.isEmpty())
        co_return;
    QPointer<NotificationsScreen> self(this);
    const bool filter = m_unreadOnly;
    m_loading = true;
    _rebuild();
    NotificationsApi notifications = api();
    // The id of the last row marks where the next page starts, so m_items must not be empty
    // (checked above) and the oldest loaded row must stay last.
    const qint64 before = m_items.last().id;
    try {
        auto asking = notifications.page(pageSize, filter, before);
        const Page<AppNotification> page = co_await std::move(asking);
        if (!self || self->m_unreadOnly != filter)
            co_return;
        m_items.append(QList<AppNotification>(page.items.begin(), page.items.end()));
        m_hasMore = page.hasMore;
    } catch (...) {
        // After a filter switch the error concerns a list no longer shown, so there is no toast.
        // Otherwise m_hasMore is untouched and the button remains for another try.
        if (!self || self->m_unreadOnly != filter)
            co_return;
        showToast(this, errorText(L10nContext::l10n(this), std::current_exception()), ToastTone::error);
    }
    m_loading = false;
    _rebuild();
}

QCoro::Task<bool> NotificationsScreen::_send(ServiceAction action)
{
    // Any error counts as a failure, so the optimistic change is undone.
    try {
        auto running = runAction(this, action);
        co_return co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(className, e);
        co_return false;
    }
}

// Marks the row before the service answers and takes it back on failure. The notification is taken
// by value because the original, with its unread state, is needed after the await, when the list
// may have been replaced.
QCoro::Task<void> NotificationsScreen::_markRead(AppNotification notification)
{
    if (notification.isRead)
        co_return;
    QPointer<NotificationsScreen> self(this);
    _replace(notification.withRead());
    auto &counter = m_services->unreadNotifications;
    // The counter may lag behind the rows, so it is held at zero: 3 becomes 2, but 0 stays 0.
    counter.set(std::max<qint64>(0, counter.value() - 1));
    _rebuild();

    NotificationsApi notifications = api();
    const qint64 id = notification.id;
    const ServiceAction action = [notifications, id]() mutable -> QCoro::Task<void> {
        auto marking = notifications.markRead(id);
        co_await std::move(marking);
    };
    auto sending = _send(action);
    const bool done = co_await std::move(sending);
    if (done || !self)
        co_return;
    // Unread again, as the service still has it.
    _replace(notification);
    counter.set(counter.value() + 1);
    _rebuild();
}

// Marks all loaded rows at once and keeps the former versions of those it changed, by id, for the
// way back. m_markingAll blocks a second request and takes the action off the button until this
// one ends.
QCoro::Task<void> NotificationsScreen::_readAll()
{
    if (m_markingAll)
        co_return;
    QPointer<NotificationsScreen> self(this);
    auto &counter = m_services->unreadNotifications;
    const qint64 keptCount = counter.value();
    QHash<qint64, AppNotification> changed;
    m_markingAll = true;
    for (AppNotification &n : m_items) {
        if (!n.isRead) {
            changed.insert(n.id, n);
            n = n.withRead();
        }
    }
    counter.set(0);
    _rebuild();

    NotificationsApi notifications = api();
    const ServiceAction action = [notifications]() mutable -> QCoro::Task<void> {
        auto marking = notifications.markAllRead();
        co_await std::move(marking);
    };
    auto sending = _send(action);
    const bool done = co_await std::move(sending);
    if (!self)
        co_return;
    m_markingAll = false;
    if (!done) {
        // Only what this request changed goes back; what a poll brought meanwhile stays.
        for (AppNotification &n : m_items) {
            const auto it = changed.constFind(n.id);
            if (it != changed.cend())
                n = *it;
        }
        // A poll may have set the counter while the request ran, so the larger value wins: with 5
        // kept and 2 set meanwhile, it returns to 5; with 7 set, it stays at 7.
        counter.set(std::max(counter.value(), keptCount));
    }
    _rebuild();
}

// Does nothing if the id is no longer loaded, so undoing a read mark after a reload cannot bring a
// row back.
void NotificationsScreen::_replace(const AppNotification &notification)
{
    for (AppNotification &n : m_items) {
        if (n.id == notification.id)
            n = notification;
    }
}

// The read mark is started, not awaited, so opening does not depend on its success. An address
// without a route in the app goes to _openOnSite; shell tabs are switched to with go, other routes
// are pushed.
void NotificationsScreen::_open(const AppNotification &notification)
{
    const std::optional<QString> route = routeForNotificationUrl(notification.url);
    _start(_markRead(notification));
    if (!route) {
        _start(_openOnSite(notification.url));
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        logFailure(className, QStringLiteral("no navigator for ") + *route);
        return;
    }
    if (isShellTabRoute(*route))
        navigator->go(*route);
    else
        navigator->push(*route);
}

// Addresses that cannot be opened are dropped without a message; an empty one or a bare "/" counts
// as having no target.
QCoro::Task<void> NotificationsScreen::_openOnSite(QString address)
{
    address = address.trimmed();
    if (address.isEmpty() || address == u"/")
        co_return;
    AppServices *services = m_services;
    QUrl url(address, QUrl::StrictMode);
    if (!url.scheme().isEmpty()) {
        // A full address: only the web's own schemes go to the browser.
        const QString scheme = url.scheme().toLower();
        if ((scheme != u"http" && scheme != u"https") || !url.isValid() || url.host().isEmpty())
            co_return;
    } else {
        // A path of the web site. The "/" between keeps "@host" or "//host" from naming another host.
        const QUrl origin = services->webOrigin();
        // The trailing slash is stripped so that joining gives one separator: "/a" is appended as
        // it is, while "a" gets a "/" in front.
        const QString base = origin.toString(QUrl::StripTrailingSlash);
        url = QUrl(base + (address.startsWith(u'/') ? QString() : QStringLiteral("/")) + address, QUrl::StrictMode);
        // The joined text is parsed as a whole, so scheme, host and port are compared with the
        // origin once more before it is opened.
        if (!url.isValid() || url.scheme() != origin.scheme() || url.host() != origin.host()
            || url.port() != origin.port())
            co_return;
    }
    try {
        auto opening = services->opener().open(url);
        co_await std::move(opening);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

// m_unreadOnly changes before _load starts; that is how requests still running for the other
// filter notice that their answers are out of date.
void NotificationsScreen::_switch(bool unreadOnly)
{
    if (unreadOnly == m_unreadOnly)
        return;
    m_unreadOnly = unreadOnly;
    _start(_load());
}

// Counter and rows can disagree, for instance after a failed count, so either one is enough to
// offer the mark-all button.
bool NotificationsScreen::_hasUnread() const
{
    if (m_services->unreadNotifications.value() > 0)
        return true;
    return std::any_of(m_items.begin(), m_items.end(), [](const AppNotification &n) { return !n.isRead; });
}

// ---- view ---------------------------------------------------------------------------------

QMargins NotificationsScreen::_sidePadding() const
{
    // The page's gutter is added to the fixed inset: a gutter of 100 on a wider screen gives 124.
    const int side = ScreenSizeContext::screenSize(this) == ScreenSize::compact ? 16 : 24;
    return QMargins(m_gutter.left() + side, 0, m_gutter.right() + side, 0);
}

void NotificationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is replaced only when the width crosses the board's breakpoint. Before the first
    // show m_wide is still empty and would always differ, hence the m_started test.
    if (m_started && m_wide != boardWide(this))
        _placeMarkAll();
}

void NotificationsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_started) {
        m_wide.reset(); // the labels are made anew
        _placeMarkAll();
        // The spinner, error and empty views are built once with their texts, so they are dropped
        // and made again. The list stays: _fillList makes new headings and relabels its button.
        if (m_kind != ContentKind::list) {
            delete m_content;
            m_content = nullptr;
        }
        _rebuild();
    }
    QWidget::changeEvent(event);
}

// Makes the button in the form that fits the width, and returns early if it already has it. It and
// _rebuild call each other: _rebuild calls it only while m_markAll is null, and it is set here
// before the call back, so this ends after one round.
void NotificationsScreen::_placeMarkAll()
{
    const bool wide = boardWide(this);
    if (m_wide == wide && m_markAll)
        return;
    m_wide = wide;
    delete m_markAll;
    const QString label = L10nContext::l10n(this).notifMarkAllRead();
    if (wide) {
        auto *button = new AppButton(label, {}, AppButtonVariant::secondary, AppButtonSize::sm);
        button->setLeadingIcon(AppIcons::check);
        m_markAll = button;
    } else {
        auto *button = new AppIconButton(AppIcons::check, label);
        button->setBoxSize(44);
        button->setIconSize(19);
        m_markAll = button;
    }
    m_toolbarLayout->addWidget(m_markAll);
    _rebuild();
}

void NotificationsScreen::_rebuild()
{
    if (!m_services || !m_filter)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_scaffold->setTitle(l10n.navNotifications());
    const qint64 unread = m_services->unreadNotifications.value();
    // The count appears only from 1 upwards; at zero the option carries no number.
    const QList<ChoiceOption<bool>> options{
        {false, l10n.commonAll2(), AppIcons::bell, std::nullopt},
        {true, l10n.notifUnread(), AppIcons::circleDot, unread >= 1 ? std::optional<int>(int(unread)) : std::nullopt},
    };
    // The segments are made anew on every change of the options, so only a real change sets them.
    const auto &shown = m_filter->options();
    bool same = shown.size() == options.size();
    for (qsizetype i = 0; same && i < options.size(); ++i)
        same = shown[i].label == options[i].label && shown[i].count == options[i].count;
    if (!same)
        m_filter->setOptions(options);
    m_filter->setValue(m_unreadOnly);
    const QMargins side = _sidePadding();
    m_toolbarLayout->setContentsMargins(side.left(), 0, side.right(), 0);
    if (!m_markAll)
        _placeMarkAll();
    if (m_markAll) {
        // An empty action is set while nothing is unread or a request is running.
        const bool enabled = _hasUnread() && !m_markingAll;
        m_markAll->setAction(enabled ? Pressable::Action([this] { _start(_readAll()); }) : Pressable::Action());
    }
    _content();
}

void NotificationsScreen::_content()
{
    ContentKind kind = ContentKind::list;
    // Rows take precedence over loading and errors, so a refresh, an older page or a failure never
    // replaces a filled list with the spinner or the error view.
    if (m_items.isEmpty())
        kind = m_loading ? ContentKind::spinner : m_loadError ? ContentKind::error : ContentKind::empty;
    // The empty state differs by filter; it is made anew when the filter changed.
    const bool emptyChanged = kind == ContentKind::empty && m_content
                              && m_content->property("unreadOnly").toBool() != m_unreadOnly;
    // The view is kept if its kind is unchanged, which preserves the scroll position and the
    // tiles. The error view is made again each time, because m_loadError may be a different error
    // by now.
    if (kind != m_kind || !m_content || emptyChanged || kind == ContentKind::error) {
        if (m_content) {
            // Deletion is deferred because this may run inside a click on the old view: its retry
            // button calls _load, which rebuilds at once.
            m_content->hide();
            m_content->deleteLater();
        }
        // These all point into the old view and go with it. They are cleared so that _fillList
        // does not put a tile or button awaiting deletion into the new layout.
        m_content = nullptr;
        m_pull = nullptr;
        m_scroll = nullptr;
        m_rows = nullptr;
        m_rowsLayout = nullptr;
        m_tiles.clear();
        m_showOlder = nullptr;
        m_kind = kind;
        const AppLocalizations &l10n = L10nContext::l10n(this);
        switch (kind) {
        case ContentKind::spinner:
            m_content = new LoadingSpinner(24, 2.4);
            break;
        case ContentKind::error:
            m_content = new ErrorState(m_loadError, [this] { _start(_load()); });
            break;
        case ContentKind::empty:
        case ContentKind::list: {
            m_pull = new PullToRefresh;
            // The guarded pointer makes a refresh do nothing once the screen is gone; true keeps
            // the rows visible meanwhile.
            m_pull->setOnRefresh([self = QPointer<NotificationsScreen>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->_load(true);
            });
            m_scroll = new QScrollArea;
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setWidgetResizable(true);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->viewport()->setAutoFillBackground(false);
            m_rows = new QWidget;
            m_rows->setAutoFillBackground(false);
            m_rowsLayout = new QVBoxLayout(m_rows);
            m_rowsLayout->setSpacing(rowGap);
            if (kind == ContentKind::empty) {
                auto *empty = m_unreadOnly
                                  ? new EmptyState(AppIcons::checkCircle, l10n.notifCaughtUp(), l10n.notifCaughtUpHint())
                                  : new EmptyState(AppIcons::bell, l10n.notifEmpty(), l10n.notifEmptyHint());
                m_rowsLayout->addWidget(empty, 1);
            }
            m_scroll->setWidget(m_rows);
            m_pull->setContent(m_scroll);
            m_content = m_pull;
            // Remembers the filter this view was built for; emptyChanged above compares it with
            // the current one.
            m_content->setProperty("unreadOnly", m_unreadOnly);
            break;
        }
        }
        m_contentLayout->addWidget(m_content, 1);
    }
    // Set on every rebuild, not just for a new view, because the gutter and the screen size can
    // change while the view stays.
    if (m_rowsLayout) {
        const QMargins side = _sidePadding();
        m_rowsLayout->setContentsMargins(side.left(), 4, side.right(), 24);
    }
    if (kind == ContentKind::list)
        _fillList();
}

void NotificationsScreen::_fillList()
{
    // Tiles are kept by id, so a read mark or a poll keeps the row (and its keyboard focus).
    QHash<qint64, NotificationTile *> kept;
    // Empties the layout. Deleting an item leaves its widget alive, so tiles and the older button
    // survive for reuse, while headings are discarded and made anew.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            if (!qobject_cast<NotificationTile *>(w) && w != m_showOlder) {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }
    int row = 0;
    for (const NotificationEntry &entry : _entries()) {
        if (!entry.item) {
            auto *heading = new SectionLabel(entry.heading);
            heading->setContentsMargins(4, row == 0 ? 8 : headingGap, 4, 4);
            m_rowsLayout->addWidget(heading);
            ++row;
            continue;
        }
        const AppNotification &n = *entry.item;
        // take() removes the tile from m_tiles, so after the loop only tiles whose rows have
        // vanished are left there.
        NotificationTile *tile = m_tiles.take(n.id);
        if (tile) {
            tile->setNotification(n);
        } else {
            tile = new NotificationTile(n, {});
        }
        const qint64 id = n.id;
        // Looks the row up by id when clicked, so the current version is opened: a row read in the
        // meantime does not send a second read mark.
        tile->setAction([this, id] {
            for (const AppNotification &item : std::as_const(m_items)) {
                if (item.id == id) {
                    _open(item);
                    return;
                }
            }
        });
        kept.insert(n.id, tile);
        m_rowsLayout->addWidget(tile);
        ++row;
    }
    for (NotificationTile *gone : std::as_const(m_tiles)) {
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = kept;

    if (m_hasMore) {
        if (!m_showOlder)
            m_showOlder = new AppButton(QString(), {}, AppButtonVariant::secondary, AppButtonSize::md);
        m_showOlder->setLabel(L10nContext::l10n(this).notifShowOlder());
        m_showOlder->setAction([this] { _start(_loadMore()); });
        m_showOlder->setLoading(m_loading);
        m_rowsLayout->addSpacing(8);
        m_rowsLayout->addWidget(m_showOlder, 0, Qt::AlignHCenter);
    } else if (m_showOlder) {
        m_showOlder->hide();
        m_showOlder->deleteLater();
        m_showOlder = nullptr;
    }
    // Takes up the spare height, so a short list stays at the top.
    m_rowsLayout->addStretch(1);
}

} // namespace velmora
