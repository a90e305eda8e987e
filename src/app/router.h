#pragma once

#include "core/observable.h"
#include "core/widgets/overlays/navigator.h"
#include "features/auth/application/auth_controller.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

class AppServices;

// Every page the router can build.
enum class RouteScreen {
    splash,
    login,
    signup,
    forgot,
    settings,
    security,
    profileSettings,
    storage,
    createPort,
    tasks,
    ports,
    port,
    messages,
    notifications,
    board,
};

// The shell's sections, in branch order.
namespace ShellBranch {
inline constexpr int tasks = 0;
inline constexpr int ports = 1;
inline constexpr int messages = 2;
inline constexpr int notifications = 3;
inline constexpr int board = 4;
inline constexpr int count = 5;
} // namespace ShellBranch

// What a page gets from its path and query.
struct RouteArgs {
    QString uid;                       // a port's, percent-decoded
    std::optional<QString> tab;        // port: the initial tab
    std::optional<QString> task;       // port: a task key ("task", else the older "issue")
    bool phone = false;                // security: "phone" equals "1"
    std::optional<QString> port;       // messages: the port to open
    std::chrono::seconds pollInterval{30}; // notifications: the polling fallback
};

struct RouteMatch {
    RouteScreen screen;
    QString path;    // the location's path, without query
    int branch = -1; // the shell section that holds the page; -1 for a full page
    RouteArgs args;
};

// A page that takes a new query in place: a navigation to the path it shows with another
// query hands it the new match, and it keeps its state, instead of being built anew.
class RouteFollower {
public:
    virtual ~RouteFollower() = default;
    virtual void followRoute(const RouteMatch &match) = 0;
};

// The first row of the route table that takes location; none when no row does.
std::optional<RouteMatch> matchRoute(const QString &location);
// Where the session sends path; none when path stays.
std::optional<QString> redirectFor(AuthStatus status, const QString &path);
// "/login", "/signup", "/forgot".
bool isPublicPath(const QString &path);

namespace AppRoutes {
// "/ports/" and the uid as one encoded path segment; callers append a query.
QString port(const QString &uid);
}

// Pushes the create-port page, so that closing it returns to where it was opened from.
void openCreatePort(const QWidget *context);

// What the router hands the tab shell.
class ShellNavigation {
public:
    virtual ~ShellNavigation() = default;
    virtual int currentIndex() const = 0;
    // Shows branch index; with initialLocation it is first reset to its root page.
    virtual void goBranch(int index, bool initialLocation) = 0;
    // Called after the current branch changed.
    virtual Subscription listenBranch(std::function<void()> listener) = 0;
    // The branches' indexed stack, which the shell places as its body (the shell takes it).
    virtual QWidget *branches() = 0;
};

// Builds the views of the route table; the application's own builders by default.
struct RoutePages {
    std::function<QWidget *(const RouteMatch &)> page;
    std::function<QWidget *(ShellNavigation &)> shell;
    static RoutePages standard();
};

class AppRouterPrivate;

// The one application router: full pages on the root stack, the tab shell with one
// stack per section, and the session redirect on every navigation and session change.
class AppRouter : public Navigator {
public:
    static constexpr int redirectLimit = 5;

    // With a parent, pages are built inside it: below its scopes from the start.
    AppRouter(AppServices &services, RoutePages pages, QWidget *parent = nullptr);
    ~AppRouter() override;

    // The router's view; the root view places it and provides the navigator on it.
    QWidget *view() const;

    void push(const QString &route) override;
    QCoro::Task<void> pushAndWait(const QString &route) override;
    void go(const QString &route) override;
    void replace(const QString &route) override;
    QCoro::Task<void> pushPage(QWidget *page) override;
    bool canPop(const QWidget *view) const override;
    void pop(const QWidget *view) override;
    QString location() const override;
    QString pathOf(const QWidget *view) const override;

    // After every change of the location in front.
    Subscription listenLocation(std::function<void()> listener);

private:
    std::unique_ptr<AppRouterPrivate> d;
};

std::unique_ptr<AppRouter> createRouter(AppServices &services, QWidget *parent = nullptr);

} // namespace velmora
