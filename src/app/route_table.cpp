/*
 * Decides which screen a location names and whether the session may see it. Both matchRoute and
 * redirectFor first reduce the location to a bare path with split, so a query, fragment or
 * trailing slash does not change the decision. matchRoute tries the fixed table, then the
 * single-port pattern, and returns nothing for an unknown path. The functions keep no state; the
 * router calls redirectFor until it settles and only then matches.
 */
#include "app/router.h"

#include "core/network/path_segment.h"
#include "core/widgets/overlays/navigator.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmora {

namespace {

struct Split {
    QString path;
    QUrlQuery query;
};

Split split(const QString &location)
{
    // The fragment is cut first, so a "?" behind a "#" starts no query: "/ports/a/?tab=b#c?d"
    // gives the path "/ports/a" and the query "tab=b".
    QString rest = location.section(u'#', 0, 0);
    const qsizetype mark = rest.indexOf(u'?');
    Split out;
    out.path = mark < 0 ? rest : rest.left(mark);
    if (mark >= 0)
        out.query = QUrlQuery(rest.mid(mark + 1));
    if (out.path.isEmpty())
        out.path = QStringLiteral("/");
    // "/tasks/" is "/tasks"; "/" stays itself.
    while (out.path.size() > 1 && out.path.endsWith(u'/'))
        out.path.chop(1);
    return out;
}

// Keeps an absent key apart from one without a value: "?tab=" gives an empty string, no "tab" at
// all gives nullopt.
std::optional<QString> queryValue(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

struct FixedRoute {
    QStringView path;
    RouteScreen screen;
    // Index of the shell section the page belongs to; -1 for a full page outside the shell.
    int branch;
};

// The route table in the order it is tried; the port's child route sits between
// "/ports/new" and the shell's branches.
constexpr FixedRoute fixedRoutes[] = {
    {u"/", RouteScreen::splash, -1},
    {u"/login", RouteScreen::login, -1},
    {u"/signup", RouteScreen::signup, -1},
    {u"/forgot", RouteScreen::forgot, -1},
    {u"/settings", RouteScreen::settings, -1},
    {u"/settings/security", RouteScreen::security, -1},
    {u"/settings/profile", RouteScreen::profileSettings, -1},
    {u"/settings/storage", RouteScreen::storage, -1},
    {u"/ports/new", RouteScreen::createPort, -1},
    {u"/tasks", RouteScreen::tasks, ShellBranch::tasks},
    {u"/ports", RouteScreen::ports, ShellBranch::ports},
    {u"/messages", RouteScreen::messages, ShellBranch::messages},
    {u"/notifications", RouteScreen::notifications, ShellBranch::notifications},
    {u"/board", RouteScreen::board, ShellBranch::board},
};

constexpr QStringView portsPrefix = u"/ports/";

} // namespace

std::optional<RouteMatch> matchRoute(const QString &location)
{
    const Split parts = split(location);
    RouteMatch match{RouteScreen::splash, parts.path, -1, {}};
    // Whole paths are compared, and before the port pattern, so "/ports/new" is the create page
    // and not a port named "new".
    for (const FixedRoute &route : fixedRoutes) {
        if (parts.path != route.path)
            continue;
        match.screen = route.screen;
        match.branch = route.branch;
        if (route.screen == RouteScreen::security)
            match.args.phone = queryValue(parts.query, QStringLiteral("phone")) == QStringLiteral("1");
        else if (route.screen == RouteScreen::messages)
            match.args.port = queryValue(parts.query, QStringLiteral("port"));
        return match;
    }
    if (parts.path.startsWith(portsPrefix)) {
        const QString segment = parts.path.mid(portsPrefix.size());
        // One segment only; an encoded "/", "?" or "#" must not sneak a second one in.
        if (segment.isEmpty() || segment.contains(u'/'))
            return std::nullopt;
        // The check is repeated after decoding because "a%2Fb" holds no slash until it has become
        // "a/b".
        const QString uid = QUrl::fromPercentEncoding(segment.toUtf8());
        if (uid.isEmpty() || uid.contains(u'/') || uid.contains(u'?') || uid.contains(u'#'))
            return std::nullopt;
        match.screen = RouteScreen::port;
        match.branch = ShellBranch::ports;
        match.args.uid = uid;
        match.args.tab = queryValue(parts.query, QStringLiteral("tab"));
        match.args.task = queryValue(parts.query, QStringLiteral("task"));
        // "issue" is read only when "task" is absent; a "task" with an empty value still wins.
        if (!match.args.task)
            match.args.task = queryValue(parts.query, QStringLiteral("issue"));
        return match;
    }
    return std::nullopt;
}

bool isPublicPath(const QString &path)
{
    return path == u"/login" || path == u"/signup" || path == u"/forgot";
}

// Returns nullopt when the path may stay. Each target is itself accepted for the same status, for
// example "/login" while signed out, so repeated calls settle after one redirect as long as the
// status holds.
std::optional<QString> redirectFor(AuthStatus status, const QString &path)
{
    const QString matched = split(path).path;
    switch (status) {
    case AuthStatus::restoring:
        if (matched == u"/")
            return std::nullopt;
        return QStringLiteral("/");
    case AuthStatus::signedOut:
        if (isPublicPath(matched))
            return std::nullopt;
        return QStringLiteral("/login");
    case AuthStatus::signedIn:
        if (matched == u"/" || isPublicPath(matched))
            return QStringLiteral("/tasks");
        return std::nullopt;
    }
    return std::nullopt;
}

QString AppRoutes::port(const QString &uid)
{
    // "", "." and ".." name no port: such a route is the ports list.
    return portsPrefix.toString() + pathSegment(uid).value_or(QString());
}

void openCreatePort(const QWidget *context)
{
    // Does nothing when no navigator is found for context.
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(QStringLiteral("/ports/new"));
}

} // namespace velmora
