// Chat messages of the user's team ports; one message by its id.
#include "standin/routes.h"
#include "standin/standin_server.h"

namespace velmora::standin {

void addMessageRoutes(StandinServer &server)
{
    server.route("GET", R"(/ports/messages/(\d+)/)", Access::signedIn, [](Call &call) {
        const long long id = call.matchId(1);
        for (const Json &m : call.state.messages) {
            if (m["id"] != id)
                continue;
            const Json *port = call.state.port(m.value("port", 0LL));
            if (port && call.state.inTeam(*port, call.userId)) {
                call.json(200, m);
                return;
            }
            break;
        }
        throw HttpError{404, {{"detail", "No Message matches the given query."}}};
    });
}

} // namespace velmora::standin
