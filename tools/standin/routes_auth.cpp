/*
 * Runs sign-in, sign-up, password reset, token refresh and sign-out over one shared AuthBook. A
 * sign-in starts at login, which files a flow under a new token; the password step finds that flow
 * again and either finishes or leaves it waiting for a code, which the verify step takes.
 * Finishing goes through doneFor, which issues the token pair and files a device holding both
 * tokens, so that refresh and logout can find the session later. Resets live apart and end without
 * signing in. The handlers hold the book by shared pointer, and addAuthRoutes returns it to its
 * caller.
 */
#include "standin/auth_book.h"
#include "standin/demo_accounts.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace velmora::standin {

// The prefix followed by 32 random hex digits, so "flow." gives 37 characters.
std::string newToken(const char *prefix)
{
    // Static, so it is seeded once and later calls go on in the same sequence.
    static std::mt19937_64 engine{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string out = prefix;
    for (int i = 0; i < 32; ++i)
        out += digits[engine() % 16];
    return out;
}

// Blank or empty text gives "". That case must return early, since substr throws when it starts at
// npos.
std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Ends the request with a 400 whose body is keyed by the field. It does not return, so callers
// need no branch after it.
[[noreturn]] void fieldError(const std::string &field, const std::string &message)
{
    throw HttpError{400, {{field, {message}}}};
}

// A text member of the body; "" when absent; a field error when of another kind.
std::string textOf(const Json &body, const std::string &key)
{
    const auto it = body.find(key);
    // An explicit null counts as absent, while a number such as 5 is an error.
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        fieldError(key, "Not a valid string.");
    return it->get<std::string>();
}

// Finds the account of a user and creates it on first use, so callers need not check for a missing
// one. A new record takes its names from the user's full name.
AccountRecord &accountOf(AuthBook &book, const State &state, int userId)
{
    auto it = book.accounts.find(userId);
    if (it == book.accounts.end()) {
        AccountRecord record;
        record.userId = userId;
        if (const Json *user = state.user(userId)) {
            const std::string full = user->value("full_name", "");
            // Splits at the first space: "One Two Three" gives "One" and "Two Three". Without a
            // space, npos makes substr take the whole text and the last name stays empty.
            const auto space = full.find(' ');
            record.firstName = full.substr(0, space);
            record.lastName = space == std::string::npos ? "" : full.substr(space + 1);
        }
        it = book.accounts.emplace(userId, record).first;
    }
    return it->second;
}

// Checks a new password and its repetition, as sign-up and reset do.
void checkNewPassword(Json &errors, const std::string &password, const std::string &repeated)
{
    // Errors are gathered, not thrown, so the caller can report them together with those of other
    // fields.
    if (password.empty())
        errors["password"] = {"This field is required."};
    else if (password.size() < 8)
        errors["password"] = {"This password is too short. It must contain at least 8 characters."};
    if (password != repeated)
        errors["password2"] = {"The two password fields didn't match."};
}

// The token after "Bearer ", which is 7 characters long and matched with its case; "" for a
// missing header or another scheme.
std::string accessOf(const Call &call)
{
    const std::string header = call.request.get_header_value("Authorization");
    return header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
}

// The device signed in with this access token, or null. The pointer leads into the devices list,
// so use it before that list changes.
DeviceRecord *AuthBook::deviceOfAccess(const std::string &access)
{
    // Without this, a request that carries no token would match a device whose own token is empty.
    if (access.empty())
        return nullptr;
    for (DeviceRecord &device : devices)
        if (device.access == access)
            return &device;
    return nullptr;
}

// Takes the text in the first parentheses: "Mozilla/5.0 (X11; Linux x86_64)" gives "X11; Linux
// x86_64". Without them the whole agent is used.
std::string platformOf(const Call &call)
{
    const std::string agent = call.request.get_header_value("User-Agent");
    const auto open = agent.find('('), close = agent.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return agent.substr(open + 1, close - open - 1);
    return agent.empty() ? "Unknown" : agent;
}

// Adds an entry to the sign-in history and returns its id. A flow or a reset keeps that id, so
// that settle can replace "incomplete" with the outcome.
long long AuthBook::record(const Call &call, int userId, bool reset, const std::string &result)
{
    SignInRecord entry;
    entry.id = ++eventSerial;
    entry.userId = userId;
    entry.reset = reset;
    entry.when = WallClock::now();
    entry.platform = platformOf(call);
    entry.ip = call.request.remote_addr;
    entry.result = result;
    signIns.push_back(entry);
    return entry.id;
}

// Changes the result of an earlier entry in place, so one attempt keeps one line in the history.
// An id of 0 means no event and changes nothing.
void AuthBook::settle(long long eventId, const std::string &result)
{
    for (SignInRecord &entry : signIns)
        if (entry.id == eventId && eventId)
            entry.result = result;
}

// Keeps the first four and the last two characters and the length: "+12345678901" becomes
// "+123******01".
std::string maskedPhone(const std::string &phone)
{
    // The star count is unsigned and would wrap to a huge number for a shorter text.
    if (phone.size() < 6)
        return phone;
    return phone.substr(0, 4) + std::string(phone.size() - 6, '*') + phone.substr(phone.size() - 2);
}

namespace {

using Clock = SteadyClock;

// A sign-in or a reset lasts this long, and allows this many wrong answers.
constexpr auto flowLifetime = std::chrono::minutes(10);
constexpr int allowedFailures = 5;

// Codes accepted by sign-up and by the profile change, compared exactly.
const std::vector<std::string> languages = {"ar", "de", "en", "fr", "ja", "ko", "ru", "tr", "uz", "zh"};


// Takes unsigned char because tolower is undefined for negative values, which a plain char may
// hold.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Lets differently written numbers compare equal: "+1 (234) 567-89-01" gives "12345678901".
std::string digitsOf(const std::string &s)
{
    std::string out;
    for (unsigned char c : s)
        if (std::isdigit(c))
            out += char(c);
    return out;
}

// Tells the client that the attempt cannot go on from here, unlike wrongAnswer, whose own codes
// leave room for another try.
[[noreturn]] void invalidAuth(const char *detail)
{
    throw HttpError{400, {{"code", "invalid_auth"}, {"detail", detail}}};
}

// The user a login names: a user name (any case) or a phone number (digits compared).
int userOfLogin(const State &state, const AuthBook &book, const std::string &login)
{
    // User names are tried first, so a name made of digits wins over a phone number with the same
    // digits.
    const std::string wanted = lower(trimmed(login));
    for (const auto &user : state.users)
        if (lower(user.value("username", "")) == wanted)
            return user["id"].get<int>();
    // Only text made of phone characters with at least 7 digits is compared, so "user1234567" is
    // not taken for a number. A result of 0 means that nobody matched, so no user may have that
    // id.
    const std::string digits = digitsOf(login);
    if (digits.size() >= 7 && login.find_first_not_of("+0123456789 -()") == std::string::npos)
        for (const auto &[id, account] : book.accounts)
            if (!account.phone.empty() && digitsOf(account.phone) == digits)
                return id;
    return 0;
}

// Shared by sign-in and password reset. It returns a user id other than 0 or throws an error on
// "login".
int loginUser(Call &call, const AuthBook &book)
{
    const std::string login = textOf(call.jsonBody(), "login");
    if (trimmed(login).empty())
        fieldError("login", "This field is required.");
    const int userId = userOfLogin(call.state, book, login);
    if (!userId)
        fieldError("login", "No account with this username or phone number.");
    return userId;
}

// The user's own record, as "/auth/me/" answers it.
Json meOf(const State &state, AuthBook &book, int userId)
{
    const Json *user = state.user(userId);
    if (!user)
        throw HttpError{404, {{"detail", "Not found."}}};
    const AccountRecord &account = accountOf(book, state, userId);
    Json me = {{"id", userId},
            {"username", (*user)["username"]},
            {"full_name", (*user)["full_name"]},
            {"first_name", account.firstName},
            {"last_name", account.lastName},
            {"photo", (*user)["photo"]},
            {"email", user->value("email", "")},
            {"language", account.language},
            {"is_verified", account.verified},
            {"is_premium", account.premium},
            {"phone_verified", !account.phone.empty()},
            {"phone_masked", account.phone.empty() ? Json() : Json(maskedPhone(account.phone))},
            {"has_telegram", account.telegram},
            {"two_factor", {{"totp", account.totp}}},
            {"limits", planLimits(account.premium)},
            {"premium_until", account.premium ? Json(isoTime(-200LL * 86400)) : Json()}};
    // Merged last, so a profile field replaces a member of the same name set above.
    me.update(profileFieldsOf(account));
    return me;
}

// The second steps this account has turned on. An empty list means that the password alone
// completes the sign-in.
Json methodsOf(const AccountRecord &account)
{
    Json methods = Json::array();
    if (account.telegram)
        methods.push_back("telegram");
    if (account.totp)
        methods.push_back("totp");
    return methods;
}

// A finished sign-in: a new token pair.
Json doneFor(Call &call, AuthBook &book, int userId)
{
    // Both tokens go into the device record: logout starts from the access token and needs the
    // refresh token, and a refresh finds the device the other way round.
    const TokenPair pair = call.state.issueTokens(userId);
    seedDemoHistory(book, userId);
    DeviceRecord device;
    device.id = std::to_string(++book.deviceSerial);
    device.userId = userId;
    device.access = pair.access;
    device.refresh = pair.refresh;
    device.platform = platformOf(call);
    device.ip = call.request.remote_addr;
    device.signedInAt = WallClock::now();
    device.lastActive = device.signedInAt;
    // The delay counts in seconds from this sign-in: with 3600 the session becomes trusted an hour
    // later.
    device.trustedAt = device.signedInAt + std::chrono::seconds(call.state.sessionTrustDelay);
    book.devices.push_back(device);
    return {{"step", "done"}, {"access", pair.access}, {"refresh", pair.refresh}};
}

// The flow named by "auth", while it lasts.
Flow &flowOf(AuthBook &book, const Json &body)
{
    // A missing "auth" is looked up as "" and gets the same answer as an unknown token.
    const auto it = book.flows.find(textOf(body, "auth"));
    if (it == book.flows.end())
        invalidAuth("This sign-in is not valid any more. Please start again.");
    // Expired flows are dropped here, when somebody next uses them. The reference returned below
    // is good until the flow is erased.
    if (Clock::now() > it->second.expires) {
        book.flows.erase(it);
        invalidAuth("This sign-in has expired. Please start again.");
    }
    return it->second;
}

// A wrong answer: the flow ends after too many of them.
[[noreturn]] void wrongAnswer(AuthBook &book, const std::string &flowToken, Flow &flow, const char *code, const char *detail)
{
    // Counted before the comparison: the first four wrong answers leave the flow open and the
    // fifth ends it.
    if (++flow.failures >= allowedFailures) {
        // The event id is read before the erase, which destroys the flow that the reference points
        // to.
        book.settle(flow.eventId, "failed");
        book.flows.erase(flowToken);
        invalidAuth("Too many attempts. Please start again.");
    }
    throw HttpError{400, {{"code", code}, {"detail", detail}}};
}

void addSignInRoutes(StandinServer &server, const Book &book)
{
    server.route("POST", "/auth/login/", Access::open, [book](Call &call) {
        const int userId = loginUser(call, *book);
        const std::string token = newToken("flow.");
        // The lifetime runs from here across both steps; a right password resets the failures but
        // not the expiry.
        book->flows[token] = Flow{userId, false, 0, Clock::now() + flowLifetime};
        call.json(200, {{"auth", token}});
    });

    server.route("POST", "/auth/login/password/", Access::open, [book](Call &call) {
        const Json body = call.jsonBody();
        Flow &flow = flowOf(*book, body);
        const std::string token = textOf(body, "auth");
        // The password is accepted once per flow; from then on only a code can finish it.
        if (flow.passwordTaken)
            invalidAuth("This sign-in is waiting for its code. Please start again.");
        const AccountRecord &account = accountOf(*book, call.state, flow.userId);
        // An absent password reads as "", so without the first test it would match an account that
        // has none.
        if (account.password.empty() || textOf(body, "password") != account.password) {
            // Each wrong password gets an entry of its own, whereas wrong codes share the single
            // entry of their flow.
            book->record(call, flow.userId, false, "failed");
            wrongAnswer(*book, token, flow, "wrong_password", "Wrong password. Please try again.");
        }
        const Json methods = methodsOf(account);
        if (methods.empty()) {
            // Copied because the next line destroys the flow.
            const int userId = flow.userId;
            book->flows.erase(token);
            book->record(call, userId, false, "success");
            call.json(200, doneFor(call, *book, userId));
            return;
        }
        // Unfinished until the second step is passed.
        flow.eventId = book->record(call, flow.userId, false, "incomplete");
        flow.passwordTaken = true;
        // Codes get their own five tries, even after four wrong passwords.
        flow.failures = 0;
        call.json(200, {{"step", "verify"}, {"methods", methods}});
    });

    server.route("POST", "/auth/login/verify/", Access::open, [book](Call &call) {
        const Json body = call.jsonBody();
        Flow &flow = flowOf(*book, body);
        const std::string token = textOf(body, "auth");
        if (!flow.passwordTaken)
            invalidAuth("This sign-in needs the password first. Please start again.");
        const AccountRecord &account = accountOf(*book, call.state, flow.userId);
        const std::string method = textOf(body, "method");
        // The method must be known and also turned on for this account. A refusal here is a field
        // error and does not count as a wrong answer.
        const bool offered = (method == "totp" && account.totp) || (method == "telegram" && account.telegram);
        if (!offered)
            fieldError("method", "This method is not available for this account.");
        const std::string code = trimmed(textOf(body, "code"));
        if (method == "totp" ? !takeTotpCode(*book, flow.userId, code) : code != demoTelegramCode)
            wrongAnswer(*book, token, flow, "wrong_code", "Wrong code. Check it and try again.");
        const int userId = flow.userId;
        // Turns the "incomplete" entry of the password step into a success; this must come before
        // the erase, which takes the event id away.
        book->settle(flow.eventId, "success");
        book->flows.erase(token);
        call.json(200, doneFor(call, *book, userId));
    });

    server.route("POST", "/auth/login/resend/", Access::open, [book](Call &call) {
        // Resending leaves the flow as it was: neither the failures nor the expiry start again.
        const Flow &flow = flowOf(*book, call.jsonBody());
        if (!flow.passwordTaken)
            invalidAuth("This sign-in needs the password first. Please start again.");
        if (!accountOf(*book, call.state, flow.userId).telegram)
            throw HttpError{400, {{"detail", "No Telegram is linked to this account."}}};
        call.json(200, {{"detail", "Code sent."}});
    });
}

void addAccountRoutes(StandinServer &server, const Book &book)
{
    server.route("POST", "/auth/signup/", Access::open, [book](Call &call) {
        const Json body = call.jsonBody();
        const std::string username = trimmed(textOf(body, "username"));
        const std::string firstName = trimmed(textOf(body, "first_name"));
        const std::string lastName = trimmed(textOf(body, "last_name"));
        const std::string password = textOf(body, "password");
        const std::string language = textOf(body, "language");

        // Every field is checked before anything is stored, so a refused sign-up leaves no
        // half-made user.
        Json errors = Json::object();
        const bool wellFormed = username.size() >= 3 && username.size() <= 30
            && std::all_of(username.begin(), username.end(),
                           [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
        // Only a well-formed name is looked up. The lookup also covers phone numbers, so a name
        // equal to the digits of a known phone counts as taken.
        if (username.empty())
            errors["username"] = {"This field is required."};
        else if (!wellFormed)
            errors["username"] = {"Enter a valid username: 3 to 30 letters, digits, \".\" or \"_\"."};
        else if (userOfLogin(call.state, *book, username))
            errors["username"] = {"A user with that username already exists."};
        if (firstName.empty())
            errors["first_name"] = {"This field is required."};
        checkNewPassword(errors, password, textOf(body, "password2"));
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
            errors["language"] = {"\"" + language + "\" is not a valid choice."};
        if (!errors.empty())
            throw HttpError{400, errors};

        const int userId = int(call.state.newId());
        // The trim removes the space left over when there is no last name.
        const std::string fullName = trimmed(firstName + " " + lastName);
        call.state.users.push_back(
            {{"id", userId}, {"username", username}, {"full_name", fullName}, {"photo", nullptr}, {"email", ""}});
        // The user in the state and the account in the book must share one id. Names are stored as
        // typed, so a first name of two words stays whole, which accountOf would split.
        AccountRecord account;
        account.userId = userId;
        account.password = password;
        account.firstName = firstName;
        account.lastName = lastName;
        account.language = language.empty() ? "en" : language;
        book->accounts[userId] = account;
        book->record(call, userId, false, "success");
        Json done = doneFor(call, *book, userId);
        call.json(201, {{"access", done["access"]}, {"refresh", done["refresh"]}});
    });

    server.route("POST", "/auth/password/reset/", Access::open, [book](Call &call) {
        const int userId = loginUser(call, *book);
        const std::string token = newToken("reset.");
        // The history shows the reset as "incomplete" from the start, and it stays so if the user
        // never confirms.
        book->resets[token] = Reset{userId, Clock::now() + flowLifetime, book->record(call, userId, true, "incomplete")};
        call.json(200, {{"reset", token}});
    });

    server.route("POST", "/auth/password/reset/confirm/", Access::open, [book](Call &call) {
        const Json body = call.jsonBody();
        const auto it = book->resets.find(textOf(body, "reset"));
        // Unknown and expired resets get the same answer; an expired one is also removed.
        if (it == book->resets.end() || Clock::now() > it->second.expires) {
            if (it != book->resets.end())
                book->resets.erase(it);
            invalidAuth("This reset is not valid any more. Please ask for a new code.");
        }
        // A wrong code spends the reset: the user asks for a new one.
        if (trimmed(textOf(body, "code")) != demoTelegramCode) {
            book->settle(it->second.eventId, "failed");
            book->resets.erase(it);
            invalidAuth("Wrong code. Please ask for a new one.");
        }
        // Checked after the code and without spending the reset, so the user can correct the
        // password and send the same token again.
        const std::string password = textOf(body, "password");
        Json errors = Json::object();
        checkNewPassword(errors, password, textOf(body, "password2"));
        if (!errors.empty())
            throw HttpError{400, errors};
        accountOf(*book, call.state, it->second.userId).password = password;
        book->settle(it->second.eventId, "success");
        book->resets.erase(it);
        call.json(200, {{"detail", "Password changed."}});
    });

    server.route("POST", "/auth/logout/", Access::signedIn, [book](Call &call) {
        const std::string access = accessOf(call);
        call.state.accessTokens.erase(access);
        // Looked up before the device is erased below, as the record is what links the access
        // token to its refresh token.
        if (const DeviceRecord *device = book->deviceOfAccess(access))
            call.state.refreshTokens.erase(device->refresh);
        std::erase_if(book->devices, [&](const DeviceRecord &device) { return device.access == access; });
        call.noContent();
    });

    server.route("GET", "/auth/me/", Access::signedIn,
                 [book](Call &call) { call.json(200, meOf(call.state, *book, call.userId)); });

    server.route("PATCH", "/auth/me/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        // An absent member keeps its value, but a null language reads as "" and is refused.
        const std::string language = body.contains("language") ? textOf(body, "language") : account.language;
        if (std::find(languages.begin(), languages.end(), language) == languages.end())
            fieldError("language", "\"" + language + "\" is not a valid choice.");
        const std::string first = body.contains("first_name") ? trimmed(textOf(body, "first_name")) : account.firstName;
        const std::string last = body.contains("last_name") ? trimmed(textOf(body, "last_name")) : account.lastName;
        // Sending the unchanged names back is allowed, so a client may submit the whole form.
        if (account.verified && (first != account.firstName || last != account.lastName))
            fieldError("first_name", "Verified names can't be changed.");
        // Runs before the language and names are written; if it throws, those stay as they were.
        applyProfile(account, body);
        account.language = language;
        // The full name in the state is kept in step with the account, because meOf reads it from
        // there.
        if (first != account.firstName || last != account.lastName) {
            account.firstName = first;
            account.lastName = last;
            for (Json &user : call.state.users)
                if (user.value("id", 0LL) == call.userId)
                    user["full_name"] = trimmed(first + " " + last);
        }
        call.json(200, meOf(call.state, *book, call.userId));
    });
}

} // namespace

Book addAuthRoutes(StandinServer &server)
{
    const Book book = std::make_shared<AuthBook>();
    server.withState([&](State &state) {
        // Only accounts whose user exists in the state are taken over.
        for (const AccountRecord &account : demoAccounts())
            if (state.user(account.userId))
                book->accounts[account.userId] = account;
    });

    // Rotates the pair: the old refresh token is spent.
    server.route("POST", "/auth/refresh/", Access::open, [book](Call &call) {
        const Json body = call.jsonBody();
        const auto it = body.find("refresh");
        if (it == body.end() || !it->is_string() || it->get<std::string>().empty())
            throw HttpError{400, {{"refresh", {"This field is required."}}}};
        auto &tokens = call.state.refreshTokens;
        const auto known = tokens.find(it->get<std::string>());
        if (known == tokens.end())
            throw HttpError{401, {{"detail", "Token is invalid or expired"}, {"code", "token_not_valid"}}};
        // Copied before the erase, which makes the iterator invalid.
        const int userId = known->second;
        tokens.erase(known);
        const TokenPair pair = call.state.issueTokens(userId);
        // Logging out later ends the rotated pair.
        for (DeviceRecord &device : book->devices)
            if (device.refresh == it->get<std::string>()) {
                // The device keeps its identity and its sign-in and trust times; just the tokens
                // and the last activity move on.
                device.access = pair.access;
                device.refresh = pair.refresh;
                device.lastActive = WallClock::now();
            }
        call.json(200, {{"access", pair.access}, {"refresh", pair.refresh}});
    });

    addSignInRoutes(server, book);
    addAccountRoutes(server, book);
    return book;
}

} // namespace velmora::standin
