/*
 * Fills the engine's registry with one plug-in object per name, in the order of the calls below.
 * Names with no implementation here get a bare engine::Plugin, so they are published too. The file
 * picker and the window manager are handed the main window; the others are built without it.
 */
#include "plugin_registrant.h"

#include "clipboard_plugin.h"
#include "file_picker_plugin.h"
#include "local_notifications_plugin.h"
#include "package_info_plugin.h"
#include "preferences_plugin.h"
#include "tray_plugin.h"
#include "url_opener_plugin.h"
#include "window_manager_plugin.h"

#include "velmora/engine/plugins.h"

#include <QMainWindow>

namespace velmora::plugins {

namespace names = engine::plugin_names;

void registerPlugins(engine::PluginRegistry &registry, QMainWindow *window)
{
    // Plug-ins whose platform work has not arrived yet still take their place in the order.
    auto placeholder = [&registry](const char *name) {
        // Each call makes a fresh object, so the three placeholders share nothing.
        registry.registrarForPlugin(name).publish(std::make_shared<engine::Plugin>());
    };
    placeholder(names::autoUpdate);
    registry.registrarForPlugin(names::filePicker).publish(std::make_shared<FilePickerPlugin>(window));
    registry.registrarForPlugin(names::localNotifications).publish(std::make_shared<LocalNotificationsPlugin>());
    registry.registrarForPlugin(names::packageInfo).publish(std::make_shared<PackageInfoPlugin>());
    registry.registrarForPlugin(names::clipboard).publish(std::make_shared<ClipboardPlugin>());
    placeholder(names::screenMetrics);
    registry.registrarForPlugin(names::preferences).publish(std::make_shared<PreferencesPlugin>());
    placeholder(names::sqlite);
    registry.registrarForPlugin(names::tray).publish(std::make_shared<TrayPlugin>());
    registry.registrarForPlugin(names::urlOpener).publish(std::make_shared<UrlOpenerPlugin>());
    // The constructor looks up the application object at once; run before that exists, it would
    // never connect the signal behind the front event.
    registry.registrarForPlugin(names::windowManager).publish(std::make_shared<WindowManagerPlugin>(window));
}

} // namespace velmora::plugins
