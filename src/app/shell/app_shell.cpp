#include "app/shell/app_shell.h"

#include "app/app_services.h"
#include "app/router.h"
#include "app/shell/app_shell_tab_bar.h"
#include "app/shell/app_shell_top_nav.h"
#include "app/shell/shell_scope.h"
#include "app/shell/update_banner.h"
#include "app/shell/window_caption.h"
#include "core/debug_log.h"
#include "core/layout/screen_size.h"
#include "core/layout/widget_scope.h"
#include "core/network/api_exception.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/application/board_ports.h"
#include "features/tasks/data/tasks_api.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

AppShell::AppShell(ShellNavigation &navigationShell, QWidget *parent)
    : QWidget(parent), m_navigation(navigationShell)
{
    setObjectName(QStringLiteral("AppShell"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto open = [this](int branch) { _open(branch); };
    m_topNav = new app_shell::TopNav(open);
    // The banner sits in a holder that the shell moves and hides; the banner shows or hides itself by its offer.
    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("AppShellBanner"));
    auto *bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    bannerLayout->addWidget(new UpdateBanner);
    // Pages inside know that the top navigation already carries the tools.
    m_body = new ShellScope(m_navigation.branches());
    m_body->setObjectName(QStringLiteral("AppShellBody"));
    m_tabBar = new app_shell::TabBar(open);

    layout->addWidget(m_topNav);
    layout->addWidget(m_banner);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_tabBar);
    m_tabBar->hide();

    m_screen = new ScreenSizeWatcher(this);
    connect(m_screen, &ScreenSizeWatcher::changed, this, [this] { _rebuild(); });
    m_branch = m_navigation.listenBranch([this] { _rebuild(); });
    QInputMethod *input = QGuiApplication::inputMethod();
    connect(input, &QInputMethod::visibleChanged, this, [this] { _rebuild(); });
    connect(input, &QInputMethod::keyboardRectangleChanged, this, [this] { _rebuild(); });

    // The router builds the shell before it places it; the services are found once it is placed.
    QTimer::singleShot(0, this, [this] { _attach(); });
    _attach();
}

AppShell::~AppShell() = default;

bool AppShell::boardShown() const
{
    return m_boardAvailable && BoardContext::boardWide(this);
}

bool AppShell::isCompact() const
{
    return ScreenSizeContext::screenSize(this) == ScreenSize::compact;
}

bool AppShell::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        _attach();
    return QWidget::event(event);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _rebuild();
}

void AppShell::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        _rebuild();
    QWidget::changeEvent(event);
}

void AppShell::_attach()
{
    if (m_services)
        return;
    m_services = WidgetScope<AppServices>::find(this);
    if (!m_services)
        return;
    AppServices &services = *m_services;

    // A port that is created, changes status or is deleted checks the board again.
    m_portsVersion = services.portsVersion.listen([this] { _refreshBoard(); });
    _refreshBoard();

    _armPoll();

    LiveClient &live = services.live();
    m_live[0] = live.of({QStringLiteral("notification"), QStringLiteral("ready")}).listen([this](const LiveEvent &) {
        auto refreshing = m_services->refreshUnreadNotifications();
    });
    m_live[1] = live.of({QStringLiteral("message"), QStringLiteral("read"), QStringLiteral("ready")})
                    .listen([this](const LiveEvent &) { auto refreshing = m_services->refreshUnreadMessages(); });
    m_live[2] = live.of({QStringLiteral("timer"), QStringLiteral("ready")}).listen([this](const LiveEvent &) {
        auto refreshing = m_services->refreshRunningTimers();
    });

    // The top navigation is dense while the window is in full screen.
    if (WindowControls *controls = windowControlsOf(this))
        m_controls = controls->addListener([this] { _rebuild(); });

    QTimer::singleShot(0, this, [this] { _afterFirstFrame(); });
    _rebuild();
}

void AppShell::_afterFirstFrame()
{
    m_counters[0] = m_services->unreadNotifications.listen([this] { _onUnread(); });
    m_counters[1] = m_services->unreadMessages.listen([this] { _onUnread(); });
    m_counters[2] = m_services->runningTimers.listen([this] { _onUnread(); });
    _refreshUnread();
    auto refreshing = m_services->refreshRunningTimers();
}

void AppShell::_open(int branch)
{
    // The section already shown goes back to its root page; another one shows its stack as it was left.
    m_navigation.goBranch(branch, branch == m_navigation.currentIndex());
    _refreshUnread();
}

void AppShell::_refreshUnread()
{
    if (!m_services)
        return;
    auto notifications = m_services->refreshUnreadNotifications();
    auto messages = m_services->refreshUnreadMessages();
}

void AppShell::_onUnread()
{
    _rebuild();
}

void AppShell::_armPoll()
{
    m_poll = m_services->startTimer()(pollInterval, [this] { _poll(); });
}

void AppShell::_poll()
{
    // While the stream is up its events keep everything fresh.
    if (!m_services->live().connected().value()) {
        _refreshUnread();
        auto refreshing = m_services->refreshRunningTimers();
    }
    _armPoll();
}

void AppShell::_refreshBoard()
{
    auto loading = _loadBoard();
}

QCoro::Task<void> AppShell::_loadBoard()
{
    QPointer<AppShell> self(this);
    const quint64 load = ++m_boardLoad;
    try {
        TasksApi tasks(m_services->api());
        auto asking = tasks.teamPorts();
        const QList<PortRef> ports = co_await std::move(asking);
        if (!self || load != self->m_boardLoad)
            co_return;
        const bool available = !boardPorts(ports).isEmpty();
        if (available != self->m_boardAvailable) {
            self->m_boardAvailable = available;
            self->_rebuild();
        }
    } catch (const ApiException &) {
        // The board entry stays as it was.
    } catch (const std::exception &e) {
        logFailure("AppShell", e);
    }
}

bool AppShell::_keyboardOpen() const
{
    const QInputMethod *input = QGuiApplication::inputMethod();
    return input->isVisible() && input->keyboardRectangle().height() > 0;
}

void AppShell::_placeBanner(bool compact, bool keyboard)
{
    // Below the top navigation on wide windows, above the tab bar on compact ones.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const bool below = layout->indexOf(m_banner) > layout->indexOf(m_body);
    if (below != compact) {
        layout->removeWidget(m_banner);
        const int body = layout->indexOf(m_body);
        layout->insertWidget(compact ? body + 1 : body, m_banner);
    }
    m_banner->setVisible(!(compact && keyboard));
}

void AppShell::_rebuild()
{
    if (!m_services)
        return;
    AppServices &services = *m_services;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const int current = m_navigation.currentIndex();

    const ShellTab tasks{ShellBranch::tasks, services.myRunningTimer().has_value(), AppIcons::checkCircle,
                         l10n.navTasks()};
    const ShellTab ports{ShellBranch::ports, false, AppIcons::briefcase, l10n.navPorts()};
    const ShellTab messages{ShellBranch::messages, services.unreadMessages.value() > 0, AppIcons::message,
                            l10n.navMessages()};
    const ShellTab notifications{ShellBranch::notifications, services.unreadNotifications.value() > 0,
                                 AppIcons::bell, l10n.navNotifications()};

    const bool board = boardShown();
    if (current == ShellBranch::board && !board && !m_fallbackQueued) {
        // The board is not offered here: the user lands on my tasks once this frame is done.
        m_fallbackQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_fallbackQueued = false;
            if (m_navigation.currentIndex() == ShellBranch::board && !boardShown())
                _open(ShellBranch::tasks);
        });
    }

    m_topTabs = {tasks};
    if (board)
        m_topTabs << ShellTab{ShellBranch::board, false, AppIcons::columns, l10n.taskViewBoard()};
    m_topTabs << ports << messages << notifications;
    m_bottomTabs = {tasks, ports, messages, notifications};

    const bool compact = isCompact();
    const bool keyboard = _keyboardOpen();
    WindowControls *controls = windowControlsOf(this);
    m_topNav->setDense(controls && controls->fullscreen());
    m_topNav->setTabs(m_topTabs, current);
    m_tabBar->setTabs(m_bottomTabs, current, l10n.commonNewPort());
    m_topNav->setVisible(!compact);
    m_tabBar->setVisible(compact && !keyboard);
    _placeBanner(compact, keyboard);
}

} // namespace velmora
