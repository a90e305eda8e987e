// What the shell asks of the service besides the features: the notification counter, and
// the release manifest of the web site (the demo serves both origins from one port).
#include "standin/routes.h"
#include "standin/standin_server.h"

namespace velmora::standin {

void addShellRoutes(StandinServer &server)
{
    server.route("GET", "/notifications/unread-count/", Access::signedIn, [](Call &call) {
        long long unread = 0;
        for (const Json &n : call.state.notifications)
            unread += n["recipient"] == call.userId && !n["is_read"].get<bool>();
        call.json(200, {{"unread", unread}});
    });
    server.route("GET", "/releases/desktop.json", Access::open, [](Call &call) {
        call.json(200, {{"release",
                         {{"version", "1.1.0"},
                          {"notes", "Faster start-up and a calmer tray."},
                          {"files", {{"macDmg", {{"url", "/download/velmora-1.1.0.dmg"}}}}}}}});
    });
}

} // namespace velmora::standin
