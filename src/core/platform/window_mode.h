#pragma once

#include "core/observable.h"
#include "core/timers.h"
#include "core/storage/prefs_key_value_store.h"

#include "velmora/engine/plugins.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The window's place and size as remembered between runs, in logical pixels.
struct StoredWindowBounds {
    using Object = PrefsKeyValueStore::Object;
    static constexpr char key[] = "velmora.window.bounds";

    bool maximized = false;
    std::optional<double> x, y, width, height;

    // None when a place or size is there but not a number: such a record is not ours.
    static std::optional<StoredWindowBounds> read(const Object &record);
    // A window that is not maximized: all five keys, in this order.
    static Object normal(const QRectF &bounds);
    // A maximized window keeps the place of the last record, to unmaximize to.
    static Object maximizedOver(std::optional<Object> last);
};

// What the program's own window caption needs. Listeners hear of changes to both flags.
class WindowControls : public virtual ChangeNotifier {
public:
    virtual bool fullscreen() const = 0;
    virtual bool maximized() const = 0;
    virtual QCoro::Task<void> minimize() = 0;
    virtual QCoro::Task<void> toggleMaximize() = 0;
    // A close request: it goes the way of the window's own close button.
    virtual QCoro::Task<void> close() = 0;
    virtual QCoro::Task<void> startDragging() = 0;
    virtual QCoro::Task<void> showSystemMenu() = 0;
};

// The program's handle on its one main window. Failures of the window or of the
// preferences reach the caller; only work that nobody awaits writes them to the log.
class WindowMode : public virtual ChangeNotifier {
public:
    // Starts a one-shot timer; dropping the handle stops it. Tests run time by hand.
    using StartTimer = velmora::StartTimer;

    // A burst of moves and resizes is saved once, this long after its last event.
    static constexpr std::chrono::milliseconds saveDelay{400};
    // How long hiding waits for the window to leave full screen.
    static constexpr std::chrono::milliseconds leaveLimit{2000};

    // The desktop window over the window controller; both flags start false.
    static std::unique_ptr<WindowMode> forPlatform(std::shared_ptr<engine::WindowController> window,
                                                   StartTimer startTimer = {});

    virtual bool fullscreen() const = 0;
    virtual bool isDesktop() const = 0;
    // None where the program draws no caption of its own.
    virtual WindowControls *controls() = 0;

    // Prepares the window and shows it unless hidden; a hidden window is set up at its first show.
    // Throws std::runtime_error when there is no window controller.
    virtual QCoro::Task<void> init(bool fullscreen, bool hidden, PrefsKeyValueStore &store) = 0;
    // The token is for platforms that need one to bring a window forward; the desktop needs none.
    virtual QCoro::Task<void> show(std::optional<QString> token = std::nullopt) = 0;
    // Leaves full screen first, so that the window comes back as a plain window.
    virtual QCoro::Task<void> hide() = 0;
    // Ends the program.
    virtual QCoro::Task<void> quit() = 0;
    virtual QCoro::Task<void> setFullscreen(bool value) = 0;

    // Told the new state when the system, not the program, changed full screen.
    std::function<void(bool fullscreen)> onExternalChange;
    // Answers the window's close requests; without it a close request quits.
    std::function<QCoro::Task<void>()> onCloseRequest;
};

} // namespace velmora
