/*
 * Builds the program's long-lived services in the order they depend on each other, joins them with
 * callbacks and passes shared state between them. Settings and sign-in changes lead to language
 * saves and counter resets, while live events go through a debounced queue before listeners hear
 * of changed ports. create() does the basic wiring; followLiveUpdates() and initWindow() are
 * separate steps that add the live stream and the window. The callbacks kept in m_subscriptions
 * hold a plain pointer to the container, so they must end before the services they use.
 */
#include "app/app_services.h"

#include "core/debug_log.h"
#include "core/layout/widget_scope.h"
#include "core/timers.h"
#include "features/messages/data/messages_api.h"
#include "features/notifications/data/notifications_api.h"
#include "features/tasks/data/tasks_api.h"
#include "velmora/engine/plugins.h"

#include "velmora_build_config.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace velmora {

namespace {

// Stands in where the platform has no clipboard: holds nothing, takes nothing.
class NoClipboard final : public engine::Clipboard {
public:
    QString text() const override { return {}; }
    QStringList files() const override { return {}; }
    QByteArray imagePng() const override { return {}; }
    void setText(const QString &) override { missing(); }
    bool setImagePng(const QByteArray &) override { return missing(); }
    bool setFiles(const QStringList &) override { return missing(); }

private:
    // Returns false so that the setters can log and report the failure in one statement; setText
    // has no result and drops it.
    static bool missing()
    {
        logFailure("AppServices", QStringLiteral("no clipboard plug-in is registered"));
        return false;
    }
};

bool applicationInFront()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

Subscription listenApplicationFront(std::function<void()> listener)
{
    // The connection is bound to this object, so deleting it through the subscription also
    // disconnects the listener. Without a QGuiApplication nothing is connected and the
    // subscription merely frees the object.
    auto *context = new QObject;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, context,
                         [listener = std::move(listener)](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 listener();
                         });
    }
    return Subscription([context] { delete context; });
}

} // namespace

AppServices::AppServices(PrefsKeyValueStore &store, Platform platform) : m_store(store), m_platform(std::move(platform))
{
    // Empty hooks are filled once here, so the accessors can call them without a check. startTimer
    // has to be set before SecretClipboard takes it below.
    if (!m_platform.startTimer)
        m_platform.startTimer = startQtTimer;
    if (!m_platform.monotonicNow)
        m_platform.monotonicNow = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    if (!m_platform.inFront)
        m_platform.inFront = applicationInFront;
    if (!m_platform.listenFront)
        m_platform.listenFront = listenApplicationFront;
    m_webOrigin = m_platform.webOrigin.isEmpty() ? QUrl(QStringLiteral(VELMORA_WEB_ORIGIN)) : m_platform.webOrigin;
    // Not null from here on: the next line binds a reference to it and clipboard() dereferences it
    // unchecked.
    m_clipboard = m_platform.clipboard ? m_platform.clipboard : std::make_shared<NoClipboard>();
    m_secretClipboard = std::make_unique<SecretClipboard>(*m_clipboard, m_platform.startTimer);
    m_filePicker = std::make_unique<FilePicker>(m_platform.filePicker);
    if (!m_platform.clock)
        m_platform.clock = [] { return QDateTime::currentDateTime(); };
}

// The window is shared and may outlive the container. Its listener captures this, so it is removed
// by its id; -1 means that none was registered.
AppServices::~AppServices()
{
    m_subscriptions.clear();
    if (m_windowListener >= 0 && m_platform.window)
        m_platform.window->removeListener(m_windowListener);
}

std::unique_ptr<AppServices> AppServices::create(PrefsKeyValueStore &store, Platform platform)
{
    std::unique_ptr<AppServices> s(new AppServices(store, std::move(platform)));
    // The callbacks below capture this plain pointer. It stays valid after the return, since
    // handing over the unique_ptr does not move the object.
    AppServices *self = s.get();
    const Platform &p = s->m_platform;

    s->m_settings = p.systemLanguages.isEmpty() ? AppSettings::restore(store)
                                                : AppSettings::restore(store, p.systemLanguages);
    // The locale goes in as a function, so the client can read the current language instead of the
    // one at start-up.
    s->m_api = std::make_unique<ApiClient>([self] { return self->m_settings->locale(); }, p.apiOrigin);
    s->m_auth = std::make_unique<AuthController>(AuthApi(*s->m_api), store, p.credentials);
    // Each needs the other: the controller is built on the client, so the client gets its pointer
    // back afterwards.
    s->m_api->auth = s->m_auth.get();
    s->m_windowMode = WindowMode::forPlatform(p.window);
    s->m_updates = std::make_unique<UpdateChecker>(p.version, s->m_webOrigin);
    // The client is asked for its origin because p.apiOrigin may be none. One loopback host alone
    // does not count.
    s->m_loopbackOrigins = AddressOpener::isLoopbackHost(QUrl(s->m_api->origin()).host())
                           && AddressOpener::isLoopbackHost(s->m_webOrigin.host());
    s->m_opener = std::make_unique<AddressOpener>(p.urlOpener, s->m_loopbackOrigins);

    // Set before the listener is added, so that a first change of, say, the theme is not taken for
    // a change of language.
    s->m_lastLanguage = s->m_settings->locale();
    s->m_subscriptions.push_back(s->m_settings->addListener([self] {
        // Nobody awaits this task: a QCoro task starts at once and runs on without its handle.
        // followLanguage() therefore logs a failed save itself.
        auto task = self->followLanguage();
    }));
    s->m_auth->onSignIn = [self] { return self->syncLanguage(); };
    s->m_api->onWrite = [self](const QString &path) { self->onWrite(path); };
    s->m_subscriptions.push_back(s->m_auth->addListener([self] {
        // Any status but signedIn zeroes the counts, so the badge of one account does not stay for
        // the next.
        if (self->m_auth->status() != AuthStatus::signedIn) {
            self->unreadNotifications.set(0);
            self->unreadMessages.set(0);
        }
    }));
    return s;
}

// Created on first use, so the client does not exist until something asks for it; later calls
// return the same one.
LiveClient &AppServices::live()
{
    if (!m_live)
        m_live = std::make_unique<LiveClient>(*m_api);
    return *m_live;
}

// Runs on every settings change and goes on only if the language differs from the last one seen. A
// change from "en" to "de" while signed out is recorded but not sent; the localeChosen flag stays
// set, and syncLanguage() sends "de" at the next sign-in.
QCoro::Task<void> AppServices::followLanguage()
{
    const QString code = m_settings->locale();
    if (code == m_lastLanguage)
        co_return;
    // Recorded before the save, because clearLocaleChoice() notifies the settings listeners again;
    // that second run then finds the same code and stops.
    m_lastLanguage = code;
    if (m_auth->status() != AuthStatus::signedIn)
        co_return;
    try {
        auto saving = m_auth->saveLanguage(code);
        if (co_await std::move(saving))
            m_settings->clearLocaleChoice();
    } catch (const std::exception &e) {
        logFailure("AppServices", e);
    }
}

QCoro::Task<void> AppServices::syncLanguage()
{
    // With no account there is nothing to compare or save. Unlike followLanguage(), this lets a
    // failed save reach whoever awaits it, with the choice flag still set for another try.
    if (!m_auth->account())
        co_return;
    if (m_settings->localeChosen()) {
        auto saving = m_auth->saveLanguage(m_settings->locale());
        if (co_await std::move(saving))
            m_settings->clearLocaleChoice();
        co_return;
    }
    m_settings->applyAccountLocale(m_auth->account()->language());
}

// Raises dataVersion after a write below "/ports/", except for messages: "/ports/12/tasks" counts,
// "/ports/messages/5" does not. The value itself means nothing beyond being different.
void AppServices::onWrite(const QString &path)
{
    if (path.startsWith(QLatin1String("/ports/")) && !path.startsWith(QLatin1String("/ports/messages/")))
        dataVersion.set(dataVersion.value() + 1);
}

qint64 AppServices::setUnreadMessages(const QMap<qint64, qint64> &counts)
{
    // Adds up the map's values and ignores its keys: {3: 2, 7: 5} gives 7, and an empty map gives
    // 0.
    qint64 sum = 0;
    for (qint64 n : counts)
        sum += n;
    unreadMessages.set(sum);
    return sum;
}

// Background refreshes keep their value on any failure, without a word.
QCoro::Task<void> AppServices::refreshUnreadMessages()
{
    try {
        // A local of the coroutine, so it lives in the frame until the answer is in.
        MessagesApi messages(*m_api);
        auto asking = messages.unread();
        const auto counts = co_await std::move(asking);
        setUnreadMessages(counts);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> AppServices::refreshUnreadNotifications()
{
    try {
        NotificationsApi notifications(*m_api);
        auto asking = notifications.unreadCount();
        const qint64 count = co_await std::move(asking);
        unreadNotifications.set(count);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> AppServices::refreshRunningTimers()
{
    if (m_auth->status() != AuthStatus::signedIn) {
        // Signed out, the list is emptied without asking the server. Each refresh puts in a new
        // shared list, so a reader that holds the old one can go on using it.
        runningTimers.set(std::make_shared<const std::vector<TimerEntry>>());
        co_return;
    }
    try {
        TasksApi tasks(*m_api);
        auto asking = tasks.runningTimers();
        const auto entries = co_await std::move(asking);
        runningTimers.set(std::make_shared<const std::vector<TimerEntry>>(entries.begin(), entries.end()));
    } catch (const std::exception &) {
    }
}

std::optional<TimerEntry> AppServices::myRunningTimer() const
{
    const auto &account = m_auth->account();
    if (!account)
        return std::nullopt;
    // The list pointer is not checked: it starts as an empty list, and the refresh replaces it
    // with another list. The caller gets a copy of the first entry that belongs to the account.
    for (const TimerEntry &entry : *runningTimers.value())
        if (entry.user.id == account->id())
            return entry;
    return std::nullopt;
}

Subscription AppServices::listenPortChanges(std::function<void(PortId)> listener)
{
    return m_portChanges.listen(std::move(listener));
}

Subscription AppServices::listenPortChangesOf(std::function<PortId()> current, std::function<void(PortId)> listener)
{
    return m_portChanges.listen([current = std::move(current), listener = std::move(listener)](PortId id) {
        // current() is asked at delivery, so a view that moves to another port need not subscribe
        // again. While it answers none, a change of port 5 is held back and only none gets
        // through.
        if (!id || id == current())
            listener(id);
    });
}

// Collects an id once per burst and starts the wait again. With 400 ms, changes at 0, 300 and 600
// ms are flushed together at about 1000 ms.
void AppServices::queuePort(PortId id)
{
    if (std::find(m_pendingPorts.begin(), m_pendingPorts.end(), id) == m_pendingPorts.end())
        m_pendingPorts.push_back(id);
    m_debounce = m_platform.startTimer(portDebounce, [this] { flushPorts(); });
}

void AppServices::flushPorts()
{
    // Leaves an empty list behind, so changes from now on belong to the next burst.
    std::vector<PortId> batch = std::exchange(m_pendingPorts, {});
    m_debounce = Subscription();
    // None already covers every port, so a batch of 4, none and 9 shrinks to a single none.
    if (std::find(batch.begin(), batch.end(), std::nullopt) != batch.end())
        batch = {std::nullopt};
    // On a later turn, outside the timer: a listener that changes ports again starts a new burst.
    QMetaObject::invokeMethod(
        &m_context,
        [this, batch = std::move(batch)] {
            // Qt drops a queued call when its context object is destroyed, so this does not run on
            // a container that is gone.
            for (PortId id : batch)
                m_portChanges.notify(id);
        },
        Qt::QueuedConnection);
}

void AppServices::onLive(const LiveEvent &event)
{
    // A resumed stream queues none, which makes listeners treat every port as possibly changed. A
    // "ready" that is not a resume queues nothing.
    if (event.type == QLatin1String("port"))
        queuePort(event.port);
    else if (event.type == QLatin1String("ready") && event.resumed)
        queuePort(std::nullopt);
}

void AppServices::followLiveUpdates()
{
    auto follow = [this] {
        if (m_auth->status() == AuthStatus::signedIn)
            live().start();
        else
            live().stop();
    };
    m_subscriptions.push_back(m_auth->addListener(follow));
    // The listener reports later changes, so the current status is applied once by hand.
    follow();
    m_subscriptions.push_back(live().events().listen([this](const LiveEvent &event) { onLive(event); }));
    if (m_platform.window) {
        // The order of the test matters: the flag is exchanged for shown events alone, so another
        // event before the first show does not set it.
        m_windowListener = m_platform.window->addListener([this](engine::WindowController::Event event) {
            // The first show is the start, whose stream is already opening; only a show after a hide reconnects.
            if (event == engine::WindowController::Event::shown && std::exchange(m_windowShownBefore, true))
                live().reconnect();
        });
    }
}

QCoro::Task<void> AppServices::initWindow(bool hidden)
{
    auto preparing = m_windowMode->init(m_settings->fullscreen(), hidden, m_store);
    // The listener is added after the window is ready, so it does not act on a window that is
    // still being prepared.
    co_await std::move(preparing);
    m_subscriptions.push_back(m_settings->addListener([this] {
        auto task = m_windowMode->setFullscreen(m_settings->fullscreen());
    }));
    // The two directions do not chase each other: setFullscreen() on the settings neither saves
    // nor notifies when the value is unchanged.
    m_windowMode->onExternalChange = [this](bool fullscreen) { m_settings->setFullscreen(fullscreen); };
}

void AppServicesScope::provide(QWidget *root, AppServices &services)
{
    WidgetScope<AppServices>::provide(root, &services);
    // Tied to root's own destroyed signal, so the caller has nothing to undo.
    QObject::connect(root, &QObject::destroyed, [root, &services] { WidgetScope<AppServices>::withdraw(root, &services); });
}

AppServices &AppServicesScope::of(const QWidget *widget)
{
    if (auto *services = WidgetScope<AppServices>::find(widget))
        return *services;
    throw std::logic_error("AppServicesScope.of: no services above this view");
}

} // namespace velmora
