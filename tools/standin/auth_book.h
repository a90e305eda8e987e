#pragma once

// What the sign-in and account endpoints keep between calls, shared by the
// auth and settings route files. Handlers run under the state lock, which guards it too.

#include "standin/demo_accounts.h"
#include "standin/standin_server.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::standin {

using SteadyClock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

struct Flow {
    int userId = 0;
    bool passwordTaken = false; // the second factor is next
    int failures = 0;
    SteadyClock::time_point expires;
    long long eventId = 0; // the activity entry of the second step, once it began
};

struct Reset {
    int userId = 0;
    SteadyClock::time_point expires;
    long long eventId = 0;
};

// One signed-in device: the token pair of one sign-in, rotated by refreshes.
struct DeviceRecord {
    std::string id;
    int userId = 0;
    std::string access;
    std::string refresh;
    std::string platform; // from the User-Agent
    std::string ip;
    std::string country;
    bool mobile = false;
    WallClock::time_point signedInAt;
    WallClock::time_point lastActive;
    WallClock::time_point trustedAt;
};

// One entry of the sign-in activity.
struct SignInRecord {
    long long id = 0;
    int userId = 0;
    bool reset = false; // a password reset rather than a sign-in
    WallClock::time_point when;
    std::string platform;
    std::string ip;
    std::string country;
    std::string result; // "success", "failed" or "incomplete"
};

// An authenticator being set up or switched on.
struct TotpRecord {
    std::string pendingSecret; // from the start until it is enabled
    std::string secret;        // while it is on; empty for the seeded demo accounts
    std::vector<std::string> recoveryCodes; // each taken once
};

struct PhoneRequest {
    std::string phone;
    SteadyClock::time_point sentAt;
};

struct AuthBook {
    std::map<int, AccountRecord> accounts;
    std::map<std::string, Flow> flows;
    std::map<std::string, Reset> resets;
    std::vector<DeviceRecord> devices;
    std::map<int, TotpRecord> totp;
    std::map<int, PhoneRequest> phoneRequests;
    std::vector<SignInRecord> signIns;
    std::vector<int> seededUsers; // users that have their demo devices and history
    long long deviceSerial = 0;
    long long eventSerial = 0;

    // None for an empty token.
    DeviceRecord *deviceOfAccess(const std::string &access);
    // Adds an activity entry for the call's device; answers its id.
    long long record(const Call &call, int userId, bool reset, const std::string &result);
    void settle(long long eventId, const std::string &result);
};
using Book = std::shared_ptr<AuthBook>;

std::string newToken(const char *prefix);
std::string trimmed(const std::string &s);
[[noreturn]] void fieldError(const std::string &field, const std::string &message);
// A text member of the body; "" when absent; a field error when of another kind.
std::string textOf(const Json &body, const std::string &key);
AccountRecord &accountOf(AuthBook &book, const State &state, int userId);
// Checks a new password and its repetition, as sign-up and reset do.
void checkNewPassword(Json &errors, const std::string &password, const std::string &repeated);
// Checks and applies the profile keys of a PATCH of the account; a 400 naming every bad field.
void applyProfile(AccountRecord &account, const Json &body);
// The profile keys of the account's own record.
Json profileFieldsOf(const AccountRecord &account);
std::string maskedPhone(const std::string &phone);
// The bearer token of the call, "" without one.
std::string accessOf(const Call &call);
// The device name a call's User-Agent gives: what stands in its parentheses.
std::string platformOf(const Call &call);
// Gives the user, once, two older devices and a sign-in history to show beside the real ones.
void seedDemoHistory(AuthBook &book, int userId);

// The limits of the free or the premium plan, keyed as "/config/" and "/auth/me/" send them.
Json planLimits(bool premium);

// Whether a code of the user's authenticator is right now: a code of its secret
// (30 s steps, one step either side), or an unused recovery code, which is then spent.
// The seeded demo accounts, which have no secret, take demoTotpCode.
bool takeTotpCode(AuthBook &book, int userId, const std::string &code);

} // namespace velmora::standin
