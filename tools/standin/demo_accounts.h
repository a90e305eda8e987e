#pragma once

// The sign-in side of the demo users (State::loadDemo): passwords, phones,
// second factors. The codes are fixed so that the demo can be walked through.
//
//   dilnoza  password only
//   tmercer  password, then the authenticator code
//   aiko.s   password, then the code "sent" to Telegram
//   jpark    password, then either of the two codes
//   lena_w, omar  password only
//   selin.a  password only; only with the start-up benchmark's data (bench_demo.h)

#include <optional>
#include <string>
#include <vector>

namespace velmora::standin {

inline constexpr const char *demoPassword = "demo1234";
// What the authenticator app of a demo account shows, at any time.
inline constexpr const char *demoTotpCode = "123456";
// What every code "sent" to Telegram reads (second factor and password reset).
inline constexpr const char *demoTelegramCode = "424242";

struct AccountRecord {
    int userId = 0;
    std::string password;
    std::string phone; // "+" and digits; empty when none is linked
    std::string firstName;
    std::string lastName;
    std::string language = "en";
    bool totp = false;     // an authenticator app is a second factor
    bool telegram = false; // a linked Telegram receives codes and is a second factor
    bool verified = false;
    bool premium = false;
    std::string bio;
    std::string birthday; // "yyyy-MM-dd"; empty when none
    std::string timezone; // empty when none
    std::optional<bool> hiring; // none until the user sets it
    long long usernameChangedAt = 0; // seconds since the epoch; 0 when never changed
};

std::vector<AccountRecord> demoAccounts();

} // namespace velmora::standin
