/*
 * Fills the demo's chat and holds the rules for mentions and unread messages. loadChatDemo
 * collects Harbor's history in its own vector, puts it before the messages already in the state,
 * appends those of two other ports, sorts the whole list by time and then sets the read marks of
 * the team members. Its messages are built by chatMessage, which resolves mentions at once, so
 * ports, teams, tasks and documents must be loaded first. A read mark pairs a time with an id:
 * readNow makes one, and unreadCount compares messages with it.
 */
#include "standin/chat_demo.h"

#include "standin/routes_images.h"

#include <regex>
#include <set>

namespace velmora::standin {

using Json = State::Json;

namespace {

// Ages count back from now, so a smaller number is later: delete_until lies 900 s, or 15 minutes,
// after creation. Events get null there. An author of 0 gives a null user, which unreadCount has
// to allow for.
Json chatMessage(State &state, long long portId, long long author, const std::string &content, long long secondsAgo,
                 const char *kind = "message")
{
    const std::string at = isoTime(secondsAgo);
    const bool event = std::string(kind) == "event";
    return {{"id", state.newId()}, {"port", portId}, {"kind", kind}, {"content", content}, {"created_at", at},
            {"updated_at", at}, {"user", author ? state.person(author) : Json()},
            {"image_url", nullptr}, {"image_width", nullptr}, {"image_height", nullptr},
            {"mentions", mentionsOf(state, portId, content)}, {"deleted_at", nullptr},
            {"delete_until", event ? Json() : Json(isoTime(secondsAgo - 900))}};
}

// The first match in the port wins. The fallback still has the shape of a key, so the text reads
// as a mention but finds nothing unless a record has that key.
std::string keyOf(const State &state, const std::vector<Json> &records, long long portId, const std::string &field,
                  const std::string &value)
{
    for (const Json &r : records)
        if (r.value("port", 0LL) == portId && r.value(field, std::string()) == value)
            return r.value("key", std::string());
    return "ZZZ";
}

} // namespace

// Results follow the order of the text, and a name or key repeated in it is looked up once. A key
// held by both a task and a document gives an entry in each list. An unknown port yields no users.
Json mentionsOf(const State &state, long long portId, const std::string &content)
{
    Json users = Json::array(), tasks = Json::array(), documents = Json::array();
    const Json *port = const_cast<State &>(state).port(portId);
    // The character before the @ may be neither a word character nor another @, so "me@host" is no
    // mention. It is part of the match, which is why the name is group 2.
    static const std::regex user(R"((^|[^\w@])@([A-Za-z0-9_]{1,100}))");
    // The lookahead rejects "#ABCD" as a whole instead of taking its first three letters.
    static const std::regex key(R"((^|[^\w#])#([A-Z]{3})(?![\w]))");
    // One set serves both loops; the "@" and "#" prefixes keep names and keys apart.
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(content.begin(), content.end(), user); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        // "@Lena_W" finds "lena_w" this way, but a username stored with capitals would never
        // match.
        for (auto &c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!port || !seen.insert("@" + name).second)
            continue;
        for (const Json &entry : (*port)["team"])
            if (entry["user"]["username"] == name)
                users.push_back(entry["user"]);
    }
    for (auto it = std::sregex_iterator(content.begin(), content.end(), key); it != std::sregex_iterator(); ++it) {
        const std::string k = (*it)[2];
        if (!seen.insert("#" + k).second)
            continue;
        for (const Json &t : state.tasks)
            if (t.value("port", 0LL) == portId && t["key"] == k)
                tasks.push_back({{"id", t["id"]}, {"key", k}, {"title", t["title"]}});
        for (const Json &d : state.documents) {
            if (d.value("port", 0LL) != portId || d["key"] != k)
                continue;
            const std::string name = d.value("name", "");
            // The last dot counts: "Booking flow.png" gives "png", and a name without a dot gives
            // an empty extension.
            const auto dot = name.rfind('.');
            documents.push_back({{"id", d["id"]}, {"key", k}, {"name", name}, {"kind", d["kind"]}, {"size", d["size"]},
                                 {"extension", dot == std::string::npos ? "" : name.substr(dot + 1)}});
        }
    }
    return {{"users", users}, {"tasks", tasks}, {"documents", documents}};
}

std::pair<std::string, long long> readNow(const State &state)
{
    // Ids grow with every new record, so one made later in the same second is still unread.
    return {isoTime(0), state.nextId};
}

long long unreadCount(const State &state, long long userId, long long portId)
{
    const auto mark = state.readMarks.find({userId, portId});
    // Without a mark the time is empty and the id 0, so every countable message is unread.
    const auto [since, upTo] = mark == state.readMarks.end() ? std::pair<std::string, long long>() : mark->second;
    long long count = 0;
    for (const Json &m : state.messages) {
        if (m.value("port", 0LL) != portId || m["kind"] == "event" || !m["deleted_at"].is_null())
            continue;
        if (m["user"].is_object() && m["user"]["id"] == userId)
            continue;
        const std::string &at = m["created_at"].get_ref<const std::string &>();
        // Times are compared as text, which relies on isoTime writing them in a form that sorts by
        // time. The id decides only when both are equal.
        count += at > since || (at == since && m["id"].get<long long>() > upTo);
    }
    return count;
}

void loadChatDemo(State &state)
{
    constexpr long long day = 86400;
    const auto task = [&](const std::string &title) { return "#" + keyOf(state, state.tasks, 101, "title", title); };
    const auto doc = [&](const std::string &name) { return "#" + keyOf(state, state.documents, 101, "name", name); };

    // The booking flow is a real picture, so previews and copies decode.
    for (const Json &d : state.documents)
        if (d["name"] == "Booking flow.png")
            state.documentContent[d["id"].get<long long>()] = mediaImage("documents/booking-flow", 480);

    std::vector<Json> history;
    // The returned reference points into history and may dangle once the vector grows, so edited,
    // photo and gone are each finished before the next message is added.
    const auto say = [&](long long author, const std::string &text, long long secondsAgo) -> Json & {
        return history.emplace_back(chatMessage(state, 101, author, text, secondsAgo));
    };
    // Last year: the kick-off.
    history.emplace_back(chatMessage(state, 101, 1, "Dilnoza Karimova created the port", 400 * day, "event"));
    say(1, "Welcome everyone! This is where we plan the Harbor app.", 400 * day - 600);
    say(2, "Glad to be here. I will set up the repository today.", 400 * day - 1200);
    history.emplace_back(chatMessage(state, 101, 3, "@aiko.s joined the port", 399 * day, "event"));
    say(3, "Hi all, iOS side is mine. Looking forward to it.", 399 * day - 300);

    // Last week: a steady stream of work talk.
    const std::vector<std::pair<long long, std::string>> week = {
        {2, "Build 0.9.3 is on TestFlight."},
        {4, "New booking screens are in Figma, see " + doc("Booking flow.png") + "."},
        {3, "I can take " + task("Apple Pay checkout") + " after the maps work."},
        {1, "Thanks! Pricing for the summer season is in " + doc("Berth pricing 2025.xlsx") + "."},
        {2, "@lena_w can you check the contrast of the map pins?"},
        {4, "On it. The night style needs another pass too."},
        {3, "Tiles batch fine in the simulator, testing on a real device now."},
        {1, "Release checklist updated: " + doc("Release checklist.pdf")},
        {2, "CI was red for an hour, flaky snapshot test. Fixed."},
        {4, "Uploaded the icon set to the documents tab."},
    };
    // Nine rounds of ten messages, with rounds 10 hours and messages 30 minutes apart. The last
    // one is 604800 - 288000 - 16200 = 300600 s old, about 3.5 days, so the block ends well before
    // yesterday's messages.
    for (int round = 0; round < 9; ++round)
        for (size_t i = 0; i < week.size(); ++i)
            say(week[i].first, week[i].second, 7 * day - round * 36000 - long(i) * 1800);

    // Yesterday.
    say(1, "Standup notes: maps first, then payments.", day + 5 * 3600);
    say(3, "@dilnoza " + task("Berth map loads slowly on 3G") + " is nearly there.", day + 4 * 3600);
    Json &edited = say(2, "Receipt crash fixed in 0.9.4, please retest on Android 14.", day + 3 * 3600);
    edited["updated_at"] = isoTime(day + 3 * 3600 - 240);
    Json &photo = say(4, "", day + 2 * 3600);
    const long long photoId = photo["id"].get<long long>();
    // The address carries the message's own id, the same key under which messageImages holds the
    // picture.
    photo["image_url"] = "/ports/messages/" + std::to_string(photoId) + "/image/";
    photo["image_width"] = 640;
    photo["image_height"] = 480;
    state.messageImages[photoId] = mediaImage("chat/berth-map", 640);
    Json &gone = say(3, "wrong chat, sorry", day + 3600);
    // A deleted message keeps its record but loses its text and mentions; a deleted_at that is not
    // null keeps it out of unreadCount.
    gone["content"] = "";
    gone["deleted_at"] = isoTime(day + 3500);
    gone["mentions"] = {{"users", Json::array()}, {"tasks", Json::array()}, {"documents", Json::array()}};
    history.emplace_back(chatMessage(state, 101, 2, "Tom Mercer moved " + task("Offline banner copy") + " to review", day, "event"));

    // Today, before the messages that the inbox demo adds.
    say(4, "Morning! Coffee first, then the pins.", 10 * 3600);
    say(2, "Heads up: the payments sandbox is down until noon.", 9 * 3600);
    say(1, "Noted. @tmercer let us pair on " + task("Refund flow") + " later.", 8 * 3600);

    // Oldest first, and before the few messages already there.
    history.insert(history.end(), state.messages.begin(), state.messages.end());
    state.messages = std::move(history);

    const auto atlas = [&](long long author, const std::string &text, long long secondsAgo) {
        state.messages.push_back(chatMessage(state, 102, author, text, secondsAgo));
    };
    atlas(5, "Schema for the EU feed changed again, @dilnoza heads up.", 3 * day);
    atlas(1, "Thanks Omar, I will update the mapping.", 3 * day - 1800);

    const auto orchard = [&](long long author, const std::string &text, long long secondsAgo) {
        state.messages.push_back(chatMessage(state, 103, author, text, secondsAgo));
    };
    orchard(1, "Launch went well, thank you!", 25 * day);
    orchard(6, "Happy to help. Closing my tasks now.", 25 * day - 3600);
    state.messages.push_back(chatMessage(state, 103, 1, "The port was closed", 20 * day, "event"));

    // The other ports' messages were appended after Harbor's newer ones, so the list needs
    // sorting. Ids do not follow time here, as the old history got its ids after the messages
    // already there.
    std::stable_sort(state.messages.begin(), state.messages.end(), [](const Json &a, const Json &b) {
        return a["created_at"].get<std::string>() < b["created_at"].get<std::string>();
    });

    // Read marks: a few unread in Harbor, one in Atlas, none in Orchard.
    for (const Json &p : state.ports) {
        const long long portId = p["id"].get<long long>();
        // Harbor's mark is 7260 s old, just before the inbox demo's messages of 7200, 5400 and
        // 3600 s ago: user 1, who wrote the first, has two unread. In Atlas, 1800 s leaves only
        // the message of 1200 s ago.
        for (const Json &entry : p["team"])
            state.readMarks[{entry["user"]["id"].get<long long>(), portId}] = {
                isoTime(portId == 101 ? 2 * 3600 + 60 : portId == 102 ? 1800 : 0), state.nextId};
    }
}

} // namespace velmora::standin
