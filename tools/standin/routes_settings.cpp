// Account settings: password, phone, authenticator, plans and storage, on the auth routes' book.
#include "standin/auth_book.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>
#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>

namespace velmora::standin {

namespace {

// The phone route counts this wait in whole seconds from the last accepted request: one made 20
// seconds ago is answered with too_soon and resend_in 40.
constexpr int phoneResendSeconds = 60;
constexpr int recoveryCodeCount = 8;

// The generator is seeded once, on first use, and then serves both the authenticator secrets and
// the recovery codes. Each draw changes its state and it has no lock of its own, so draws must not
// overlap.
std::mt19937_64 &engine()
{
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}

// SHA-1 (FIPS 180-4), enough for the authenticator's HMAC.
std::array<uint8_t, 20> sha1(const std::string &message)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string m = message;
    // The length is taken before padding and in bits, because that is the number the last eight
    // bytes of the padded message must hold.
    const uint64_t bits = uint64_t(message.size()) * 8;
    m += char(0x80);
    // Zeros run up to 56 modulo 64, so the eight length bytes end exactly on a block. "abc"
    // becomes 3 + 1 + 52 + 8 = 64 bytes; a 56-byte message has no room left after its 0x80 byte
    // and grows to 128.
    while (m.size() % 64 != 56)
        m += char(0);
    for (int i = 7; i >= 0; --i)
        m += char((bits >> (i * 8)) & 0xff);
    const auto rol = [](uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (size_t chunk = 0; chunk < m.size(); chunk += 64) {
        uint32_t w[80];
        // Words are read with the highest byte first. The cast to uint8_t has to come before the
        // widening: where char is signed, a byte such as 0x80 would otherwise fill the upper bits
        // of the word with ones.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(uint8_t(m[chunk + i * 4])) << 24 | uint32_t(uint8_t(m[chunk + i * 4 + 1])) << 16
                | uint32_t(uint8_t(m[chunk + i * 4 + 2])) << 8 | uint32_t(uint8_t(m[chunk + i * 4 + 3]));
        for (int i = 16; i < 80; ++i)
            w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const uint32_t t = rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        }
        // The rounds worked on copies, and their result is added to the state the block started
        // from, which then feeds the next block. The unsigned sums wrap modulo 2^32, as the
        // algorithm requires.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<uint8_t, 20> out{};
    // Bytes leave with the highest first: byte 5 is h[1] shifted right by 24 - 8 = 16.
    for (int i = 0; i < 20; ++i)
        out[i] = uint8_t(h[i / 4] >> (24 - (i % 4) * 8));
    return out;
}

std::array<uint8_t, 20> hmacSha1(std::string key, const std::string &message)
{
    // HMAC works on a key of exactly one 64-byte block: a longer one is replaced by its hash, a
    // shorter one is filled with zeros. Secrets from newSecret decode to 20 bytes and so take the
    // second way.
    if (key.size() > 64) {
        const auto hashed = sha1(key);
        key.assign(hashed.begin(), hashed.end());
    }
    key.resize(64, char(0));
    std::string inner(64, char(0)), outer(64, char(0));
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5c);
    }
    // The inner hash goes into the outer one as its 20 raw bytes, not as hex text.
    const auto innerHash = sha1(inner + message);
    return sha1(outer + std::string(innerHash.begin(), innerHash.end()));
}

const char base32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Collects five bits per symbol and writes a byte whenever eight are there. "ME" gives 12 and 4,
// the bits 01100 00100: the first eight are the letter "a", and the two left over are dropped.
// Lower case is accepted.
std::string base32Decode(const std::string &text)
{
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const char *at = std::strchr(base32Alphabet, std::toupper((unsigned char)c));
        // Characters outside the alphabet, such as spaces or "=" padding, are skipped. The second
        // test is for a zero byte, for which strchr returns the end of the alphabet and not null.
        if (!at || !*at)
            continue;
        buffer = (buffer << 5) | uint32_t(at - base32Alphabet);
        bits += 5;
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

// 20 random bytes in base32: 32 letters and digits.
std::string newSecret()
{
    // Five bits per symbol make 160 bits, which base32Decode turns back into 20 bytes without a
    // rest. 32 divides the generator's 64-bit range evenly, so the remainder favours no symbol.
    std::string out;
    for (int i = 0; i < 32; ++i)
        out += base32Alphabet[engine()() % 32];
    return out;
}

// The six-digit code of a base32 secret for one 30-second step (RFC 6238 over RFC 4226).
std::string totpCode(const std::string &secret, long long step)
{
    // The step is hashed as eight bytes, highest first, so the loop fills the string from its end:
    // step 258 gives six zero bytes, then 1 and 2.
    std::string counter(8, char(0));
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const auto mac = hmacSha1(base32Decode(secret), counter);
    // The low four bits of the last byte choose where to read: 0x5a gives offset 10 and bytes 10
    // to 13. The largest offset, 15, reads up to byte 18, still inside the 20. Masking the first
    // byte with 0x7f keeps the number within 31 bits.
    const int offset = mac[19] & 0x0f;
    const uint32_t binary = (uint32_t(mac[offset] & 0x7f) << 24) | (uint32_t(mac[offset + 1]) << 16)
        | (uint32_t(mac[offset + 2]) << 8) | uint32_t(mac[offset + 3]);
    // The remainder loses its leading zeros as a number, so they are put back: 42 becomes
    // "000042". The comparison in codeOfSecret is between texts and depends on this.
    std::string code = std::to_string(binary % 1000000);
    return std::string(6 - code.size(), '0') + code;
}

bool codeOfSecret(const std::string &secret, const std::string &code)
{
    // Accepts the step before and the step after as well, to allow for clocks that differ and for
    // slow typing. At second 95 the step is 3, so codes of steps 2 to 4 pass, which cover seconds
    // 60 to 149.
    const long long step = std::chrono::duration_cast<std::chrono::seconds>(WallClock::now().time_since_epoch()).count() / 30;
    for (long long s = step - 1; s <= step + 1; ++s)
        if (totpCode(secret, s) == code)
            return true;
    return false;
}

std::vector<std::string> newRecoveryCodes()
{
    // The characters i, l, o, 0 and 1 are left out, as they are easily misread. The array also
    // holds its closing zero byte, hence the "- 1" on its size when drawing.
    static const char digits[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::vector<std::string> codes;
    for (int n = 0; n < recoveryCodeCount; ++n) {
        std::string code;
        // Four characters, a dash and four more. At nine characters a recovery code cannot be
        // taken for a six-digit authenticator code, which takeTotpCode tells apart by length.
        for (int i = 0; i < 9; ++i)
            code += i == 4 ? '-' : digits[engine()() % (sizeof digits - 1)];
        codes.push_back(code);
    }
    return codes;
}

std::string base64(const std::string &bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Whole groups of three bytes become four symbols; the branches below handle a rest of one or
    // two bytes with "=" padding. The single byte "A" (0x41) gives index 16 twice, so "QQ==". An
    // empty input gives an empty text.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += {table[v >> 18], table[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
    }
    return out;
}

// The QR code of a text as SVG: one path of dark modules inside a four-module quiet zone.
std::string qrSvg(const std::string &text)
{
    // Version 0 lets the library choose the smallest symbol that fits the text. A null result
    // means it could not encode it; otherwise the code belongs to this function until QRcode_free.
    QRcode *code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        throw HttpError{500, {{"detail", "Could not draw the QR code."}}};
    // The eight extra modules are the quiet zone, four on each side: a symbol 21 modules wide
    // gives a picture of 29, and its top left module is drawn at 4 4. Only the lowest bit of a
    // data byte says whether the module is dark.
    const int width = code->width, size = width + 8;
    std::string path;
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                path += "M" + std::to_string(x + 4) + " " + std::to_string(y + 4) + "h1v1h-1z";
    QRcode_free(code);
    const std::string s = std::to_string(size);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " "
        + s + "\" width=\"" + s + "\" height=\"" + s + "\" shape-rendering=\"crispEdges\"><rect width=\"" + s
        + "\" height=\"" + s + "\" fill=\"#ffffff\"/><path fill=\"#000000\" d=\"" + path + "\"/></svg>";
}

std::string percentEncoded(const std::string &s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable must be unsigned, both for isalnum and for the shift that picks the first
    // hex digit. Encoding goes byte by byte, so a space becomes %20 and a two-byte UTF-8 letter
    // becomes two escapes.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += char(c);
        else
            out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

// Callers go on with the change as soon as this returns, so they depend on fieldError leaving by
// an exception.
void checkPassword(const AccountRecord &account, const Json &body, const std::string &field = "password")
{
    const std::string password = textOf(body, field);
    if (password.empty())
        fieldError(field, "This field is required.");
    if (password != account.password)
        fieldError(field, "Wrong password.");
}

// Whether the caller's session has been signed in long enough; tokens made
// without a sign-in (tests) count as trusted.
bool callerTrusted(AuthBook &book, const Call &call)
{
    // trustedAt is the moment from which the session counts, so a time still ahead means that it
    // cannot yet serve as a proof.
    const DeviceRecord *device = book.deviceOfAccess(accessOf(call));
    return !device || device->trustedAt <= WallClock::now();
}

// The proofs the service takes for the phone linked now; none without one.
Json currentMethods(AuthBook &book, const Call &call, const AccountRecord &account)
{
    Json methods = Json::array();
    if (account.phone.empty())
        return methods;
    if (account.telegram)
        methods.push_back("telegram");
    if (account.totp)
        methods.push_back("totp");
    if (callerTrusted(book, call))
        methods.push_back("session");
    return methods;
}

// Checks "current_method" and "current_code" against the linked phone's proofs.
void checkProof(AuthBook &book, const Call &call, const AccountRecord &account, const Json &body)
{
    const Json methods = currentMethods(book, call, account);
    const std::string method = textOf(body, "current_method");
    if (method.empty())
        throw HttpError{400, {{"code", "current_proof_required"},
                              {"detail", "Confirm the change with the number linked now."},
                              {"current_methods", methods}}};
    // This must come before the code is looked at: "session" needs no code, so its place in the
    // list, which callerTrusted decides, is its whole check.
    if (std::find(methods.begin(), methods.end(), Json(method)) == methods.end())
        fieldError("current_method", "This method is not available.");
    const std::string code = trimmed(textOf(body, "current_code"));
    // takeTotpCode can use up a recovery code, so it stands last and runs only when "totp" is the
    // chosen method.
    const bool right = method == "session" || (method == "telegram" && code == demoTelegramCode)
        || (method == "totp" && takeTotpCode(book, account.userId, code));
    if (!right)
        throw HttpError{400, {{"code", "wrong_current_code"}, {"detail", "Wrong code. Check it and try again."}}};
}

bool wellFormedPhone(const std::string &phone)
{
    // A plus sign and 7 to 15 digits: "+1234567" passes, while inner spaces or dashes do not. The
    // length test comes first, so phone[0] is there to be read.
    if (phone.size() < 8 || phone.size() > 16 || phone[0] != '+')
        return false;
    return std::all_of(phone.begin() + 1, phone.end(), [](unsigned char c) { return std::isdigit(c); });
}

void addPasswordRoutes(StandinServer &server, const Book &book)
{
    server.route("POST", "/auth/password/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        if (textOf(body, "old_password") != account.password)
            fieldError("old_password", "Your current password is not right.");
        const std::string password = textOf(body, "password");
        Json errors = Json::object();
        checkNewPassword(errors, password, textOf(body, "password2"));
        // The stored password changes only after both the old and the new one have passed, so a
        // refused request leaves the account and the other sign-ins as they were.
        if (!errors.empty())
            throw HttpError{400, errors};
        account.password = password;
        // Every other sign-in of the user ends.
        const std::string access = accessOf(call);
        // The tokens are kept in the state, apart from the devices in the book, so both must go
        // together. The caller's own device is kept, and they stay signed in.
        std::erase_if(book->devices, [&](const DeviceRecord &device) {
            if (device.userId != call.userId || device.access == access)
                return false;
            call.state.accessTokens.erase(device.access);
            call.state.refreshTokens.erase(device.refresh);
            return true;
        });
        call.json(200, {{"detail", "Password changed."}});
    });
}

void addPhoneRoutes(StandinServer &server, const Book &book)
{
    server.route("POST", "/auth/phone/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        const AccountRecord &account = accountOf(*book, call.state, call.userId);
        checkPassword(account, body);
        const std::string phone = trimmed(textOf(body, "phone"));
        if (!wellFormedPhone(phone))
            fieldError("phone", "Enter a valid phone number.");
        const auto now = SteadyClock::now();
        if (const auto it = book->phoneRequests.find(call.userId); it != book->phoneRequests.end()) {
            const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - it->second.sentAt).count();
            if (waited < phoneResendSeconds)
                throw HttpError{400, {{"code", "too_soon"},
                                      {"detail", "Please wait before asking for another code."},
                                      {"resend_in", phoneResendSeconds - waited}}};
        }
        // A user has one pending request: a new one replaces the number and restarts the wait. The
        // linked number is untouched until the verify route succeeds.
        book->phoneRequests[call.userId] = PhoneRequest{phone, now};
        call.json(200, {{"masked_phone", maskedPhone(phone)},
                        {"resend_in", phoneResendSeconds},
                        {"bot_url", "https://t.me/velmora_bot?start=" + newToken("link")},
                        {"current_methods", currentMethods(*book, call, account)}});
    });

    server.route("POST", "/auth/phone/verify/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        const auto pending = book->phoneRequests.find(call.userId);
        if (pending == book->phoneRequests.end())
            throw HttpError{400, {{"code", "no_pending"}, {"detail", "Ask for a code first."}}};
        if (trimmed(textOf(body, "code")) != demoTelegramCode)
            throw HttpError{400, {{"code", "wrong_code"}, {"detail", "Wrong code. Check it and try again."}}};
        // Replacing a linked number also takes a proof for the old one; a first number does not.
        // The new number's code is checked before this, so a mistake there does not cost a
        // recovery code.
        if (!account.phone.empty())
            checkProof(*book, call, account, body);
        // The number is copied out before the erase, which ends the iterator's life. Erasing the
        // request also lifts the resend wait.
        account.phone = pending->second.phone;
        account.telegram = true;
        book->phoneRequests.erase(pending);
        call.json(200, {{"detail", "Phone linked."}});
    });

    server.route("DELETE", "/auth/phone/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        checkPassword(account, body);
        if (account.phone.empty())
            throw HttpError{400, {{"detail", "No phone number is linked."}}};
        if (account.telegram) {
            // Unlinking takes two calls: without "current_method" the answer lists the proofs and
            // nothing changes, and the second call brings the proof. Without Telegram the password
            // alone is enough.
            if (textOf(body, "current_method").empty()) {
                call.json(200, {{"current_methods", currentMethods(*book, call, account)},
                                {"resend_in", phoneResendSeconds}});
                return;
            }
            checkProof(*book, call, account, body);
        }
        account.phone.clear();
        account.telegram = false;
        call.noContent();
    });
}

void addTotpRoutes(StandinServer &server, const Book &book)
{
    server.route("POST", "/auth/2fa/totp/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        const AccountRecord &account = accountOf(*book, call.state, call.userId);
        checkPassword(account, body);
        if (account.totp)
            throw HttpError{400, {{"code", "already_enabled"}, {"detail", "The authenticator is already on."}}};
        const Json *user = call.state.user(call.userId);
        const std::string username = user ? user->value("username", "") : "";
        const std::string secret = newSecret();
        // The new secret waits here and replaces an earlier pending one. The authenticator stays
        // off until the enable route has seen a code made from it.
        book->totp[call.userId].pendingSecret = secret;
        // The algorithm, digits and period named here must agree with totpCode and codeOfSecret,
        // or the app would show codes that do not match.
        const std::string uri = "otpauth://totp/Velmora:" + percentEncoded(username) + "?secret=" + secret
            + "&issuer=Velmora&algorithm=SHA1&digits=6&period=30";
        call.json(200, {{"secret", secret}, {"uri", uri}, {"qr", "data:image/svg+xml;base64," + base64(qrSvg(uri))}});
    });

    server.route("POST", "/auth/2fa/totp/enable/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        // The lookup creates an empty record when there is none; its empty pendingSecret then
        // leads to the same no_pending answer.
        TotpRecord &record = book->totp[call.userId];
        if (account.totp || record.pendingSecret.empty())
            throw HttpError{400, {{"code", "no_pending"}, {"detail", "Start the set-up first."}}};
        if (!codeOfSecret(record.pendingSecret, trimmed(textOf(body, "code"))))
            throw HttpError{400, {{"code", "wrong_code"}, {"detail", "Wrong code. Check it and try again."}}};
        // The exchange also empties the pending secret, so it cannot be enabled a second time.
        // Fresh recovery codes replace any older ones.
        record.secret = std::exchange(record.pendingSecret, {});
        record.recoveryCodes = newRecoveryCodes();
        account.totp = true;
        call.json(200, {{"recovery_codes", record.recoveryCodes}});
    });

    server.route("POST", "/auth/2fa/totp/disable/", Access::signedIn, [book](Call &call) {
        const Json body = call.jsonBody();
        AccountRecord &account = accountOf(*book, call.state, call.userId);
        checkPassword(account, body);
        if (!account.totp)
            throw HttpError{400, {{"code", "not_enabled"}, {"detail", "The authenticator is not on."}}};
        // Checked last, because a recovery code that matches is spent here, and it should not be
        // lost to a wrong password.
        if (!takeTotpCode(*book, call.userId, trimmed(textOf(body, "code"))))
            throw HttpError{400, {{"code", "wrong_code"}, {"detail", "Wrong code. Check it and try again."}}};
        account.totp = false;
        // Dropping the record removes the secret, any pending one and the remaining recovery codes
        // together.
        book->totp.erase(call.userId);
        call.noContent();
    });
}

// Bytes of the demo chat images by port id: the chat has no image uploads of its own yet.
const std::map<long long, long long> demoChatImages = {{101, 2 * 98304 + 1536}};

// Adds the sizes of the port's chat messages to the demo amount. Port 101 starts at 2 * 98304 +
// 1536 = 198144 bytes, a port not in the map at 0; a message whose image_size is missing or not a
// number adds nothing.
long long chatImagesOf(const State &state, long long portId)
{
    long long bytes = demoChatImages.count(portId) ? demoChatImages.at(portId) : 0;
    for (const Json &message : state.messages)
        if (message.value("port", 0LL) == portId && message.contains("image_size") && message["image_size"].is_number())
            bytes += message["image_size"].get<long long>();
    return bytes;
}

// The storage of the user's ports, as "/ports/storage/" answers it.
Json storageOf(const State &state, int userId, const Json &limits)
{
    Json ports = Json::array();
    long long used = 0;
    for (const Json &port : state.ports) {
        // Every port the user is a team member of counts in full, whoever added the files, and
        // closed ports count too.
        if (!state.inTeam(port, userId))
            continue;
        const long long id = port.value("id", 0LL);
        long long documents = 0, documentsBytes = 0;
        for (const Json &document : state.documents)
            if (document.value("port", 0LL) == id) {
                ++documents;
                documentsBytes += document.value("size", 0LL);
            }
        const long long images = chatImagesOf(state, id);
        used += documentsBytes + images;
        ports.push_back({{"uid", port["uid"]}, {"name", port["name"]}, {"status", port["status"]},
                         {"total", documentsBytes + images}, {"documents", documents},
                         {"documents_bytes", documentsBytes}, {"images_bytes", images}});
    }
    return {{"used", used}, {"limit", limits.contains("storage_bytes") ? limits["storage_bytes"] : Json()}, {"ports", ports}};
}

void addPlanRoutes(StandinServer &server, const Book &book)
{
    server.route("GET", "/config/", Access::open, [](Call &call) {
        call.json(200, {{"plans", {{"free", planLimits(false)}, {"premium", planLimits(true)}}}});
    });

    server.route("GET", "/ports/storage/", Access::signedIn, [book](Call &call) {
        const AccountRecord &account = accountOf(*book, call.state, call.userId);
        call.json(200, storageOf(call.state, call.userId, planLimits(account.premium)));
    });

    // What the service counts of the user now, keyed like the limits; the parts the stand-in
    // does not keep (requests, invitations, showcase) are steady demo counts.
    server.route("GET", "/auth/me/usage/", Access::signedIn, [book](Call &call) {
        const AccountRecord &account = accountOf(*book, call.state, call.userId);
        long long active = 0;
        // The condition adds 1 or 0 per port. A port without a status counts as active, since only
        // "done" closes it.
        for (const Json &port : call.state.ports)
            active += call.state.inTeam(port, call.userId) && port.value("status", "") != "done";
        const Json storage = storageOf(call.state, call.userId, planLimits(account.premium));
        call.json(200, {{"storage_bytes", storage["used"]},
                        {"max_active_ports", active},
                        {"daily_ports", 0},
                        {"daily_requests", 2},
                        {"open_requests", 1},
                        {"daily_invites", 1},
                        {"portfolio_max_projects", 2},
                        {"portfolio_max_skills", 4}});
    });
}

} // namespace

// Both plans must carry the same keys: clients get the two side by side from "/config/", storageOf
// reads storage_bytes, and the usage route answers under some of the same names.
Json planLimits(bool premium)
{
    // The LL suffix makes the product 64 bits wide; the premium storage of 10 * gib is 10737418240
    // and would not fit in 32.
    constexpr long long gib = 1024LL * 1024 * 1024;
    if (premium)
        return {{"max_active_ports", 20}, {"daily_ports", 10}, {"port_max_members", 50}, {"storage_bytes", 10 * gib},
                {"daily_invites", 100}, {"daily_requests", 50}, {"open_requests", 20}, {"portfolio_max_projects", 30},
                {"portfolio_project_max_photos", 20}, {"portfolio_max_featured", 6}, {"portfolio_max_skills", 50},
                {"portfolio_analytics_days", 90}, {"portfolio_analytics_sources", true}};
    return {{"max_active_ports", 3}, {"daily_ports", 2}, {"port_max_members", 5}, {"storage_bytes", gib},
            {"daily_invites", 10}, {"daily_requests", 5}, {"open_requests", 3}, {"portfolio_max_projects", 6},
            {"portfolio_project_max_photos", 5}, {"portfolio_max_featured", 1}, {"portfolio_max_skills", 10},
            {"portfolio_analytics_days", 7}, {"portfolio_analytics_sources", false}};
}

bool takeTotpCode(AuthBook &book, int userId, const std::string &code)
{
    const auto it = book.totp.find(userId);
    // An account can have the authenticator on without a secret in the book; the fixed demo code
    // then stands in for it. Once a secret is set, the demo code no longer passes here.
    if (it == book.totp.end() || it->second.secret.empty())
        return code == demoTotpCode;
    TotpRecord &record = it->second;
    if (code.size() == 6 && codeOfSecret(record.secret, code))
        return true;
    const auto recovery = std::find(record.recoveryCodes.begin(), record.recoveryCodes.end(), code);
    if (code.empty() || recovery == record.recoveryCodes.end())
        return false;
    // A recovery code works once: a match is removed before the answer, so calling this twice with
    // the same one fails the second time.
    record.recoveryCodes.erase(recovery);
    return true;
}

// Each handler that needs the book keeps its own copy of the handle, so they all work on one
// AuthBook and see each other's changes.
void addSettingsRoutes(StandinServer &server, const Book &book)
{
    addPasswordRoutes(server, book);
    addPhoneRoutes(server, book);
    addTotpRoutes(server, book);
    addPlanRoutes(server, book);
}

} // namespace velmora::standin
