// The user's notifications: the list newest first (paged by "before"), and read marks.
#include "standin/routes.h"
#include "standin/standin_server.h"

namespace velmora::standin {

namespace {

// What the user sees of a stored notification; a "{origin}" prefix names the stand-in's web site.
Json view(const Json &stored, const std::string &origin)
{
    // Works on a copy: the stored entry keeps its recipient, which the routes filter by, and its
    // marker.
    Json out = stored;
    out.erase("recipient");
    const std::string url = out.value("url", "");
    const std::string marker = "{origin}";
    // rfind at position 0 matches a leading marker alone: "{origin}/x" becomes the origin followed
    // by "/x", and other urls pass unchanged.
    if (url.rfind(marker, 0) == 0)
        out["url"] = origin + url.substr(marker.size());
    return out;
}

} // namespace

void addNotificationRoutes(StandinServer &server)
{
    server.route("GET", "/notifications/", Access::signedIn, [](Call &call) {
        const bool unreadOnly = call.query("unread") == "true";
        const long long before = call.hasQuery("before") ? std::atoll(call.query("before").c_str()) : 0;
        std::vector<Json> list;
        // With no "before", or one that reads as 0, listing starts at once.
        bool after = before == 0;
        const auto &all = call.state.notifications;
        // Entries are walked from the back, the last added first. With ids 9, 8, 7, 6 and
        // before=8, 9 and 8 are skipped and 7 and 6 listed; an unknown id gives an empty list. The
        // cursor is matched before the unread filter, so a read entry still works as one.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if ((*it)["recipient"] != call.userId)
                continue;
            if (!after) {
                after = (*it)["id"] == before;
                continue;
            }
            if (!unreadOnly || !(*it)["is_read"].get<bool>())
                list.push_back(view(*it, call.origin));
        }
        call.page(list);
    });
    server.route("POST", R"(/notifications/(\d+)/read/)", Access::signedIn, [](Call &call) {
        const long long id = call.matchId(1);
        for (Json &n : call.state.notifications) {
            // Another user's notification gets the same 404 as a missing one.
            if (n["id"] == id && n["recipient"] == call.userId) {
                n["is_read"] = true;
                call.noContent();
                return;
            }
        }
        throw HttpError{404, {{"detail", "No Notification matches the given query."}}};
    });
    server.route("POST", "/notifications/read-all/", Access::signedIn, [](Call &call) {
        for (Json &n : call.state.notifications) {
            if (n["recipient"] == call.userId)
                n["is_read"] = true;
        }
        call.noContent();
    });
}

} // namespace velmora::standin
