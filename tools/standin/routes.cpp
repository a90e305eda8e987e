#include "standin/routes.h"

namespace velmora::standin {

void addRoutes(StandinServer &server)
{
    addAuthRoutes(server);
    addTaskRoutes(server);
    addDocumentRoutes(server);
    addShellRoutes(server);
    addNotificationRoutes(server);
    addMessageRoutes(server);
}

} // namespace velmora::standin
