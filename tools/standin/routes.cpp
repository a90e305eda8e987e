#include "standin/routes.h"

namespace velmora::standin {

void addRoutes(StandinServer &server)
{
    addAuthRoutes(server);
    addPortRoutes(server); // before the task routes: its demo ports come first
    addTaskRoutes(server);
    addDocumentRoutes(server);
    addShellRoutes(server);
    addNotificationRoutes(server);
    addMessageRoutes(server);
}

} // namespace velmora::standin
