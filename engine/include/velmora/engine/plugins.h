#pragma once

#include "velmora/engine/plugin_registry.h"

#include <QString>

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

// The main window as the application library may drive it.
class VELMORA_ENGINE_API WindowController : public Plugin {
public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
};

} // namespace velmora::engine
