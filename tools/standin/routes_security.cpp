// Signed-in devices, sign-in activity and the sign-outs of other devices, on the auth routes' book.
#include "standin/auth_book.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace velmora::standin {

namespace {

using namespace std::chrono_literals;

// Turns a time point into the age in seconds that isoTime expects. A time still ahead, such as a
// trustedAt one hour from now, gives -3600.
std::string isoOf(WallClock::time_point at)
{
    return isoTime(std::chrono::duration_cast<std::chrono::seconds>(WallClock::now() - at).count());
}

// Sign-outs of other devices wait until the caller's own sign-in has aged; tokens made without
// a sign-in (tests) count as trusted.
void checkTrusted(AuthBook &book, const Call &call)
{
    // A token without a device record yields null here and passes the check. Otherwise trustedAt
    // is the moment from which the device may sign others out, and that moment itself already
    // counts.
    const DeviceRecord *device = book.deviceOfAccess(accessOf(call));
    if (device && device->trustedAt > WallClock::now())
        throw HttpError{403, {{"code", "session_too_new"},
                              {"detail", "This device signed in too recently to sign out other devices."}}};
}

// Ends the device's tokens; the caller removes the record.
void endTokens(State &state, const DeviceRecord &device)
{
    // An empty string means the device holds no such token, as with the seeded demo devices.
    if (!device.access.empty())
        state.accessTokens.erase(device.access);
    if (!device.refresh.empty())
        state.refreshTokens.erase(device.refresh);
}

// The record does not know who is asking, so the caller works out the current flag and passes it
// in.
Json sessionJson(const DeviceRecord &device, bool current)
{
    return {{"id", device.id},
            {"platform", device.platform},
            {"ip", device.ip},
            {"country", device.country},
            {"is_mobile", device.mobile},
            {"last_active", isoOf(device.lastActive)},
            {"current", current},
            {"trusted_at", isoOf(device.trustedAt)}};
}

Json eventJson(const SignInRecord &entry)
{
    return {{"kind", entry.reset ? "reset" : "login"},
            {"when", isoOf(entry.when)},
            {"platform", entry.platform},
            {"ip", entry.ip},
            {"country", entry.country},
            {"result", entry.result}};
}

} // namespace

// Runs at most once per user, from whichever of the two listing routes is called first. Since
// seededUsers is never cleared here, a demo device that was signed out does not come back with the
// next listing.
void seedDemoHistory(AuthBook &book, int userId)
{
    if (std::find(book.seededUsers.begin(), book.seededUsers.end(), userId) != book.seededUsers.end())
        return;
    book.seededUsers.push_back(userId);
    // Taken once so that the device times and the event times below are offsets from the same
    // instant and line up exactly.
    const auto now = WallClock::now();
    // Older devices without tokens of this run: signing them out only removes them.
    const auto device = [&](int n, const char *platform, const char *ip, const char *country, bool mobile,
                            std::chrono::seconds ago) {
        DeviceRecord record;
        // The user id is part of the id, so demo devices of different users never collide: user 7
        // gets "d7-1" and "d7-2".
        record.id = "d" + std::to_string(userId) + "-" + std::to_string(n);
        record.userId = userId;
        record.platform = platform;
        record.ip = ip;
        record.country = country;
        record.mobile = mobile;
        // The sign-in lies 30 days before the last activity, and trustedAt is set to the same past
        // moment, so these devices already count as trusted.
        record.signedInAt = now - ago - 30 * 24h;
        record.lastActive = now - ago;
        record.trustedAt = record.signedInAt;
        book.devices.push_back(record);
    };
    device(1, "iPhone 15 · iOS 18", "84.54.70.12", "Uzbekistan", true, 3h);
    device(2, "Windows 11 · Edge 131", "91.64.12.8", "Germany", false, 6 * 24h);
    const auto event = [&](bool reset, std::chrono::seconds ago, const char *platform, const char *ip,
                           const char *country, const char *result) {
        SignInRecord entry;
        entry.id = ++book.eventSerial;
        entry.userId = userId;
        entry.reset = reset;
        entry.when = now - ago;
        entry.platform = platform;
        entry.ip = ip;
        entry.country = country;
        entry.result = result;
        book.signIns.push_back(entry);
    };
    // The first two events match the signedInAt of the demo devices: 36 days ago for the Windows
    // one, 30 days and 3 hours ago for the phone. Keep the offsets in step if either side changes.
    event(false, 30 * 24h + 6 * 24h, "Windows 11 · Edge 131", "91.64.12.8", "Germany", "success");
    event(false, 30 * 24h + 3h, "iPhone 15 · iOS 18", "84.54.70.12", "Uzbekistan", "success");
    event(true, 12 * 24h, "iPhone 15 · iOS 18", "84.54.70.12", "Uzbekistan", "success");
    // The failed and incomplete attempts belong to no demo device and leave some texts empty, so a
    // client also meets entries without a platform, address or country.
    event(false, 5 * 24h, "", "45.137.20.4", "Kazakhstan", "failed");
    event(false, 2 * 24h, "Android 14", "", "", "incomplete");
}

void addSecurityRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &book)
{
    server.route("GET", "/auth/sessions/", Access::signedIn, [book](Call &call) {
        // Must come before the pointers below are collected, because seeding appends to
        // book->devices and may move its records.
        seedDemoHistory(*book, call.userId);
        const std::string access = accessOf(call);
        Json out = Json::array();
        // The caller's own device first, then the others, most recently active first.
        std::vector<const DeviceRecord *> mine;
        for (const DeviceRecord &device : book->devices)
            if (device.userId == call.userId)
                mine.push_back(&device);
        // The current device wins regardless of its activity; the rest go by lastActive, newest
        // first. The stable sort leaves devices with equal times in the order they were recorded.
        std::stable_sort(mine.begin(), mine.end(), [&](const DeviceRecord *a, const DeviceRecord *b) {
            const bool aCurrent = a->access == access, bCurrent = b->access == access;
            if (aCurrent != bCurrent)
                return aCurrent;
            return a->lastActive > b->lastActive;
        });
        // Demo devices have an empty access token, so without the first test an empty caller token
        // would mark them as current.
        for (const DeviceRecord *device : mine)
            out.push_back(sessionJson(*device, !access.empty() && device->access == access));
        call.json(200, out);
    });

    server.route("GET", "/auth/activity/", Access::signedIn, [book](Call &call) {
        seedDemoHistory(*book, call.userId);
        std::vector<const SignInRecord *> mine;
        for (const SignInRecord &entry : book->signIns)
            if (entry.userId == call.userId)
                mine.push_back(&entry);
        // Newest first; entries with the same time keep the order in which they were recorded.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const SignInRecord *a, const SignInRecord *b) { return a->when > b->when; });
        Json out = Json::array();
        for (const SignInRecord *entry : mine)
            out.push_back(eventJson(*entry));
        call.json(200, out);
    });

    server.route("DELETE", "/auth/sessions/([^/]+)/", Access::signedIn, [book](Call &call) {
        const std::string id = call.match(1);
        // Matching on the id and the user together keeps callers to their own devices.
        const auto it = std::find_if(book->devices.begin(), book->devices.end(),
                                     [&](const DeviceRecord &d) { return d.id == id && d.userId == call.userId; });
        // Another user's device is as unknown as a missing one.
        if (it == book->devices.end())
            throw HttpError{404, {{"detail", "Not found."}}};
        // Checked after the lookup, so an unknown id answers 404 even from a session that is too
        // new. The caller's own device is subject to the same check.
        checkTrusted(*book, call);
        // The tokens must go before the record, since endTokens reads them from it.
        endTokens(call.state, *it);
        book->devices.erase(it);
        call.noContent();
    });

    server.route("POST", "/auth/sessions/revoke-others/", Access::signedIn, [book](Call &call) {
        checkTrusted(*book, call);
        const std::string access = accessOf(call);
        // The predicate does work as well as deciding: it ends the tokens of each device it is
        // about to drop. Records of other users and the device holding the caller's access token
        // are kept. A caller whose token has no device record loses all listed devices but keeps
        // that token.
        std::erase_if(book->devices, [&](const DeviceRecord &device) {
            if (device.userId != call.userId || device.access == access)
                return false;
            endTokens(call.state, device);
            return true;
        });
        call.noContent();
    });

    server.route("POST", "/auth/logout/all/", Access::signedIn, [book](Call &call) {
        checkTrusted(*book, call);
        std::erase_if(book->devices, [&](const DeviceRecord &device) { return device.userId == call.userId; });
        // Both token maps hold the user id as their value, so clearing by user also ends tokens
        // that no device record mentions, the caller's own included. That is why endTokens is not
        // needed here.
        std::erase_if(call.state.accessTokens, [&](const auto &token) { return token.second == call.userId; });
        std::erase_if(call.state.refreshTokens, [&](const auto &token) { return token.second == call.userId; });
        call.noContent();
    });
}

} // namespace velmora::standin
