#pragma once

#include "core/observable.h"
#include "core/platform/autostart.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmora {

class AppServices;
class DisplayText;
class ToggleRow;

// "On this computer": notifications on screen, keep running in the tray (while the tray is up),
// start at login (once the host has said) and the installed version.
class DesktopSection : public QWidget {
    Q_OBJECT
public:
    // Without an autostart service the start-at-login row never shows.
    explicit DesktopSection(std::optional<Autostart> autostart, QWidget *parent = nullptr);

    ToggleRow *alertsRow() const { return m_alerts; }
    ToggleRow *trayRow() const { return m_tray; }
    ToggleRow *autostartRow() const { return m_autostart; }
    DisplayText *versionLine() const { return m_version; }
    std::optional<bool> startsAtLogin() const { return m_startsAtLogin; }

    QCoro::Task<void> _loadAutostart();
    QCoro::Task<void> _setAutostart(bool value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void retext();
    void followTray();

    AppServices &m_services;
    std::optional<Autostart> m_autostartService;
    std::optional<bool> m_startsAtLogin;
    DisplayText *m_heading;
    ToggleRow *m_alerts;
    ToggleRow *m_tray;
    ToggleRow *m_autostart;
    DisplayText *m_version;
    Subscription m_settingsHeard;
    Subscription m_trayHeard;
    Subscription m_versionHeard;
};

} // namespace velmora
