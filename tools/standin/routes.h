#pragma once

// Each area of the service registers its endpoints from a file of its own;
// a new area adds its function here and a line to addRoutes.

#include <memory>

namespace velmora::standin {

class StandinServer;
struct AuthBook;

// The book of accounts and sessions, which the settings routes share.
std::shared_ptr<AuthBook> addAuthRoutes(StandinServer &server);
void addSettingsRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &book);
void addProfileRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &book);
void addSecurityRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &book);
struct PortBook;
// The ports area; the accounts tell whether a user's phone is verified, and its book is shared
// with the settings routes of a port.
std::shared_ptr<PortBook> addPortRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &accounts);
void addPortSettingsRoutes(StandinServer &server, const std::shared_ptr<PortBook> &ports);
void addTaskRoutes(StandinServer &server);
void addDocumentRoutes(StandinServer &server);
void addShellRoutes(StandinServer &server);
void addNotificationRoutes(StandinServer &server);
void addMessageRoutes(StandinServer &server);

void addRoutes(StandinServer &server);

} // namespace velmora::standin
