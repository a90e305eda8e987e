#include "standin/inbox_demo.h"

#include "standin/chat_demo.h"
#include "standin/standin_server.h"

namespace velmora::standin {

namespace {

Json notification(State &state, long long recipient, long long actor, const char *kind, const char *title,
                  const char *body, const char *url, bool read, long long secondsAgo)
{
    return {{"id", state.newId()}, {"kind", kind}, {"title", title}, {"body", body}, {"url", url},
            {"actor", actor ? state.person(actor) : Json()}, {"is_read", read}, {"created_at", isoTime(secondsAgo)},
            {"recipient", recipient}};
}

Json message(State &state, long long portId, long long author, const std::string &content, long long secondsAgo)
{
    const std::string at = isoTime(secondsAgo);
    return {{"id", state.newId()}, {"port", portId}, {"kind", "message"}, {"content", content}, {"created_at", at},
            {"updated_at", at}, {"user", state.person(author)}, {"image_url", nullptr}, {"image_width", nullptr},
            {"image_height", nullptr}, {"mentions", {{"users", Json::array()}, {"tasks", Json::array()}, {"documents", Json::array()}}},
            {"deleted_at", nullptr}, {"delete_until", isoTime(secondsAgo - 900)}};
}

void overlay(Json &record, const Json &fields)
{
    for (const auto &[key, value] : fields.items())
        record[key] = value;
}

} // namespace

void loadInboxDemo(State &state)
{
    // Oldest first; the routes answer newest first.
    state.notifications = {
        notification(state, 1, 4, "member_joined", "Lena Weber joined Harbor mobile app", "She accepted your invitation.",
                     "/ports/NQ4TZP/members", true, 86400 * 3),
        notification(state, 1, 2, "task_review", "Offline banner copy is ready for review",
                     "Tom Mercer moved the task to review.", "/ports/NQ4TZP?task=3", true, 86400),
        notification(state, 1, 5, "join_request", "Omar Haddad asks to join Atlas data pipeline",
                     "“I have built ingestion pipelines for two logistics companies.”", "/ports/B7KW2R/hiring", false, 7200),
        notification(state, 1, 3, "mention", "Aiko Sato mentioned you", "@dilnoza can you check the berth map tiles?",
                     "/messages?port=NQ4TZP", false, 1800),
        notification(state, 1, 0, "payment_received", "Payment received", "USD 1 800.50 for Orchard landing page arrived.",
                     "https://velmora.example/settings/billing", false, 600),
        notification(state, 2, 1, "task_assigned", "Dilnoza Karimova assigned you a task", "Crash when rotating on the receipt screen",
                     "/ports/NQ4TZP/tasks", false, 3600),
    };
    state.messages = {
        message(state, 101, 1, "Morning! Standup moved to 10:30 today.", 7200),
        message(state, 101, 3, "@dilnoza the berth map batching is in review, tiles load in about 2 s now.", 5400),
        message(state, 101, 2, "Nice. I will look at the receipt crash after lunch.", 3600),
        message(state, 102, 5, "The partner feed from Rotterdam failed again at 03:00.", 2400),
        message(state, 102, 2, "Retried manually, it went through. Let us add an alert.", 1200),
    };
    Json &event = state.messages.emplace_back(message(state, 102, 2, "Tom Mercer joined the port", 86400 * 10));
    event["kind"] = "event";
    event["delete_until"] = nullptr;
    loadChatDemo(state);
}

Json pushNotification(StandinServer &server, long long recipient, const Json &fields)
{
    Json record = server.withState([&](State &state) {
        Json n = notification(state, recipient, 0, "info", "Notification", "", "", false, 0);
        overlay(n, fields);
        n["recipient"] = recipient;
        state.notifications.push_back(n);
        return n;
    });
    server.pushEvent({{"type", "notification"}, {"id", record["id"]}});
    record.erase("recipient");
    return record;
}

Json pushMessage(StandinServer &server, long long portId, long long author, const std::string &content, const Json &fields)
{
    const Json record = server.withState([&](State &state) {
        Json m = message(state, portId, author, content, 0);
        overlay(m, fields);
        state.messages.push_back(m);
        return m;
    });
    server.pushEvent({{"type", "message"}, {"id", record["id"]}, {"port", portId}, {"action", "created"}});
    return record;
}

void pushRead(StandinServer &server, long long portId)
{
    server.pushEvent({{"type", "read"}, {"port", portId}});
}

} // namespace velmora::standin
