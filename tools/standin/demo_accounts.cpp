/*
 * Builds the sign-in records of the demo users as a fresh list on each call. The helper sets what
 * the accounts share, including the one password, and demoAccounts then switches on second factors
 * and profile fields one by one.
 */
#include "standin/demo_accounts.h"

#include "standin/bench_demo.h"

namespace velmora::standin {

namespace {

// Fields not passed here keep the defaults of AccountRecord: no second factor, not verified, no
// birthday and hiring unset.
AccountRecord account(int userId, std::string phone, std::string firstName, std::string lastName, std::string language)
{
    AccountRecord record;
    record.userId = userId;
    record.password = demoPassword;
    record.phone = std::move(phone);
    record.firstName = std::move(firstName);
    record.lastName = std::move(lastName);
    record.language = std::move(language);
    return record;
}

} // namespace

std::vector<AccountRecord> demoAccounts()
{
    AccountRecord dilnoza = account(1, "+998901234567", "Dilnoza", "Karimova", "en");
    dilnoza.verified = true;
    dilnoza.premium = true;
    dilnoza.bio = "Product designer. Ten years of interfaces for banks and shops.";
    dilnoza.birthday = "1994-03-18";
    dilnoza.timezone = "Asia/Tashkent";
    AccountRecord tom = account(2, "+15550100123", "Tom", "Mercer", "en");
    tom.totp = true;
    tom.verified = true;
    AccountRecord aiko = account(3, "+819012345678", "Aiko", "Sato", "en");
    aiko.telegram = true;
    aiko.timezone = "Asia/Tokyo";
    // An explicit no, which differs from the unset value the other accounts keep.
    aiko.hiring = false;
    AccountRecord jpark = account(6, "", "", "", "ko");
    jpark.telegram = true;
    jpark.totp = true;
    // Taken only when the benchmark's data is loaded: accounts of users not there are left out.
    AccountRecord selin = account(benchUserId, "", "Selin", "Aydin", "en");
    selin.verified = true;
    // Lena and Omar need no changes after account(), so they sign in with the password only.
    return {dilnoza, tom, aiko, account(4, "", "Lena", "Weber", "de"), account(5, "", "Omar", "Haddad", "ar"), jpark, selin};
}

} // namespace velmora::standin
