// The public profile: bio, birthday, timezone, open to work, the user name and the photo.
#include "standin/auth_book.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>

namespace velmora::standin {

namespace {

// Counted in code points, not bytes. The message in applyProfile spells out 600 as text, so a
// change here needs the same change there.
constexpr size_t bioLimit = 600;
// Thirty days in seconds, 2,592,000, the same unit as nowSeconds() and usernameChangedAt.
constexpr long long usernameCooldown = 30LL * 86400;

long long nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(WallClock::now().time_since_epoch()).count();
}

// Code points of UTF-8 text.
size_t codePoints(const std::string &text)
{
    // In UTF-8 each byte after the first in a character has the form 10xxxxxx, so counting only
    // the other bytes counts characters. "é" is the bytes C3 A9 and counts as 1.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool validDay(const std::string &text)
{
    // The pattern must match the whole text, so each group holds only digits and the std::stoi
    // calls below always get a number of at most four digits.
    static const std::regex shape(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, shape))
        return false;
    // The shape alone lets impossible dates through, so the calendar decides: "2023-02-29" and
    // "2024-13-01" match the pattern but fail ok(), while "2024-02-29" passes.
    const std::chrono::year_month_day day{std::chrono::year(std::stoi(m[1])), std::chrono::month(unsigned(std::stoi(m[2]))),
                                          std::chrono::day(unsigned(std::stoi(m[3])))};
    return day.ok() && int(day.year()) >= 1900;
}

// A zone id as the time-zone database spells them: "UTC" or "Area/City".
bool validZone(const std::string &zone)
{
    // One or two parts may follow the area, so "Europe/Berlin" and
    // "America/Argentina/Buenos_Aires" both pass. Only the spelling is tested; no zone list is
    // consulted.
    static const std::regex shape(R"(UTC|[A-Z][A-Za-z]+(/[A-Z][A-Za-z_\-]+){1,2})");
    return std::regex_match(zone, shape);
}

bool validUsername(const std::string &name)
{
    // One leading letter plus 2 to 29 further characters gives the 3 to 30 that the route's error
    // message promises: "a.b" passes, "ab" and "1ab" do not.
    static const std::regex shape(R"([a-z][a-z0-9_.]{2,29})");
    return std::regex_match(name, shape);
}

// Returns a pointer into state.users itself, so a write through it changes the stored user. An
// unknown id throws a 404 instead of returning null, which is why callers dereference the result
// directly.
Json *mutableUser(State &state, int userId)
{
    for (Json &user : state.users)
        if (user.value("id", 0LL) == userId)
            return &user;
    throw HttpError{404, {{"detail", "Not found."}}};
}

// Judges by the leading bytes alone: the PNG signature, the JPEG start FF D8 FF, or a RIFF
// container marked WEBP. Nothing is decoded, and the file name and declared content type play no
// part.
bool looksLikeImage(const std::string &data)
{
    const auto starts = [&](const std::string &magic, size_t at = 0) { return data.compare(at, magic.size(), magic) == 0; };
    return starts("\x89PNG\r\n\x1a\n") || starts("\xFF\xD8\xFF") || (starts("RIFF") && starts("WEBP", 8));
}

} // namespace

// Works in two passes: the first collects the errors of all fields, the second writes. A body with
// one bad field therefore leaves the account untouched. Keys missing from the body keep their
// stored value.
void applyProfile(AccountRecord &account, const Json &body)
{
    Json errors = Json::object();
    if (body.contains("bio")) {
        // The type test comes first because get<std::string>() throws on a value that is not a
        // string. The same order holds for the fields below.
        if (!body["bio"].is_string())
            errors["bio"] = {"Not a valid string."};
        else if (codePoints(body["bio"].get<std::string>()) > bioLimit)
            errors["bio"] = {"Ensure this field has no more than 600 characters."};
    }
    // Null is accepted here and clears the birthday. The other fields have no such exception, so
    // null is an error for them.
    if (body.contains("birthday") && !body["birthday"].is_null()
        && (!body["birthday"].is_string() || !validDay(body["birthday"].get<std::string>())))
        errors["birthday"] = {"Date has wrong format. Use one of these formats instead: YYYY-MM-DD."};
    if (body.contains("timezone") && (!body["timezone"].is_string() || !validZone(body["timezone"].get<std::string>())))
        errors["timezone"] = {"Unknown time zone."};
    if (body.contains("is_hiring") && !body["is_hiring"].is_boolean())
        errors["is_hiring"] = {"Must be a valid boolean."};
    if (!errors.empty())
        throw HttpError{400, errors};
    if (body.contains("bio"))
        account.bio = body["bio"].get<std::string>();
    // An empty string stands for "no birthday"; profileFieldsOf turns it back into null.
    if (body.contains("birthday"))
        account.birthday = body["birthday"].is_null() ? std::string() : body["birthday"].get<std::string>();
    if (body.contains("timezone"))
        account.timezone = body["timezone"].get<std::string>();
    if (body.contains("is_hiring"))
        account.hiring = body["is_hiring"].get<bool>();
}

Json profileFieldsOf(const AccountRecord &account)
{
    Json fields = {{"bio", account.bio},
                   {"birthday", account.birthday.empty() ? Json() : Json(account.birthday)},
                   {"timezone", account.timezone.empty() ? Json() : Json(account.timezone)},
                   {"username_change_at", Json()}};
    // Tests whether a value was ever set, not whether it is true: a stored false is still sent,
    // and the key is left out until the user has chosen.
    if (account.hiring)
        fields["is_hiring"] = *account.hiring;
    // isoTime takes an age in seconds, so a negative age gives a time in the future. For a name
    // changed 10 days ago the argument is minus 20 days, the moment the next change is allowed.
    // Outside the cooldown the field stays null.
    if (account.usernameChangedAt && nowSeconds() < account.usernameChangedAt + usernameCooldown)
        fields["username_change_at"] = isoTime(nowSeconds() - (account.usernameChangedAt + usernameCooldown));
    return fields;
}

void addProfileRoutes(StandinServer &server, const Book &book)
{
    // Password and name errors are gathered into one 400 first; the verified check and the
    // cooldown come after, so they are reported only to a caller who gave the right password and a
    // free, well-formed name.
    server.route("POST", "/auth/me/username/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        const std::string name = textOf(body, "username");
        const std::string password = textOf(body, "password");
        Json errors = Json::object();
        if (password.empty())
            errors["password"] = {"This field is required."};
        else if (password != account.password)
            errors["password"] = {"Wrong password."};
        if (name.empty())
            errors["username"] = {"This field is required."};
        else if (!validUsername(name))
            errors["username"] = {"Use 3 to 30 lower-case letters, digits, \".\" or \"_\", starting with a letter."};
        else if (std::any_of(call.state.users.begin(), call.state.users.end(), [&](const Json &user) {
                     // The caller's own entry is skipped, so sending the current name again is not
                     // reported as taken.
                     return user.value("id", 0LL) != call.userId && user.value("username", "") == name;
                 }))
            errors["username"] = {"This username is taken."};
        if (!errors.empty())
            throw HttpError{400, errors};
        if (account.verified)
            throw HttpError{403, {{"detail", "Verified accounts can't change their username."}}};
        // Zero means the name was never changed. The comparison is strict, so a change exactly 30
        // days later is allowed.
        if (account.usernameChangedAt && nowSeconds() < account.usernameChangedAt + usernameCooldown)
            throw HttpError{400, {{"detail", "You can change your username once every 30 days."}}};
        (*mutableUser(call.state, call.userId))["username"] = name;
        // Set only after the name was stored: if mutableUser throws, the cooldown does not start.
        account.usernameChangedAt = nowSeconds();
        call.json(200, {{"username", name}});
    });

    server.route("POST", "/auth/me/photo/", Access::signedIn, [book](Call &call) {
        const httplib::Request &req = call.request;
        if (!req.is_multipart_form_data() || !req.has_file("photo"))
            fieldError("photo", "No file was submitted.");
        if (!looksLikeImage(req.get_file_value("photo").content))
            fieldError("photo", "Upload a valid image. The file you uploaded was either not an image or a corrupted image.");
        // Shared by all users for the life of the process, so each upload gets a new path and a
        // replaced photo never reuses the old one. The first upload by user 7 could be
        // "/media/avatars/7-1.png"; the ending is .png for JPEG and WebP too.
        static long long serial = 0;
        const std::string photo = std::string("/media/avatars/") + std::to_string(call.userId) + "-" + std::to_string(++serial) + ".png";
        (*mutableUser(call.state, call.userId))["photo"] = photo;
        call.json(200, {{"photo", photo}});
    });

    // Removing a photo that is not there succeeds the same way, since the field is simply set to
    // null.
    server.route("DELETE", "/auth/me/photo/", Access::signedIn, [](Call &call) {
        (*mutableUser(call.state, call.userId))["photo"] = nullptr;
        call.noContent();
    });
}

} // namespace velmora::standin
