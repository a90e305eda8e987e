/*
 * Adds applicants and an earlier offer to ports and members that are already loaded. New users go
 * into the state first, because each member record embeds what state.person returns for its user.
 */
#include "standin/hiring_demo.h"

namespace velmora::standin {

namespace {

using Json = State::Json;

} // namespace

void loadHiringDemo(State &state, PortBook &book)
{
    // Without Harbor or user 7 the demo users are not all there, and nothing at all is added.
    if (!state.port(101) || !state.user(7))
        return;
    // Two applicants in no demo team, so no team, chat or task list changes.
    state.users.push_back({{"id", 12}, {"username", "rsilva"}, {"full_name", "Rafael Silva"}, {"photo", nullptr},
                           {"email", "rafael.silva@example.com"}});
    state.users.push_back({{"id", 13}, {"username", "nkim"}, {"full_name", "Nari Kim"}, {"photo", nullptr},
                           {"email", "nari.kim@example.com"}, {"badges", {"verified"}}});

    // The bid and days are Json so that nullptr can stand for "not given". Member ids are fixed
    // numbers, not taken from state.newId(), so they must not clash with those already in the
    // book.
    const auto add = [&](long long id, long long port, int userId, const char *status, const char *title, Json bid,
                         Json days, const char *note, long long age) {
        book.members.push_back({{"id", id}, {"port", port}, {"status", status}, {"user", state.person(userId)},
                                {"title", title}, {"note", note}, {"bid", bid}, {"days", days}, {"amount", nullptr},
                                {"created_at", isoTime(age)}});
    };
    add(731, 101, 7, "request", "QA engineer", "1100", 14, "I test booking flows for two ferry operators.", 3600 * 9);
    add(732, 101, 13, "candidate", "Android developer", "2000", 40, "Kotlin and Compose since 2019.", 86400 * 4);
    add(733, 101, 12, "rejected", "iOS developer", "3500", nullptr, "Available from next month.", 86400 * 10);
    add(734, 102, 12, "candidate", "QA engineer", nullptr, 10, "Data checks are my daily work.", 86400 * 2);

    // The QA candidate's first offer was withdrawn before the declined one.
    for (const auto &record : book.members) {
        // The offer needs the id of user 6's member record in Harbor, so it is looked up; if there
        // is none, no offer is added. Inserting at the front puts it before the offers already
        // there, and the answer comes one hour after the offer.
        if (record["port"] == 101 && record["user"]["id"] == 6) {
            book.offers.insert(book.offers.begin(),
                               Json{{"id", 800}, {"member", record["id"]}, {"amount", "1000.00"},
                                {"note", "A first estimate."}, {"status", "withdrawn"},
                                {"created_at", isoTime(86400 * 3)}, {"responded_at", isoTime(86400 * 3 - 3600)}});
            break;
        }
    }
}

} // namespace velmora::standin
