/*
 * Maps the web address of a notification to a route inside the app. routeForNotificationUrl()
 * looks only at the path and query, never at the host, and picks the screen by the first path
 * segment. Segments and parameters are decoded for comparing and encoded again when a port's route
 * is built.
 */
#include "features/notifications/data/notification_routes.h"

#include "core/network/path_segment.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {

namespace {

using Params = std::vector<std::pair<QString, QString>>;

// Key and value are encoded separately, so a "&" or "=" inside a value cannot split it: a&b is
// written as a%26b.
QString queryText(const Params &params)
{
    QStringList pairs;
    for (const auto &[key, value] : params)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return pairs.join(u'&');
}

// One value per key, the last one given, in the order the keys first appear.
Params paramsOf(const QUrl &url)
{
    Params params;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // For tab=a&x=1&tab=b the result is tab=b, then x=1.
        auto it = std::find_if(params.begin(), params.end(), [&](const auto &p) { return p.first == key; });
        if (it != params.end())
            it->second = value;
        else
            params.emplace_back(key, value);
    }
    return params;
}

std::optional<QString> portRoute(const QStringList &segments, Params params)
{
    if (segments.size() < 2)
        return QStringLiteral("/ports");
    // A tab in the path wins over one in the query: /ports/ab/files?tab=chat becomes
    // /ports/ab?tab=files. Segments after the third are ignored, other parameters are kept.
    if (segments.size() >= 3) {
        auto tab = std::find_if(params.begin(), params.end(), [](const auto &p) { return p.first == QLatin1String("tab"); });
        if (tab != params.end())
            tab->second = segments[2];
        else
            params.emplace_back(QStringLiteral("tab"), segments[2]);
    }
    // The decoded uid goes back encoded, so that a "?" or "/" inside it cannot change the route.
    const auto uid = pathSegment(segments[1]);
    if (!uid)
        return std::nullopt; // "." or "..": no port
    const QString path = QStringLiteral("/ports/") + *uid;
    return params.empty() ? path : path + u'?' + queryText(params);
}

} // namespace

std::optional<QString> routeForNotificationUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    QStringList segments;
    // The path is split while still encoded and each piece decoded afterwards, so a%2Fb stays one
    // segment, "a/b".
    for (const QString &raw : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        if (QString segment = QUrl::fromPercentEncoding(raw.toUtf8()); !segment.isEmpty())
            segments << segment;
    if (segments.isEmpty())
        return std::nullopt;

    const QString &first = segments[0];
    if (first == QLatin1String("dashboard") || first == QLatin1String("tasks"))
        return QStringLiteral("/tasks");
    if (first == QLatin1String("notifications"))
        return QStringLiteral("/notifications");
    if (first == QLatin1String("settings")) {
        // Empty when there is no second segment, which leads to the plain settings route.
        const QString second = segments.value(1);
        if (second == QLatin1String("security") || second == QLatin1String("profile") || second == QLatin1String("storage"))
            return QStringLiteral("/settings/") + second;
        return QStringLiteral("/settings");
    }
    if (first == QLatin1String("ports"))
        return portRoute(segments, paramsOf(url));
    if (first == QLatin1String("messages")) {
        // Only the port parameter is carried over; an empty or missing one opens the list of
        // chats.
        for (const auto &[key, value] : paramsOf(url))
            if (key == QLatin1String("port") && !value.isEmpty())
                return chatRoute(value);
        return QStringLiteral("/messages");
    }
    return std::nullopt;
}

QString chatRoute(const QString &portUid)
{
    return QStringLiteral("/messages?") + queryText({{QStringLiteral("port"), portUid}});
}

bool isShellTabRoute(const QString &route)
{
    // The query is cut off first, so "/messages?port=x" counts as a tab root while "/ports/ab"
    // does not.
    const QString path = route.section(u'?', 0, 0);
    return path == QLatin1String("/ports") || path == QLatin1String("/tasks") || path == QLatin1String("/messages")
        || path == QLatin1String("/notifications");
}

} // namespace velmora
