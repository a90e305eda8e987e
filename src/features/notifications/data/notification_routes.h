#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The app route that shows what a notification's web address is about; none when the app has no such screen.
std::optional<QString> routeForNotificationUrl(const QString &url);
// A port's chat: "/messages?port=<uid>".
QString chatRoute(const QString &portUid);
// Tab roots are reached by going to them; every other route is pushed.
bool isShellTabRoute(const QString &route);

} // namespace velmora
