/*
 * Drives the desktop window through an engine::WindowController and carries its place from one run
 * to the next. Calls go down to the controller; its events come back through onEvent, which
 * updates the two flags, tells listeners and schedules saves. init comes first: it registers the
 * listener, keeps the store and leaves a first-show step that show takes up. StoredWindowBounds
 * turns the stored record into bounds and back. Work begun by an event or a timer goes through
 * runLogged, while failures elsewhere travel to the caller in the returned task.
 */
#include "core/platform/window_mode.h"

#include "core/debug_log.h"

#include <QCoroSignal>
#include <QObject>
#include <QTimer>
#include <stdexcept>

namespace velmora {

namespace {

using Event = engine::WindowController::Event;
using Object = StoredWindowBounds::Object;

constexpr char className[] = "WindowMode";

// Completes once: when the window has left full screen or when waiting has gone on long enough.
class LeaveWaiter : public QObject {
    Q_OBJECT
public:
    // Lets hide() skip the wait when the end came before it began to listen; a signal emitted that
    // early would be missed and the coroutine would never resume.
    bool completed = false;
    void complete()
    {
        // The time limit and the leave event can both arrive; the second one finds the flag set
        // and does nothing.
        if (completed)
            return;
        completed = true;
        emit done();
    }
signals:
    void done();
};

// Work that nobody awaits: a failure goes to the log, never into the event loop.
QCoro::Task<void> runLogged(std::function<QCoro::Task<void>()> work)
{
    // work is held by value, so the callable and its captures stay in this coroutine's frame until
    // the awaited task ends, long after the caller has returned.
    try {
        co_await work();
    } catch (const std::exception &e) {
        logFailure(className, e);
    } catch (...) {
        logFailure(className, QStringLiteral("unknown failure"));
    }
}

class DesktopWindowMode final : public WindowMode, public WindowControls {
public:
    DesktopWindowMode(std::shared_ptr<engine::WindowController> window, StartTimer startTimer)
        : m_window(std::move(window)), m_startTimer(std::move(startTimer))
    {
    }
    ~DesktopWindowMode() override
    {
        // The listener captures this, so it must go before the object does. Zero means init never
        // registered one.
        if (m_window && m_listener)
            m_window->removeListener(m_listener);
    }

    bool fullscreen() const override { return m_fullscreen; }
    bool maximized() const override { return m_maximized; }
    bool isDesktop() const override { return true; }
    WindowControls *controls() override { return this; }

    QCoro::Task<void> init(bool fullscreen, bool hidden, PrefsKeyValueStore &store) override;
    QCoro::Task<void> show(std::optional<QString> token) override;
    QCoro::Task<void> hide() override;
    QCoro::Task<void> quit() override;
    QCoro::Task<void> setFullscreen(bool value) override;

    QCoro::Task<void> minimize() override
    {
        window().minimize();
        co_return;
    }
    // Leaves m_maximized alone: the flag follows when the controller reports maximize or
    // unmaximize to onEvent.
    QCoro::Task<void> toggleMaximize() override
    {
        // The local hides the method of the same name, hence the explicit this.
        auto &window = this->window();
        if (window.isMaximized())
            window.unmaximize();
        else
            window.maximize();
        co_return;
    }
    QCoro::Task<void> close() override
    {
        window().close();
        co_return;
    }
    QCoro::Task<void> startDragging() override
    {
        window().startDragging();
        co_return;
    }
    // The system's own frame carries the window menu on the desktop.
    QCoro::Task<void> showSystemMenu() override { co_return; }

private:
    // Each use of the controller by the methods goes through here, so a null controller becomes an
    // exception; inside a coroutine it reaches whoever awaits the task.
    engine::WindowController &window() const
    {
        if (!m_window)
            throw std::runtime_error("there is no desktop window");
        return *m_window;
    }

    void onEvent(Event event);
    void restoreBounds(const std::optional<Object> &record);
    void setMaximized(bool value);
    void externalChange(bool value);
    void scheduleSave();
    QCoro::Task<void> save();

    std::shared_ptr<engine::WindowController> m_window;
    StartTimer m_startTimer;
    bool m_fullscreen = false;
    bool m_maximized = false;
    // Borrowed from init, so the store must outlive this object's saves. While it is null, save()
    // does nothing.
    PrefsKeyValueStore *m_store = nullptr;
    Subscription m_saveTimer;
    // Set by init and emptied by the first show, so later shows leave the window where the user
    // put it.
    std::function<void()> m_firstShow;
    std::shared_ptr<LeaveWaiter> m_leaveWaiter;
    int m_listener = 0;
    // Coroutines that outlive this object see it gone after they resume.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

QCoro::Task<void> DesktopWindowMode::init(bool fullscreen, bool hidden, PrefsKeyValueStore &store)
{
    m_store = &store;
    auto &window = this->window();
    if (!m_listener)
        m_listener = window.addListener([this](Event event) { onEvent(event); });

    const std::optional<Object> record = store.readJson(QString::fromLatin1(StoredWindowBounds::key));
    if (fullscreen)
        m_firstShow = [this] { this->window().setFullScreen(true); };
    else
        m_firstShow = [this, record] { restoreBounds(record); };

    window.prepare({QStringLiteral("Velmora"), QSizeF(400, 560), true});
    window.setPreventClose(true);
    // Set before the window really enters full screen, so that the resulting event matches the
    // flag and externalChange does not report it as the system's doing.
    m_fullscreen = fullscreen;
    if (hidden)
        co_return;

    const std::weak_ptr<int> alive = m_alive;
    co_await show(std::nullopt);
    if (alive.expired())
        co_return;
    // A maximize event may have said so already.
    if (window.isMaximized())
        setMaximized(true);
}

QCoro::Task<void> DesktopWindowMode::show(std::optional<QString>)
{
    // Emptied before it is called, so the step runs once even if it leads back into show.
    if (auto firstShow = std::exchange(m_firstShow, nullptr))
        firstShow();
    auto &window = this->window();
    if (window.isMinimized())
        window.restore();
    window.show();
    window.focus();
    co_return;
}

QCoro::Task<void> DesktopWindowMode::hide()
{
    if (m_fullscreen) {
        // Hidden in full screen, the window would come back as a full-screen space of its own.
        auto waiter = std::make_shared<LeaveWaiter>();
        // Registered before the window is asked to leave, because the event may arrive during that
        // very call and onEvent must find the waiter.
        m_leaveWaiter = waiter;
        // The timer shares the waiter and does not touch this object. Leaving the block drops the
        // handle, which stops a timer that is no longer needed.
        const Subscription limit = m_startTimer(leaveLimit, [waiter] { waiter->complete(); });
        const std::weak_ptr<int> alive = m_alive;
        window().setFullScreen(false);
        if (!waiter->completed)
            co_await qCoro(waiter.get(), &LeaveWaiter::done);
        if (alive.expired())
            co_return;
        // A later hide may have put its own waiter here meanwhile; that one must stay.
        if (m_leaveWaiter == waiter)
            m_leaveWaiter.reset();
    }
    // Also reached when the limit ran out, so a window that never reports leaving is still hidden
    // after 2000 ms.
    window().hide();
}

QCoro::Task<void> DesktopWindowMode::quit()
{
    window().destroy();
    co_return;
}

QCoro::Task<void> DesktopWindowMode::setFullscreen(bool value)
{
    if (value == m_fullscreen)
        co_return;
    // The flag changes before the window does. When the controller then reports the change,
    // externalChange sees equal values and stays quiet, so onExternalChange is kept for changes
    // made elsewhere.
    m_fullscreen = value;
    notifyListeners();
    window().setFullScreen(value);
}

void DesktopWindowMode::onEvent(Event event)
{
    switch (event) {
    case Event::close:
        if (onCloseRequest) {
            // A copy, kept until the answer is done: the handler may be replaced meanwhile.
            const auto answer = onCloseRequest;
            runLogged(answer);
        } else {
            const std::function<QCoro::Task<void>()> quitting = [this] { return quit(); };
            runLogged(quitting);
        }
        break;
    case Event::maximize:
        setMaximized(true);
        scheduleSave();
        break;
    case Event::unmaximize:
        setMaximized(false);
        scheduleSave();
        break;
    case Event::moved:
    case Event::resizeEnded:
        scheduleSave();
        break;
    case Event::enterFullScreen:
        externalChange(true);
        break;
    case Event::leaveFullScreen:
        // The flag first, so that whoever waits for the hide finds the setting already off.
        externalChange(false);
        // Taken out of the member first: complete() may resume hide() at once, and the local keeps
        // the waiter alive through the call.
        if (auto waiter = std::exchange(m_leaveWaiter, nullptr))
            waiter->complete();
        break;
    case Event::shown:
    case Event::front:
        break;
    }
}

void DesktopWindowMode::restoreBounds(const std::optional<Object> &record)
{
    const auto bounds = record ? StoredWindowBounds::read(*record) : std::nullopt;
    auto &window = this->window();
    // Tests that both numbers are present. A negative x or y drops the place but keeps the size: x
    // -5, y 10, width 800, height 600 gives a centred 800 by 600 window.
    if (bounds && bounds->width && bounds->height) {
        if (bounds->x && bounds->y && *bounds->x >= 0 && *bounds->y >= 0) {
            window.setBounds(QRectF(*bounds->x, *bounds->y, *bounds->width, *bounds->height));
        } else {
            window.setSize(QSizeF(*bounds->width, *bounds->height));
            window.centre();
        }
    }
    // Comes after the bounds, so the window has a normal size to return to. Without a usable
    // record, as on a first run, the window simply starts maximized.
    if (!bounds || bounds->maximized)
        window.maximize();
}

void DesktopWindowMode::setMaximized(bool value)
{
    // Both init and the maximize event may report the same state; listeners hear of it once.
    if (value == m_maximized)
        return;
    m_maximized = value;
    notifyListeners();
}

void DesktopWindowMode::externalChange(bool value)
{
    if (value == m_fullscreen)
        return;
    m_fullscreen = value;
    notifyListeners();
    if (onExternalChange)
        onExternalChange(value);
}

void DesktopWindowMode::scheduleSave()
{
    // Assigning the new handle drops the old one and stops its timer. Events at 0, 100 and 300 ms
    // therefore lead to one save at 700 ms. The handle is a member, so a pending timer ends with
    // this object.
    m_saveTimer = m_startTimer(saveDelay, [this] {
        const std::function<QCoro::Task<void>()> saving = [this] { return save(); };
        runLogged(saving);
    });
}

QCoro::Task<void> DesktopWindowMode::save()
{
    // Full-screen bounds are the screen's, not the user's choice.
    if (!m_store || m_fullscreen)
        co_return;
    auto &window = this->window();
    const QString key = QString::fromLatin1(StoredWindowBounds::key);
    // The bounds of a maximized window are not what the user chose, so the last record is kept and
    // just its flag changes.
    const std::optional<Object> record = window.isMaximized()
                                             ? StoredWindowBounds::maximizedOver(m_store->readJson(key))
                                             : StoredWindowBounds::normal(window.bounds());
    // Nothing of this object is used after the wait, so no check of m_alive is needed here.
    auto write = m_store->writeJson(key, record);
    co_await std::move(write);
}

} // namespace

std::optional<StoredWindowBounds> StoredWindowBounds::read(const Object &record)
{
    StoredWindowBounds bounds;
    const std::pair<const char *, std::optional<double> *> numbers[] = {
        {"x", &bounds.x}, {"y", &bounds.y}, {"width", &bounds.width}, {"height", &bounds.height}};
    // A missing number leaves its field empty, but one of the wrong type rejects the whole record:
    // {"x": 10, "width": "800"} gives none, while {"x": 10} gives bounds with x alone.
    for (const auto &[name, value] : numbers) {
        const auto it = record.find(name);
        if (it == record.end())
            continue;
        if (!it->is_number())
            return std::nullopt;
        *value = it->get<double>();
    }
    const auto maximized = record.find("maximized");
    // More lenient than the numbers: a missing or non-boolean flag counts as false.
    bounds.maximized = maximized != record.end() && maximized->is_boolean() && maximized->get<bool>();
    return bounds;
}

StoredWindowBounds::Object StoredWindowBounds::normal(const QRectF &bounds)
{
    Object record = Object::object();
    record["maximized"] = false;
    record["x"] = double(bounds.left());
    record["y"] = double(bounds.top());
    record["width"] = double(bounds.right() - bounds.left());
    record["height"] = double(bounds.bottom() - bounds.top());
    return record;
}

// Without an earlier record the result is {"maximized":true}; read back, it has no size, so
// restoreBounds just maximizes.
StoredWindowBounds::Object StoredWindowBounds::maximizedOver(std::optional<Object> last)
{
    Object record = last ? std::move(*last) : Object::object();
    // An existing key keeps its place.
    record["maximized"] = true;
    return record;
}

std::unique_ptr<WindowMode> WindowMode::forPlatform(std::shared_ptr<engine::WindowController> window,
                                                    StartTimer startTimer)
{
    // An empty StartTimer selects the Qt timer, so m_startTimer can be called without a check.
    return std::make_unique<DesktopWindowMode>(std::move(window),
                                               startTimer ? std::move(startTimer) : StartTimer(startQtTimer));
}

} // namespace velmora

#include "window_mode.moc"
