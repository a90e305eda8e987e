#include "app/router.h"

#include "app/shell/app_scaffold.h"
#include "app/shell/app_shell.h"
#include "app/shell/splash_screen.h"
#include "core/layout/widget_scope.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/views/l10n_context.h"
#include "features/auth/presentation/forgot_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "features/messages/presentation/messages_screen.h"
#include "features/notifications/presentation/notifications_screen.h"
#include "features/ports/presentation/create_port_screen.h"
#include "features/ports/presentation/ports_screen.h"
#include "features/ports/presentation/port_screen.h"
#include "features/settings/presentation/profile_screen.h"
#include "features/settings/presentation/security_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/storage_screen.h"
#include "features/tasks/presentation/board_screen.h"
#include "features/tasks/presentation/tasks_screen.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace {

using Title = QString (AppLocalizations::*)() const;

// Sets a page's title from the catalogue when the page shows and when the language changes.
class TitleFollower : public QObject {
public:
    TitleFollower(QWidget *page, Title title, std::function<void(const QString &)> apply)
        : QObject(page), m_page(page), m_title(title), m_apply(std::move(apply))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange)) {
            if (const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(m_page))
                m_apply((l10n->*m_title)());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
    Title m_title;
    std::function<void(const QString &)> m_apply;
};

// A full page whose screen is not there yet, in the page frame like every full page: its title in
// the top bar and the corner back control.
class FullTitlePage : public AppScaffold {
public:
    FullTitlePage(Title title, bool showTools) : AppScaffold(QString(), {}, new QWidget, {}, showTools)
    {
        new TitleFollower(this, title, [this](const QString &text) { setTitle(text); });
    }
};

QWidget *fullTitlePage(Title title, bool showTools = true)
{
    return new FullTitlePage(title, showTools);
}

QWidget *buildPage(const RouteMatch &match)
{
    switch (match.screen) {
    case RouteScreen::splash:
        return new SplashScreen;
    case RouteScreen::login:
        return new LoginScreen;
    case RouteScreen::signup:
        return new SignupScreen;
    case RouteScreen::forgot:
        return new ForgotScreen;
    case RouteScreen::settings:
        return new SettingsScreen;
    case RouteScreen::security:
        return new SecurityScreen(match.args.phone);
    case RouteScreen::profileSettings:
        return new ProfileSettingsScreen;
    case RouteScreen::storage:
        return new StorageScreen;
    case RouteScreen::createPort:
        return new CreatePortScreen;
    case RouteScreen::tasks:
        return new TasksScreen;
    case RouteScreen::ports:
        return new PortsScreen;
    case RouteScreen::port:
        return new PortScreen(match.args.uid, match.args.tab, match.args.task);
    case RouteScreen::messages:
        return new MessagesScreen(match.args.port);
    case RouteScreen::notifications:
        return new NotificationsScreen(match.args.pollInterval);
    case RouteScreen::board:
        return new BoardScreen;
    }
    return new QWidget;
}

QWidget *buildShell(ShellNavigation &navigation)
{
    return new AppShell(navigation);
}

} // namespace

RoutePages RoutePages::standard()
{
    return RoutePages{buildPage, buildShell};
}

} // namespace velmora
