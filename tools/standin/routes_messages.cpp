// The chat of the user's team ports: history, the newest messages of all ports, sending (JSON
// or multipart with an image), editing and deleting by the author, images behind sign-in,
// unread counts and read marks per user, and the live "message" and "read" events.
#include "standin/chat_demo.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>

namespace velmora::standin {

namespace {

// A message of a port the caller is in, or 404 as the service answers it.
Json &visibleMessage(Call &call, long long id)
{
    // Ids are unique, so the first match decides. If the port is gone or the caller is outside its
    // team, the loop ends and the same 404 follows as for an unknown id, so the answer does not
    // reveal that the message exists. The result refers into state.messages: callers that assign
    // to it change the stored message.
    for (Json &m : call.state.messages) {
        if (m["id"] != id)
            continue;
        const Json *port = call.state.port(m.value("port", 0LL));
        if (port && call.state.inTeam(*port, call.userId))
            return m;
        break;
    }
    throw HttpError{404, {{"detail", "No Message matches the given query."}}};
}

// Returns copies of the messages that `keep` accepts, latest first; the stored order is left
// alone.
std::vector<Json> newestFirst(const State &state, const std::function<bool(const Json &)> &keep)
{
    std::vector<Json> found;
    for (const Json &m : state.messages)
        if (keep(m))
            found.push_back(m);
    // The times are compared as text, which matches their order in time as long as they share one
    // format. Equal times fall back to the higher id: of messages 7 and 9 written at the same
    // moment, 9 comes first.
    std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) {
        const auto &ta = a["created_at"].get_ref<const std::string &>();
        const auto &tb = b["created_at"].get_ref<const std::string &>();
        return ta != tb ? ta > tb : a["id"].get<long long>() > b["id"].get<long long>();
    });
    return found;
}

// Builds the answer shared by the unread and read routes: counts keyed by port id as text, such as
// {"ports": {"12": 3}} for three unread messages in port 12.
Json unreadOf(const State &state, long long userId)
{
    // Starting from an object keeps "ports" an empty object, not null, for a user who is in no
    // team.
    Json ports = Json::object();
    for (const Json &port : state.ports)
        if (state.inTeam(port, userId))
            ports[std::to_string(port["id"].get<long long>())] = unreadCount(state, userId, port["id"].get<long long>());
    return {{"ports", ports}};
}

// Width and height from a PNG's header, none for anything else.
std::pair<Json, Json> pngSize(const std::string &bytes)
{
    // A PNG has 8 signature bytes, then the first chunk's length and type (4 each), then width at
    // byte 16 and height at byte 20. 24 bytes are therefore the least that hold both numbers.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {Json(), Json()};
    // Reads four bytes with the highest first: 00 00 01 2C gives 1 * 256 + 44 = 300. The cast to
    // unsigned char stops a byte above 127 from turning negative, and long long leaves room for
    // the shift by 24.
    const auto big = [&](size_t at) {
        return (long long)(unsigned char)bytes[at] << 24 | (long long)(unsigned char)bytes[at + 1] << 16
               | (long long)(unsigned char)bytes[at + 2] << 8 | (long long)(unsigned char)bytes[at + 3];
    };
    return {big(16), big(20)};
}

// Written over the mentions of a deleted message, so its three lists stay present but empty.
const Json noMentions = {{"users", Json::array()}, {"tasks", Json::array()}, {"documents", Json::array()}};

// Called once visibleMessage has found the message. The author is checked before the tombstone, so
// others get 403 even for a deleted message. A message whose "user" is not an object has no author
// and can be changed by nobody here.
void requireAuthor(const Call &call, const Json &m)
{
    if (!m["user"].is_object() || m["user"]["id"] != call.userId)
        throw HttpError{403, {{"detail", "You can only change your own messages."}}};
    if (!m["deleted_at"].is_null())
        throw HttpError{400, {{"detail", "This message was deleted."}}};
}

} // namespace

void addMessageRoutes(StandinServer &server)
{
    // Handlers keep their own copy of this lambda, but the copy still refers to `server`, which
    // has to outlive its routes.
    const auto announce = [&server](const Json &m, const char *action) {
        // The event carries ids and the action, not the text, so a listener has to fetch the
        // message to show it.
        server.pushEvent({{"type", "message"}, {"id", m["id"]}, {"port", m["port"]}, {"action", action}});
    };

    // With "port": that port's history; without: the newest messages of all the user's ports.
    server.route("GET", "/ports/messages/", Access::signedIn, [](Call &call) {
        const bool onePort = call.hasQuery("port");
        long long portId = 0;
        if (onePort) {
            // Text that is no number and a number too large for long long both throw here, and
            // both become the 400.
            try {
                portId = std::stoll(call.query("port"));
            } catch (const std::exception &) {
                throw HttpError{400, {{"port", {"A valid integer is required."}}}};
            }
        }
        const State &state = call.state;
        const long long me = call.userId;
        // Membership is tested for each message even when a port is named, so asking for a port of
        // another team gives an empty page and not an error.
        call.page(newestFirst(state, [&](const Json &m) {
                      const long long p = m.value("port", 0LL);
                      // State::port cannot be called on a const State; the cast is for this
                      // lookup, and the port is just read.
                      const Json *port = const_cast<State &>(state).port(p);
                      return port && state.inTeam(*port, me) && (!onePort || p == portId);
                  }),
                  onePort ? 50 : 100);
    });

    server.route("GET", "/ports/messages/unread/", Access::signedIn,
                 [](Call &call) { call.json(200, unreadOf(call.state, call.userId)); });

    server.route("POST", "/ports/messages/read/", Access::signedIn, [&server](Call &call) {
        const Json body = call.jsonBody();
        // contains() comes first because indexing a const Json with a missing key is undefined. A
        // missing, non-integer or unknown port ends as null and gets the same 400 as a port the
        // caller is not in.
        const Json *port = body.contains("port") && body["port"].is_number_integer()
            ? call.state.port(body["port"].get<long long>())
            : nullptr;
        if (!port || !call.state.inTeam(*port, call.userId))
            throw HttpError{400, {{"port", {"Invalid pk - object does not exist."}}}};
        const long long portId = (*port)["id"].get<long long>();
        // One mark is kept per user and port, and a later read overwrites it. It is set before the
        // answer is built, so the counts sent back already reflect it.
        call.state.readMarks[{call.userId, portId}] = readNow(call.state);
        call.json(200, unreadOf(call.state, call.userId));
        server.pushEvent({{"type", "read"}, {"port", portId}});
    });

    server.route("POST", "/ports/messages/", Access::signedIn, [announce](Call &call) {
        // Both body formats are reduced to these values, so the checks below are shared.
        std::string content, portText, image;
        bool hasImage = false;
        if (call.request.is_multipart_form_data()) {
            if (call.request.has_file("port"))
                portText = call.request.get_file_value("port").content;
            if (call.request.has_file("content"))
                content = call.request.get_file_value("content").content;
            if (call.request.has_file("image")) {
                image = call.request.get_file_value("image").content;
                // An image part with no bytes counts as no image, so it cannot stand in for
                // missing text.
                hasImage = !image.empty();
            }
        } else {
            const Json body = call.jsonBody();
            if (body.contains("port"))
                portText = body["port"].is_number_integer() ? std::to_string(body["port"].get<long long>()) : "x";
            // "x" is a text that std::stoll refuses, so a port of the wrong type reaches the same
            // 400 as an unknown one.
            if (body.contains("content") && body["content"].is_string())
                content = body["content"].get<std::string>();
        }
        Json *port = nullptr;
        // A failed parse is swallowed on purpose: `port` stays null and the next check answers. An
        // absent port arrives here as empty text and takes the same way.
        try {
            port = call.state.port(std::stoll(portText));
        } catch (const std::exception &) {
        }
        if (!port || !call.state.inTeam(*port, call.userId))
            throw HttpError{400, {{"port", {"Invalid pk \"" + portText + "\" - object does not exist."}}}};
        // Tested after membership, so outsiders do not learn that the port is closed.
        if ((*port)["status"] == "done")
            throw HttpError{403, {{"detail", "This port is closed."}}};
        // Blank text is accepted when an image comes with it.
        if (content.find_first_not_of(" \t\r\n") == std::string::npos && !hasImage)
            throw HttpError{400, {{"content", {"Write a message or attach an image."}}}};
        if (content.size() > 4000)
            throw HttpError{400, {{"content", {"Ensure this field has no more than 4000 characters."}}}};

        const long long portId = (*port)["id"].get<long long>();
        const long long id = call.state.newId();
        // Taken once, so a new message has equal "created_at" and "updated_at".
        const std::string now = isoTime(0);
        Json m = {{"id", id}, {"port", portId}, {"kind", "message"}, {"content", content}, {"created_at", now},
                  {"updated_at", now}, {"user", call.state.person(call.userId)}, {"image_url", nullptr},
                  {"image_width", nullptr}, {"image_height", nullptr},
                  {"mentions", mentionsOf(call.state, portId, content)}, {"deleted_at", nullptr},
                  {"delete_until", isoTime(-900)}};
        // The bytes are kept beside the messages under the message id; the message itself carries
        // the path of the sign-in route that serves them.
        if (hasImage) {
            call.state.messageImages[id] = image;
            m["image_url"] = "/ports/messages/" + std::to_string(id) + "/image/";
            // Bytes that are not a PNG are still stored, with width and height left null.
            const auto [w, h] = pngSize(image);
            m["image_width"] = w;
            m["image_height"] = h;
        }
        call.state.messages.push_back(m);
        // Writing in a chat reads it.
        call.state.readMarks[{call.userId, portId}] = readNow(call.state);
        call.json(201, m);
        announce(m, "created");
    });

    server.route("GET", R"(/ports/messages/(\d+)/)", Access::signedIn,
                 [](Call &call) { call.json(200, visibleMessage(call, call.matchId(1))); });

    server.route("PATCH", R"(/ports/messages/(\d+)/)", Access::signedIn, [announce](Call &call) {
        Json &m = visibleMessage(call, call.matchId(1));
        requireAuthor(call, m);
        const Json body = call.jsonBody();
        if (!body.contains("content") || !body["content"].is_string())
            throw HttpError{400, {{"content", {"This field is required."}}}};
        const std::string content = body["content"].get<std::string>();
        // An image message may have its text emptied; a text message may not.
        if (content.find_first_not_of(" \t\r\n") == std::string::npos && m["image_url"].is_null())
            throw HttpError{400, {{"content", {"This field may not be blank."}}}};
        // "created_at" is untouched, so an edited message keeps its place in the history. The
        // mentions are worked out again because they depend on the text.
        m["content"] = content;
        m["updated_at"] = isoTime(0);
        m["mentions"] = mentionsOf(call.state, m["port"].get<long long>(), content);
        call.json(200, m);
        announce(m, "updated");
    });

    // A deleted message stays as a tombstone: no text, no image, no mentions.
    server.route("DELETE", R"(/ports/messages/(\d+)/)", Access::signedIn, [announce](Call &call) {
        Json &m = visibleMessage(call, call.matchId(1));
        requireAuthor(call, m);
        // The null test guards get<std::string>, which throws on null. The deadline is compared as
        // text, and a deadline equal to the present moment has already passed.
        if (m["delete_until"].is_null() || m["delete_until"].get<std::string>() <= isoTime(0))
            throw HttpError{403, {{"detail", "This message can no longer be deleted."}}};
        // Erasing an id without an image does nothing, so text messages need no separate case.
        // After this the image route answers 404 for the message.
        call.state.messageImages.erase(m["id"].get<long long>());
        m["content"] = "";
        m["image_url"] = nullptr;
        m["image_width"] = nullptr;
        m["image_height"] = nullptr;
        m["mentions"] = noMentions;
        m["deleted_at"] = isoTime(0);
        m["delete_until"] = nullptr;
        call.noContent();
        announce(m, "deleted");
    });

    // Chat images are private: only team members with a token get them.
    server.route("GET", R"(/ports/messages/(\d+)/image/)", Access::signedIn, [](Call &call) {
        // The same team check as for the message text guards the image.
        const Json &m = visibleMessage(call, call.matchId(1));
        const auto found = call.state.messageImages.find(m["id"].get<long long>());
        if (found == call.state.messageImages.end())
            throw HttpError{404, {{"detail", "Not found."}}};
        call.bytes(200, found->second, "image/png");
    });
}

} // namespace velmora::standin
