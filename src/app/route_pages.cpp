/*
 * Turns a matched route into the widget that shows it. RoutePages::standard bundles the two
 * builders, and the router calls them: the page builder for a routed page it puts on a stack, the
 * shell builder when a section is opened and no shell exists yet. Both return widgets without a
 * parent; the stack they are pushed on adopts them through its layout.
 */
#include "app/router.h"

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

namespace velmora {

namespace {

// Screens receive only the arguments matchRoute filled in: "/ports/a?tab=b" gives PortScreen the
// uid "a", the tab "b" and no task.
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
    // Reached only by a value outside the cases above; the caller still gets a widget it can lay
    // out instead of null.
    return new QWidget;
}

// The shell gets the router's own navigation state by reference. Its branch host already exists at
// this point, so the shell may ask for it while being constructed.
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
