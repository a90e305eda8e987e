#pragma once

#include "velmora/engine/plugin_registry.h"

#include <QMap>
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

// The main window as the application library may drive it.
class VELMORA_ENGINE_API WindowController : public Plugin {
public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
};

} // namespace velmora::engine
