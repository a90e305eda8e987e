/*
 * Keeps the tray icon, its tooltip and its menu in step with the program and passes clicks back to
 * it. start stores the two actions and registers the listener, update sends the platform only what
 * has changed, and dispose undoes both. The active flag follows the platform's reports between a
 * complete update and dispose. The work is done inside each call, so the returned tasks are
 * already complete.
 */
#include "core/platform/system_tray.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "velmora/engine/plugins.h"

#include <stdexcept>
#include <vector>

namespace velmora {

namespace {

constexpr char className[] = "SystemTray";

// Unread gives "assets/tray/tray_template_unread.png", otherwise "assets/tray/tray_template.png".
QString iconAsset(bool unread)
{
    return QLatin1String(SystemTray::iconBase) + (unread ? QLatin1String(SystemTray::unreadSuffix) : QLatin1String())
           + QLatin1String(".png");
}

std::vector<engine::TrayMenuItem> menuItems(const TrayLabels &labels)
{
    using Item = engine::TrayMenuItem;
    return {
        Item{Item::Kind::Item, QLatin1String(SystemTray::openKey), labels.open, true},
        Item{Item::Kind::Separator, {}, {}, true},
        Item{Item::Kind::Item, QLatin1String(SystemTray::quitKey), labels.quit, true},
    };
}

// The tray through the platform's tray plug-in.
class PluginTray final : public SystemTray {
public:
    explicit PluginTray(std::shared_ptr<engine::TrayIcon> tray) : m_tray(std::move(tray)) {}
    // The listener's closures hold this object's address, so they must be withdrawn before it
    // goes.
    ~PluginTray() override { stopListening(); }

    const Observable<bool> &active() const override { return m_active; }

    QCoro::Task<void> start(const OpenAction &open, const QuitAction &quit) override
    {
        // The actions are stored before the listener is set, so an event that comes at once
        // already finds them.
        m_open = open;
        m_quit = quit;
        if (m_tray) {
            m_tray->setListener({[this](const engine::TrayEvent &event) { onEvent(event); },
                                 [this](bool shown) { onShownChanged(shown); }});
            m_listening = true;
        }
        return completedTask();
    }

    QCoro::Task<void> update(const TrayLabels &labels, bool unread) override
    {
        try {
            if (!m_tray)
                throw std::runtime_error("no tray plug-in is registered");
            // Each part is remembered only once the platform took it, so a part that
            // failed is tried again by the next update.
            if (m_shownUnread != unread) {
                // An unset m_shownUnread differs from both true and false, so the first update
                // always gets here, as does the first one after dispose.
                m_tray->setIcon(iconAsset(unread), true);
                // Set straight after the icon is accepted: if the tooltip then fails, dispose
                // still knows that there is an icon to destroy.
                m_iconUp = true;
                m_tray->setToolTip(QLatin1String(toolTip));
                m_shownUnread = unread;
            }
            if (m_shownLabels != labels) {
                m_tray->setContextMenu(menuItems(labels));
                m_shownLabels = labels;
            }
            m_complete = true;
            // Reports that came before the first complete update were ignored by onShownChanged,
            // so the present state is asked for here.
            m_active.set(m_tray->isShown());
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
        return completedTask();
    }

    QCoro::Task<void> dispose() override
    {
        stopListening();
        m_complete = false;
        m_active.set(false);
        // Forgetting what was shown makes a later update send the icon and the menu again, not
        // skip them as unchanged.
        m_shownUnread.reset();
        m_shownLabels.reset();
        std::exception_ptr failure;
        try {
            // An icon that no host shows is still registered with the platform.
            if (std::exchange(m_iconUp, false))
                m_tray->destroy();
        } catch (...) {
            // Held back until the task is awaited; by then the state above is already reset.
            // m_iconUp was cleared before the call, so a second dispose does not try to destroy
            // the icon again.
            failure = std::current_exception();
        }
        return completedTask(failure);
    }

private:
    void stopListening()
    {
        if (std::exchange(m_listening, false))
            m_tray->setListener({});
    }

    void onEvent(const engine::TrayEvent &event)
    {
        // Exceptions from the stored actions stop here as well, so none passes into the plug-in
        // that delivers the event.
        try {
            switch (event.kind) {
            case engine::TrayEvent::Kind::LeftMouseDown:
                open();
                break;
            case engine::TrayEvent::Kind::RightMouseDown:
                m_tray->popUpContextMenu();
                break;
            case engine::TrayEvent::Kind::MenuItemClicked:
                if (event.key == QLatin1String(openKey))
                    open();
                else if (event.key == QLatin1String(quitKey) && m_quit)
                    m_quit();
                break;
            }
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
    }

    void open()
    {
        if (m_open)
            m_open(std::nullopt);
    }

    void onShownChanged(bool shown)
    {
        // Before the first complete update nothing is up yet, and after dispose nothing is.
        if (m_complete)
            m_active.set(shown);
    }

    std::shared_ptr<engine::TrayIcon> m_tray;
    Observable<bool> m_active{false};
    OpenAction m_open;
    QuitAction m_quit;
    std::optional<bool> m_shownUnread;
    std::optional<TrayLabels> m_shownLabels;
    bool m_listening = false;
    bool m_complete = false;
    bool m_iconUp = false;
};

} // namespace

std::unique_ptr<SystemTray> SystemTray::forPlatform(engine::PluginRegistry &registry)
{
    return std::make_unique<PluginTray>(registry.get<engine::TrayIcon>(engine::plugin_names::tray));
}

} // namespace velmora
