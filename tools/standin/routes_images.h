#pragma once

#include <string>

namespace velmora::standin {

class StandinServer;

// GET "/media/<path>" without sign-in: a square PNG in a colour of the path, `size` pixels a
// side (the query "size", 1 to 2048, default 48), with an ETag that answers If-None-Match with
// 304 and "Cache-Control: max-age=3600".
void addImageRoutes(StandinServer &server);

// The PNG that "/media/<path>" serves.
std::string mediaImage(const std::string &path, int size);

} // namespace velmora::standin
