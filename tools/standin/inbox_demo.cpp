/*
 * Builds the demo's notifications and first chat messages, and lets tests add new ones while the
 * server runs. loadInboxDemo replaces both lists, has loadChatDemo put the long history around its
 * messages, then adds the longer notification list and sorts. pushNotification and pushMessage use
 * the same record builders, store the result inside withState and only then send an event that
 * names it by id. pushRead sends an event alone.
 */
#include "standin/inbox_demo.h"

#include "standin/chat_demo.h"
#include "standin/standin_server.h"

#include <algorithm>
#include <ctime>

namespace velmora::standin {

namespace {

// An actor of 0 means the service itself and is stored as null. The recipient is kept in the
// record to tell whose list it belongs to.
Json notification(State &state, long long recipient, long long actor, const char *kind, const char *title,
                  const char *body, const char *url, bool read, long long secondsAgo)
{
    return {{"id", state.newId()}, {"kind", kind}, {"title", title}, {"body", body}, {"url", url},
            {"actor", actor ? state.person(actor) : Json()}, {"is_read", read}, {"created_at", isoTime(secondsAgo)},
            {"recipient", recipient}};
}

// The text is not searched for mentions, unlike in the chat demo: "@dilnoza" here leaves the three
// lists empty unless a caller overrides them. Deletion is open until 15 minutes after creation.
Json message(State &state, long long portId, long long author, const std::string &content, long long secondsAgo)
{
    const std::string at = isoTime(secondsAgo);
    return {{"id", state.newId()}, {"port", portId}, {"kind", "message"}, {"content", content}, {"created_at", at},
            {"updated_at", at}, {"user", state.person(author)}, {"image_url", nullptr}, {"image_width", nullptr},
            {"image_height", nullptr}, {"mentions", {{"users", Json::array()}, {"tasks", Json::array()}, {"documents", Json::array()}}},
            {"deleted_at", nullptr}, {"delete_until", isoTime(secondsAgo - 900)}};
}

// Seconds since the last local midnight, so the demo has notifications under Today and Yesterday at any hour.
long long sinceMidnight()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
}

// Every kind the list draws, one unknown kind, with and without actor, read and unread, and the
// address forms the client maps (a "{origin}" prefix becomes the stand-in's own origin).
void loadNotificationList(State &state)
{
    const long long today = sinceMidnight();
    const long long day = 86400;
    // At 10:00 today is 36000 s, so at(1) is one hour ago and at(9) nine hours ago, at 01:00.
    // Multiplying first keeps the integer division from losing the tenth, and the minimum keeps
    // the age above zero just after midnight.
    auto at = [&](int tenth) { return std::max(1LL, today * tenth / 10); }; // within today
    // All of these go to user 1, the first demo user.
    const auto add = [&](long long actor, const char *kind, const char *title, const char *body, const char *url,
                         bool read, long long secondsAgo) {
        state.notifications.push_back(notification(state, 1, actor, kind, title, body, url, read, secondsAgo));
    };
    add(2, "task_submitted", "Tom Mercer submitted “Offline banner copy”", "Ready for your approval.",
        "/ports/NQ4TZP/tasks?task=3", false, at(1));
    add(0, "timer_running", "Your timer is still running", "“Berth map tiles” has been running for 9 hours.",
        "/tasks", false, at(2));
    add(3, "invite_accepted", "Aiko Sato accepted your invitation", "", "/ports/L5DS8Q/members", false, at(3));
    add(0, "revenue_rejected", "Revenue report rejected", "The March report of Quay booking API needs receipts.",
        "{origin}/ports/Q9BK4A/documents", false, at(5));
    add(4, "review", "Lena Weber reviewed your work", "“Clear hand-off, tidy Figma files.” ★★★★★", "/settings/profile",
        true, at(6));
    add(0, "task_digest", "Your tasks for today", "3 due today, 2 in review, 1 overdue.", "/dashboard", true, at(7));
    add(5, "offer", "Omar Haddad sent you an offer",
        "Data engineer at Atlas data pipeline, USD 45 an hour, starting on the first of next month. "
        "The offer includes the nightly on-call rotation every third week and a review after three months.",
        "/ports/B7KW2R/hiring", false, at(8));
    add(0, "weekly_summary", "Your week in Velmora", "", "/help", true, at(9));
    // Adding to today counts back from midnight: 600 s more is 23:50 yesterday. The ages down to
    // today + 22 hours, which is 02:00, stay within yesterday.
    add(2, "task_returned", "Tom Mercer returned “Receipt crash”", "Still crashes on iPad in split view.",
        "/ports/NQ4TZP/tasks/extra?task=12", false, today + 600);
    add(0, "timer_paused", "Timer paused", "Paused automatically after 30 minutes without activity.", "/tasks/running",
        true, today + 3 * 3600);
    add(3, "role_update", "Aiko Sato made you an admin", "Harbor mobile app", "/ports/NQ4TZP/members", true,
        today + 10 * 3600);
    add(0, "task_idle", "“Partner feed alerts” has had no activity", "No update for 5 days.", "/ports/B7KW2R?task=8",
        true, today + 20 * 3600);
    add(4, "invite", "Lena Weber invited you to Lumen design system", "Role: Reviewer", "/ports/L5DS8Q", false,
        today + 22 * 3600);
    // 54 hours, more than the 48 that yesterday can reach back at the latest hour, so this is
    // older than yesterday at any time of day. It is also older than the next two entries; the
    // later sort puts them in order.
    add(0, "payment_paid", "Payment sent", "USD 2 400.00 to Tom Mercer for February.", "/settings/billing", true,
        day + 30 * 3600);
    add(2, "transfer", "Tom Mercer transferred Harbor mobile app to you", "", "/ports", true, 2 * day + 4000);
    add(0, "revenue_paid", "Revenue paid out", "USD 1 250.00 for Quay booking API.", "/settings/storage", true,
        2 * day + 9000);
    add(5, "offer_answered", "Omar Haddad answered your offer", "He asked to start two weeks later.",
        "/messages?port=B7KW2R", true, 3 * day + 5000);
    add(5, "offer_withdrawn", "Offer withdrawn", "The QA engineer offer of Atlas data pipeline was withdrawn.",
        "/ports/B7KW2R/hiring", true, 4 * day);
    add(3, "review_request", "Aiko Sato asks for a review", "Share how the berth map work went.", "/settings/security/devices",
        true, 5 * day);
    add(0, "task_not_started", "“Export to CSV” has not started", "It was due to start on Monday.",
        "https://velmora.example/ports/Q9BK4A?task=4", true, 6 * day);
    add(2, "task_assigned", "Tom Mercer assigned you a task", "Crash when rotating on the receipt screen",
        "/ports/NQ4TZP?task=12", true, 8 * day);
    add(0, "task_approved", "“Splash screen assets” was approved", "", "/notifications", true, 9 * day);
    add(6, "request_update", "Your request to join Quay booking API was seen", "The owner will answer within a week.",
        "/messages", true, 12 * day);
    // The empty address covers a notification that leads nowhere.
    add(0, "invite_declined", "Your invitation was declined", "jpark declined to join Lumen design system.", "", true,
        15 * day);
    add(0, "removed", "You were removed from Orchard landing page", "The port was archived by its owner.", "/", true,
        40 * day);
    add(4, "mention", "Lena Weber mentioned you", "@dilnoza the icon set is in the shared folder.",
        "/messages?port=L5DS8Q", true, 45 * day);
}

// Replaces whole top-level values and adds keys the record lacks. Nested objects are not merged,
// so overriding "mentions" must give all three lists.
void overlay(Json &record, const Json &fields)
{
    for (const auto &[key, value] : fields.items())
        record[key] = value;
}

} // namespace

// Needs the demo's users and ports, and for the chat also its tasks and documents. Both lists are
// assigned, not extended, so earlier records are dropped.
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
    // The read marks in loadChatDemo are set to fall between these ages; changing one here can
    // change the unread counts.
    state.messages = {
        message(state, 101, 1, "Morning! Standup moved to 10:30 today.", 7200),
        message(state, 101, 3, "@dilnoza the berth map batching is in review, tiles load in about 2 s now.", 5400),
        message(state, 101, 2, "Nice. I will look at the receipt crash after lunch.", 3600),
        message(state, 102, 5, "The partner feed from Rotterdam failed again at 03:00.", 2400),
        message(state, 102, 2, "Retried manually, it went through. Let us add an alert.", 1200),
    };
    // Turned into an event by hand, since message() knows only one kind: an event has no time
    // limit for deletion. Its place at the end is wrong by age, but loadChatDemo sorts the
    // messages.
    Json &event = state.messages.emplace_back(message(state, 102, 2, "Tom Mercer joined the port", 86400 * 10));
    event["kind"] = "event";
    event["delete_until"] = nullptr;
    loadChatDemo(state);
    // Added after the chat so the first records keep their ids; the list is kept oldest first.
    loadNotificationList(state);
    // loadNotificationList adds its entries roughly newest first, so the order has to be restored
    // here.
    std::stable_sort(state.notifications.begin(), state.notifications.end(), [](const Json &a, const Json &b) {
        return a["created_at"].get<std::string>() < b["created_at"].get<std::string>();
    });
}

// The new record goes to the end of the list, which keeps it oldest first as long as the fields
// set no earlier created_at.
Json pushNotification(StandinServer &server, long long recipient, const Json &fields)
{
    Json record = server.withState([&](State &state) {
        Json n = notification(state, recipient, 0, "info", "Notification", "", "", false, 0);
        overlay(n, fields);
        // Set again after the overlay, so the fields cannot send the record to another user.
        n["recipient"] = recipient;
        state.notifications.push_back(n);
        return n;
    });
    // Sent after the record is stored, so a client that reacts at once can already find it.
    server.pushEvent({{"type", "notification"}, {"id", record["id"]}});
    // Removed from the returned copy only; the stored record keeps its recipient.
    record.erase("recipient");
    return record;
}

// The record is stored before it is announced, as with notifications. The event takes the id from
// the finished record, so an id given in the fields is the one announced, while the port is the
// argument even if the fields name another.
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

// Leaves the stored read marks as they are; a test that needs the unread count to change must set
// them itself.
void pushRead(StandinServer &server, long long portId)
{
    server.pushEvent({{"type", "read"}, {"port", portId}});
}

} // namespace velmora::standin
