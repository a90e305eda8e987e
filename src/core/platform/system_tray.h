#pragma once

#include "core/observable.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

namespace engine {
class PluginRegistry;
}

// The two labels of the tray menu, in the settings' language.
struct TrayLabels {
    QString open;
    QString quit;
    bool operator==(const TrayLabels &) const = default;
};

// The program's icon in the system tray: a plain or an unread icon, a tooltip and a
// menu with open and quit. A click opens the window, a right click shows the menu.
// Platform failures are written to the debug log, never raised (dispose excepted).
class SystemTray {
public:
    // Shows the window; the tray itself passes no token.
    using OpenAction = std::function<void(const std::optional<QString> &token)>;
    using QuitAction = std::function<void()>;

    static constexpr char iconBase[] = "assets/tray/tray_template";
    static constexpr char unreadSuffix[] = "_unread";
    static constexpr char toolTip[] = "Velmora";
    static constexpr char openKey[] = "open";
    static constexpr char quitKey[] = "quit";

    virtual ~SystemTray() = default;

    // A tray over the registry's tray plug-in; inactive, nothing shown yet.
    static std::unique_ptr<SystemTray> forPlatform(engine::PluginRegistry &registry);

    // True while a tray host shows the icon, from the first complete update until dispose;
    // a close hides the window into the tray only then.
    virtual const Observable<bool> &active() const = 0;
    // Keeps the actions and listens to the tray; shows nothing yet.
    virtual QCoro::Task<void> start(const OpenAction &open, const QuitAction &quit) = 0;
    // Puts the icon up or brings it up to date; unread picks the unread icon.
    virtual QCoro::Task<void> update(const TrayLabels &labels, bool unread) = 0;
    // Stops listening and takes the icon down; a platform failure reaches the caller.
    virtual QCoro::Task<void> dispose() = 0;
};

} // namespace velmora
