#pragma once

#include "velmora/engine/plugins.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace velmora::plugins {

// The tray icon through QSystemTrayIcon: a StatusNotifierItem where a status-notifier
// host runs, else an XEmbed icon. It follows the status-notifier host on the session
// bus, so that it can tell whether anyone shows the icon.
class TrayPlugin : public QObject, public engine::TrayIcon {
    Q_OBJECT
public:
    TrayPlugin();
    ~TrayPlugin() override;

    void setIcon(const QString &asset, bool isTemplate) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const std::vector<engine::TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    void destroy() override;
    bool isShown() const override;
    void setListener(Listener listener) override;

private slots:
    void onHostRegistered();
    void onHostUnregistered();

private:
    void watchHost();
    void ensureIcon();
    void queryHost();
    void readHostNow();
    void reevaluate();
    void emitEvent(const engine::TrayEvent &event);

    QPointer<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_menu;
    Listener m_listener;
    bool m_watching = false;
    bool m_statusNotifier = false; // the icon is a StatusNotifierItem
    bool m_watcherPresent = false;
    bool m_hostRegistered = false;
    bool m_reportedShown = false;
};

} // namespace velmora::plugins
