#pragma once

// Each area of the service registers its endpoints from a file of its own;
// a new area adds its function here and a line to addRoutes.

namespace velmora::standin {

class StandinServer;

void addAuthRoutes(StandinServer &server);
void addPortRoutes(StandinServer &server);
void addTaskRoutes(StandinServer &server);
void addDocumentRoutes(StandinServer &server);
void addShellRoutes(StandinServer &server);
void addNotificationRoutes(StandinServer &server);
void addMessageRoutes(StandinServer &server);

void addRoutes(StandinServer &server);

} // namespace velmora::standin
