#pragma once

#include "velmora/engine/plugin_registry.h"

#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

namespace velmora::engine {

// Names under which the host registers its plug-ins, in registration order.
namespace plugin_names {
inline constexpr char autoUpdate[] = "auto_update";
inline constexpr char filePicker[] = "file_picker";
inline constexpr char localNotifications[] = "local_notifications";
inline constexpr char packageInfo[] = "package_info";
inline constexpr char clipboard[] = "clipboard";
inline constexpr char screenMetrics[] = "screen_metrics";
inline constexpr char preferences[] = "preferences";
inline constexpr char sqlite[] = "sqlite";
inline constexpr char tray[] = "tray";
inline constexpr char urlOpener[] = "url_opener";
inline constexpr char windowManager[] = "window_manager";
} // namespace plugin_names

// The application's own name and version.
class VELMORA_ENGINE_API PackageInfo : public Plugin {
public:
    virtual QString appName() const = 0;
    virtual QString version() const = 0;
};

// The user's persistent preferences: texts under keys, loaded once.
class VELMORA_ENGINE_API Preferences : public Plugin {
public:
    using Done = std::function<void(bool ok)>;
    // Every stored text; false when the platform's copy cannot be read.
    virtual bool load(QMap<QString, QString> *values) = 0;
    // Both complete on a later turn of the event loop, once the platform holds the change.
    virtual void setString(const QString &key, const QString &value, Done done) = 0;
    virtual void remove(const QString &key, Done done) = 0;
};

// What the program asks of its main window once, at start-up.
struct WindowOptions {
    QString title;
    QSizeF minimumSize;
    // No title bar, with the system's window buttons kept, where the platform draws it that way.
    bool hiddenTitleBar = false;
};

// The main window as the application library may drive it. Sizes and places are
// in logical pixels; bounds are the window's content area, without the system's frame.
class VELMORA_ENGINE_API WindowController : public Plugin {
public:
    enum class Event {
        close, // a close request while close prevention is on; the window stays open
        maximize,
        unmaximize,
        moved,
        resizeEnded,
        enterFullScreen,
        leaveFullScreen,
        shown, // the window became visible
        front, // the program came to the front
    };
    using Listener = std::function<void(Event)>;

    // Applies the options and brings the window back to the normal state (not full
    // screen, maximized or minimized); the window can then be shown.
    virtual void prepare(const WindowOptions &options) = 0;
    virtual void setPreventClose(bool on) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual void minimize() = 0;
    // Back from minimized, into the state the window had before.
    virtual void restore() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;
    virtual QRectF bounds() const = 0;
    virtual void setBounds(const QRectF &bounds) = 0;
    virtual void setSize(const QSizeF &size) = 0;
    // Centres the window on its screen.
    virtual void centre() = 0;
    // Moves the window with the pointer until the button is released.
    virtual void startDragging() = 0;
    // Asks the window to close, as its close button does.
    virtual void close() = 0;
    // Closes the window and ends the program.
    virtual void destroy() = 0;

    // Listeners are called in the order they were added; the id removes one.
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
};

} // namespace velmora::engine
