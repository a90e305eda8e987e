/*
 * Two checks for a new port: whether its creator has a phone, and what is wrong with the posted
 * body. The first reads the account book beside the shared state. The second works on the body
 * alone and keeps at most one message per field, so a bad name does not hide a bad deadline. Money
 * goes through centsOf, and dates are compared as text.
 */
#include "standin/port_checks.h"

#include "standin/auth_book.h"
#include "standin/ports_demo.h"

#include <set>

namespace velmora::standin {

namespace {

using Json = State::Json;

constexpr long long maxBudgetCents = 100'000'000; // 1 000 000.00
constexpr size_t maxRoles = 10;
constexpr size_t maxRoleLength = 50;
constexpr int maxDaysAhead = 366; // a day of slack for the time zones

bool isDateText(const std::string &text)
{
    // The length is tested first so that text[4] and text[7] exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

} // namespace

// Without an account book the check passes. An id missing from the book passes only if the state
// has no such user either.
bool phoneVerified(const std::shared_ptr<AuthBook> &accounts, const State &state, int userId)
{
    if (!accounts)
        return true;
    const auto it = accounts->accounts.find(userId);
    if (it == accounts->accounts.end())
        return state.user(userId) == nullptr;
    return !it->second.phone.empty();
}

Json newPortErrors(const Json &body)
{
    Json errors = Json::object();
    // The type is tested before the typed read, which cannot turn a number into text; such a name
    // becomes empty and gets the blank error.
    const std::string name = body.value("name", Json("")).is_string() ? body.value("name", "") : "";
    if (name.find_first_not_of(" \t\n") == std::string::npos)
        errors["name"] = {"This field may not be blank."};
    if (body.contains("budget") && !body["budget"].is_null()) {
        // "1000000.00" gives exactly maxBudgetCents and passes; "1000000.01" is one cent over.
        const auto cents = centsOf(body["budget"]);
        if (!cents || *cents < 0)
            errors["budget"] = {"A valid number is required."};
        else if (*cents > maxBudgetCents)
            errors["budget"] = {"Ensure this value is less than or equal to 1000000."};
    }
    if (body.contains("deadline") && !body["deadline"].is_null()) {
        const std::string day = body["deadline"].is_string() ? body["deadline"].get<std::string>() : "";
        // The shape must hold before the comparisons below: fixed-width year-month-day texts sort
        // in date order.
        if (!isDateText(day))
            errors["deadline"] = {"Date has wrong format. Use one of these formats instead: YYYY-MM-DD."};
        else if (day < isoDateIn(-1))
            errors["deadline"] = {"The due date cannot be in the past."};
        else if (day > isoDateIn(maxDaysAhead))
            errors["deadline"] = {"The due date can be at most a year ahead."};
    }
    if (body.contains("roles")) {
        std::set<std::string> seen;
        const Json &roles = body["roles"];
        if (!roles.is_array())
            errors["roles"] = {"Expected a list of items."};
        else if (roles.size() > maxRoles)
            errors["roles"] = {"Ensure this field has no more than 10 elements."};
        else
            for (const Json &role : roles) {
                if (!role.is_string() || role.get<std::string>().empty()) {
                    errors["roles"] = {"Roles may not be blank."};
                    break;
                }
                if (role.get<std::string>().size() > maxRoleLength) {
                    errors["roles"] = {"Ensure each role has no more than 50 characters."};
                    break;
                }
                // insert reports false for a text already seen; the match is exact, so "Designer"
                // and "designer" are two roles.
                if (!seen.insert(role.get<std::string>()).second) {
                    errors["roles"] = {"Each role can be listed once."};
                    break;
                }
            }
    }
    return errors;
}

} // namespace velmora::standin
