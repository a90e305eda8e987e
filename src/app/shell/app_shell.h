#pragma once

#include "app/shell/app_shell_tabs.h"
#include "core/observable.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <array>
#include <chrono>

namespace velmora {

class AppServices;
class ShellNavigation;
class ScreenSizeWatcher;

namespace app_shell {
class TopNav;
class TabBar;
} // namespace app_shell

// The frame around the five sections of a signed-in user: the top navigation on wide windows,
// the bottom tab bar with the create button on compact ones, the update banner, and the current
// section's page stack as its body. It keeps the unread counters and the running timers fresh
// from the live stream, and polls for them while the stream is down.
class AppShell : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollInterval{60};

    explicit AppShell(ShellNavigation &navigationShell, QWidget *parent = nullptr);
    ~AppShell() override;

    ShellNavigation &navigationShell() const { return m_navigation; }

    // What the last build derived.
    const QList<ShellTab> &topTabs() const { return m_topTabs; }
    const QList<ShellTab> &bottomTabs() const { return m_bottomTabs; }
    bool boardAvailable() const { return m_boardAvailable; }
    bool boardShown() const;
    bool isCompact() const;

    app_shell::TopNav *topNav() const { return m_topNav; }
    app_shell::TabBar *tabBar() const { return m_tabBar; }
    QWidget *body() const { return m_body; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _attach();
    void _afterFirstFrame();
    void _open(int branch);
    void _refreshUnread();
    void _refreshBoard();
    QCoro::Task<void> _loadBoard();
    void _onUnread();
    void _armPoll();
    void _poll();
    void _rebuild();
    bool _keyboardOpen() const;
    void _placeBanner(bool compact, bool keyboard);

    ShellNavigation &m_navigation;
    AppServices *m_services = nullptr;
    bool m_boardAvailable = false;
    quint64 m_boardLoad = 0; // only the newest check counts
    bool m_fallbackQueued = false;

    Subscription m_portsVersion;
    Subscription m_poll;
    std::array<Subscription, 3> m_live;
    std::array<Subscription, 3> m_counters;
    Subscription m_branch;
    Subscription m_controls;

    QList<ShellTab> m_topTabs;
    QList<ShellTab> m_bottomTabs;

    app_shell::TopNav *m_topNav;
    app_shell::TabBar *m_tabBar;
    QWidget *m_banner;
    QWidget *m_body;
    ScreenSizeWatcher *m_screen;
};

} // namespace velmora
