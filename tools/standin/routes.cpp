#include "standin/routes.h"
#include "standin/routes_images.h"

namespace velmora::standin {

void addRoutes(StandinServer &server)
{
    const auto book = addAuthRoutes(server);
    addSettingsRoutes(server, book);
    addProfileRoutes(server, book);
    addSecurityRoutes(server, book);
    const auto ports = addPortRoutes(server, book); // before the task routes: its demo ports come first
    addPortSettingsRoutes(server, ports);
    addTaskRoutes(server);
    addDocumentRoutes(server);
    addShellRoutes(server);
    addNotificationRoutes(server);
    addMessageRoutes(server);
    // Avatars and other pictures of the demo data.
    addImageRoutes(server);
}

} // namespace velmora::standin
