// Everything that calls libphonenumber. It lives in a module of its own because loading
// libphonenumber runs the static initialisers of protobuf and abseil, which start-up should not pay.

#include "modules/phone/phone_module_abi.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>
#include <phonenumbers/region_code.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace pn = i18n::phonenumbers;

// The library's shared instance; callers must not delete it.
pn::PhoneNumberUtil &util()
{
    return *pn::PhoneNumberUtil::GetInstance();
}

// Copies all of the text or none of it. The terminator needs a place too, so a capacity of 3 takes
// 2 characters and refuses 3.
bool copyTo(const std::string &text, char *out, size_t capacity)
{
    if (text.size() >= capacity)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Returns 1 on success and 0 on failure; the caller's struct is written just before success, so a
// failure leaves it as it was.
int parse(const char *input, const char *region, VelmoraParsedPhone *out)
{
    if (!input || !out)
        return 0;
    try {
        pn::PhoneNumber number;
        // Without a region, the number has to carry its own calling code after a plus sign to be
        // parsed.
        const std::string regionCode = region ? region : pn::RegionCode::GetUnknown();
        if (util().Parse(input, regionCode, &number) != pn::PhoneNumberUtil::NO_PARSING_ERROR)
            return 0;
        std::string national, country;
        // Kept as text because leading zeros can be part of a national number, as in Italy.
        util().GetNationalSignificantNumber(number, &national);
        util().GetRegionCodeForNumber(number, &country);
        if (country == pn::RegionCode::GetUnknown()) // not a valid number yet: its calling code's main country
            util().GetRegionCodeForCountryCode(number.country_code(), &country);
        VelmoraParsedPhone result{};
        result.callingCode = number.country_code();
        if (!copyTo(country, result.region, sizeof result.region)
            || !copyTo(national, result.national, sizeof result.national))
            return 0;
        *out = result;
        return 1;
    } catch (...) { // nothing may cross the C boundary
        return 0;
    }
}

// Returns the full formatted length even when the output is cut. For 12 characters and a capacity
// of 8, it writes 7 and a terminator and returns 12, so a result of capacity or more means
// truncation.
size_t formatAsTyped(const char *typed, char *out, size_t capacity)
{
    std::string formatted;
    try {
        const std::unique_ptr<pn::AsYouTypeFormatter> formatter(util().GetAsYouTypeFormatter(pn::RegionCode::GetUnknown()));
        // Each call replaces the string with the whole text formatted so far, so the last one
        // leaves the final result. A null input skips the loop and yields an empty string.
        for (const char *c = typed; c && *c; ++c)
            formatter->InputDigit(*c, &formatted);
    } catch (...) {
        formatted.clear();
    }
    if (out && capacity > 0) {
        const size_t n = std::min(formatted.size(), capacity - 1);
        std::memcpy(out, formatted.data(), n);
        out[n] = '\0';
    }
    return formatted.size();
}

// Filled by position, so the order must follow the struct's fields. It has static storage, so the
// pointer handed out stays valid while the module is loaded.
constexpr VelmoraPhoneApi table{&parse, &formatAsTyped};

} // namespace

// C linkage keeps the symbol name unmangled for lookup by name, and default visibility exports it
// even in a build that hides symbols. A version mismatch returns null, which the caller must check
// before using the table.
extern "C" __attribute__((visibility("default"))) const VelmoraPhoneApi *velmora_phone_api(uint32_t abiVersion)
{
    return abiVersion == VELMORA_PHONE_ABI_VERSION ? &table : nullptr;
}
