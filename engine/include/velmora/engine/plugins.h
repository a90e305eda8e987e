#pragma once

#include "velmora/engine/plugin_registry.h"

#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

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

// One entry of the tray's context menu: an item with a key and a label, or a separator.
struct TrayMenuItem {
    enum class Kind { Item, Separator };
    Kind kind = Kind::Item;
    QString key;
    QString label;
    bool enabled = true;
    bool operator==(const TrayMenuItem &) const = default;
};

// What happened at the tray: a mouse button pressed on the icon, or a menu item chosen.
struct TrayEvent {
    enum class Kind { LeftMouseDown, RightMouseDown, MenuItemClicked };
    Kind kind = Kind::LeftMouseDown;
    QString key; // the chosen item's key
};

// The program's icon in the system tray, with its tooltip and context menu.
// The setters throw std::runtime_error when the platform refuses them.
class VELMORA_ENGINE_API TrayIcon : public Plugin {
public:
    struct Listener {
        std::function<void(const TrayEvent &)> onEvent;
        // Called when a tray host starts or stops showing the icon.
        std::function<void(bool shown)> onShownChanged;
    };

    // Shows the icon drawn from an asset ("assets/..."); a template image is
    // monochrome and takes the tray's own colour.
    virtual void setIcon(const QString &asset, bool isTemplate) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(const std::vector<TrayMenuItem> &items) = 0;
    // Pops the menu up at the icon, unless the tray already shows it.
    virtual void popUpContextMenu() = 0;
    // Removes the icon.
    virtual void destroy() = 0;
    // True only while a tray host really shows the icon.
    virtual bool isShown() const = 0;
    // One listener at a time; an empty one unregisters.
    virtual void setListener(Listener listener) = 0;
};

// The desktop's notification service. Every call completes through its callback
// on a later turn of the event loop; error is empty on success.
class VELMORA_ENGINE_API LocalNotifications : public Plugin {
public:
    using Done = std::function<void(bool ok, const QString &error)>;
    // The payload of the notification the user opened.
    using OpenHandler = std::function<void(const QString &payload)>;

    // ok tells whether the program may notify.
    virtual void initialize(OpenHandler onOpen, Done done) = 0;
    // Shows the notification, replacing one still shown under the same id;
    // an id outside the signed 32-bit range fails.
    virtual void show(qint64 id, const QString &title, const QString &body, const QString &payload, Done done) = 0;
    virtual void cancel(qint64 id, Done done) = 0;
    virtual void cancelAll(Done done) = 0;
};

// Opens an address with the desktop's own handler for it (the browser for a web address).
// The callback runs on a later turn of the event loop; ok is false when the desktop refused.
class VELMORA_ENGINE_API UrlOpener : public Plugin {
public:
    using Done = std::function<void(bool ok)>;
    virtual void open(const QUrl &url, Done done) = 0;
};

// One choice of the open-file dialog's type menu: a label and the MIME types it lets through.
struct FileTypeFilter {
    QString label;
    QStringList mimeTypes;
    bool operator==(const FileTypeFilter &) const = default;
};

struct FilePickerOptions {
    QString title;
    std::vector<FileTypeFilter> filters; // none: every file
    bool multiple = false;
};

// The desktop's open-file dialog, shown without blocking the event loop. The callback runs
// once, with the chosen local paths in the dialog's order, or none when the user cancelled.
class VELMORA_ENGINE_API FilePicker : public Plugin {
public:
    using Done = std::function<void(QStringList paths)>;
    virtual void pickFiles(const FilePickerOptions &options, Done done) = 0;
};

// The desktop's clipboard. Reads answer what it holds now; writes replace its content.
class VELMORA_ENGINE_API Clipboard : public Plugin {
public:
    virtual QString text() const = 0;
    // Local paths of copied files, in the clipboard's order; none when no files are copied.
    virtual QStringList files() const = 0;
    // A copied bitmap encoded as PNG; empty when there is none.
    virtual QByteArray imagePng() const = 0;
    virtual void setText(const QString &text) = 0;
    // A text the desktop's clipboard history must not keep (a key, recovery codes).
    virtual void setSecretText(const QString &text) { setText(text); }
    // False when the bytes are not an image.
    virtual bool setImagePng(const QByteArray &png) = 0;
    // False when a path is not an absolute local path.
    virtual bool setFiles(const QStringList &paths) = 0;
};

} // namespace velmora::engine
