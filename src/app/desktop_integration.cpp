/*
 * Joins the tray icon, the desktop notifications and the window into one life cycle of start,
 * close, reopen and quit. start() hooks the window's close request, follows the unread counts and
 * settings for the tray, and then starts the tray and the alerts. Closing either hides the window
 * or quits, depending on the settings and on whether the tray is active. Since the object may be
 * destroyed during a wait, the coroutines that go on using it check a weak pointer to m_alive
 * after co_await.
 */
#include "app/desktop_integration.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "core/widgets/overlays/navigator.h"
#include "features/notifications/application/desktop_alerts.h"
#include "features/notifications/data/notification_routes.h"
#include "l10n/app_localizations.h"

#include <QObject>

namespace velmora {

namespace {

constexpr char className[] = "DesktopIntegration";

// Work nobody waits for: its failure goes to the log.
QCoro::Task<void> logged(QCoro::Task<void> work)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

// One part of the clean-up at quit; `done` is told either way.
QCoro::Task<void> part(QCoro::Task<void> work, std::function<void()> done)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
    done();
}

} // namespace

DesktopIntegration::DesktopIntegration(AppServices &services, std::unique_ptr<SystemTray> tray,
                                       std::unique_ptr<SystemNotifier> notifier, Options options)
    : m_services(services), m_tray(std::move(tray)), m_notifier(std::move(notifier)), m_options(std::move(options))
{
    if (!m_options.startTimer)
        m_options.startTimer = startQtTimer;
    // The fallbacks keep a reference to the services, which must therefore outlive this object.
    if (!m_options.inFront)
        m_options.inFront = [&services] { return services.inFront(); };
    if (!m_options.listenFront)
        m_options.listenFront = [&services](std::function<void()> listener) { return services.listenFront(std::move(listener)); };
}

DesktopIntegration::~DesktopIntegration()
{
    // m_router is set in start(), so it also tells whether the close handler was installed. The
    // handler captures this and must not stay behind in the window mode.
    if (m_router)
        m_services.windowMode().onCloseRequest = nullptr;
}

// Builds the alerts on first use, from start() or from the first close. The settings are passed as
// functions, so a later change of language or of the notification switch is seen without a
// rebuild.
DesktopAlerts &DesktopIntegration::_alerts()
{
    if (!m_alertsObject) {
        AppServices &s = m_services;
        DesktopAlerts::Services needs{
            s.api(),
            s.auth(),
            s.live(),
            [&s] { return s.settings().systemNotifications(); },
            [&s] { return s.settings().locale(); },
            [&s] { return s.refreshUnreadNotifications(); },
            m_options.inFront,
            m_options.listenFront,
        };
        m_alertsObject = std::make_unique<DesktopAlerts>(std::move(needs), *m_notifier,
                                                         [this](const std::optional<QString> &route) { _open(route); });
    }
    return *m_alertsObject;
}

QCoro::Task<void> DesktopIntegration::start(Navigator &router, bool hidden)
{
    // The router, the close handler and the listeners are set before the first co_await, so a
    // close request or a new count that comes while the tray starts is already handled.
    m_router = &router;
    m_services.windowMode().onCloseRequest = [this] { return _onClose(); };

    const auto follow = [this] { auto updating = _updateTray(); };
    m_listeners.push_back(m_services.unreadNotifications.listen(follow));
    m_listeners.push_back(m_services.unreadMessages.listen(follow));
    m_listeners.push_back(m_services.settings().addListener(follow));

    // Asked after each wait below, before a member is touched again.
    const std::weak_ptr<bool> alive = m_alive;
    const SystemTray::OpenAction open = [this](const std::optional<QString> &token) { _show(token); };
    const SystemTray::QuitAction quitAction = [this] { auto quitting = logged(quit()); };
    co_await m_tray->start(open, quitAction);
    if (alive.expired())
        co_return;
    co_await _updateTray();
    if (alive.expired())
        co_return;

    // Gives the tray until hiddenStartLimit to become active and then looks once. If it is still
    // not active, the window is shown despite the hidden start.
    if (hidden) {
        // Without a tray icon a hidden window could never be reached.
        m_hiddenStart = m_options.startTimer(hiddenStartLimit, [this] {
            m_hiddenStart = Subscription();
            if (!m_tray->active().value())
                _show();
        });
    }
    co_await _alerts().start();
}

void DesktopIntegration::_show(std::optional<QString> token)
{
    // The caller does not wait; logged() takes the failure.
    auto showing = logged(m_services.windowMode().show(std::move(token)));
}

QCoro::Task<void> DesktopIntegration::_updateTray()
{
    // Catches its own errors, because the listeners in start() drop the task. Labels and mark are
    // worked out from the current state on each call, so it does not matter which listener fired.
    try {
        const auto l10n = lookupAppLocalizations(m_services.settings().locale());
        const bool unread = m_services.unreadNotifications.value() + m_services.unreadMessages.value() > 0;
        const TrayLabels labels{l10n->trayOpen(), l10n->trayQuit()};
        co_await m_tray->update(labels, unread);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

QCoro::Task<void> DesktopIntegration::_onClose()
{
    // Without an active tray icon a hidden window would have no way back, so closing quits even
    // when keepInTray is on.
    if (!m_services.settings().keepInTray() || !m_tray->active().value()) {
        co_await quit();
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_services.windowMode().hide();
    // The weak pointer is tested first, since the store is reached through this object. A stored
    // hint of any content means the notice was already offered.
    if (alive.expired() || m_services.store().readString(trayHintKey))
        co_return;
    // Written first: the notice is offered once, even when notifications are off now.
    const QString shown = QStringLiteral("shown");
    co_await m_services.store().writeString(trayHintKey, shown);
    if (alive.expired())
        co_return;
    co_await _alerts().showKeepsRunning();
}

void DesktopIntegration::_open(const std::optional<QString> &route)
{
    _show();
    // The window is shown in any case; the route is followed only when signed in and after start()
    // has set the router.
    if (!route || !m_router || m_services.auth().status() != AuthStatus::signedIn)
        return;
    // A shell tab is switched to, while another page is pushed on top. If that page is already
    // open nothing is pushed, so opening the same notice twice does not stack it.
    if (isShellTabRoute(*route))
        m_router->go(*route);
    else if (m_router->location() != *route)
        m_router->push(*route);
}

QCoro::Task<void> DesktopIntegration::_removeAll()
{
    // Declared outside the call, so the timer lives until the answer is in and is dropped when
    // this coroutine ends.
    Subscription limit;
    PlatformCall<bool> both([this, &limit](PlatformCall<bool>::Answer answer) {
        // Shared on the heap, because a slow part may finish after the limit has passed and this
        // frame is gone. It counts from 2 to 0, and the part that finishes last answers true.
        auto left = std::make_shared<int>(2);
        const std::function<void()> one = [answer, left] {
            if (--*left == 0)
                answer(true);
        };
        limit = m_options.startTimer(quitLimit, [answer] { answer(false); });
        // Both removals begin before either is waited for, so they share one quitLimit instead of
        // having one each.
        auto clearing = m_notifier->cancelAll();
        auto removing = m_tray->dispose();
        auto first = part(std::move(clearing), one);
        auto second = part(std::move(removing), one);
    });
    const bool done = co_await both;
    // Running out of time is logged and no more, so quitting goes on.
    if (!done)
        logFailure(className, QStringLiteral("notifications and the tray icon were not removed within 2 s"));
}

QCoro::Task<void> DesktopIntegration::quit()
{
    // Dropped first, so that the hidden-start check cannot bring the window up during the
    // clean-up.
    m_hiddenStart = Subscription();
    const std::weak_ptr<bool> alive = m_alive;
    co_await _removeAll();
    if (alive.expired())
        co_return;
    // Comes last, so the icon and notifications have had their time to go before the window mode
    // is told to quit.
    co_await m_services.windowMode().quit();
}

} // namespace velmora
