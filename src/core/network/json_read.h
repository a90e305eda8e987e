#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// Which library does which job with JSON:
// - Reading: every answer, live event, stored record and the release manifest
//   goes through JsonRead::parse, which parses with simdjson (several times
//   faster than a browser engine, and it validates UTF-8 as it goes) and hands
//   the readers the value below, built from simdjson's document without
//   recursion. The few texts simdjson leaves aside (numbers beyond 64 bits,
//   keys given twice) are parsed by nlohmann, which reads them as it always has.
// - Writing: request bodies and our own records are built and written with
//   nlohmann, whose ordered object keeps the key order we write.
// Decoded values keep the service's key order and keep integers apart from fractions.
using Json = nlohmann::ordered_json;

// A value of another kind than the reader expects. Deliberately not an
// ApiException: screens catch only those, so a malformed answer travels up.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readers over a decoded JSON object. Absent and null values give the default;
// a value of another kind is a JsonTypeError, never converted.
namespace JsonRead {

// One limit for every answer and stored record: deeper nesting is a malformed
// text, so no reader, copy or error body ever walks further than this.
inline constexpr int maxDepth = 256;
// Answers read as JSON are refused beyond this size while they arrive; the
// largest page of the service is a small fraction of it.
inline constexpr qint64 maxBodyBytes = 8 * 1024 * 1024;

// The value of a JSON text; none when it is not JSON: malformed, not valid
// UTF-8, or nested deeper than maxDepth.
std::optional<Json> parse(std::string_view text);
// The same with nlohmann alone: slower, and what parse() must agree with.
std::optional<Json> parseSlowly(std::string_view text);

QString string(const Json &object, std::string_view key);
std::optional<QString> stringOrNull(const Json &object, std::string_view key);
// Fractions are truncated towards zero.
qint64 integer(const Json &object, std::string_view key);
std::optional<qint64> integerOrNull(const Json &object, std::string_view key);
bool flag(const Json &object, std::string_view key);
// Never fails: anything that is not a date text gives none.
std::optional<QDateTime> date(const Json &object, std::string_view key);
// The value itself, whatever its kind; null when absent or null.
const Json *value(const Json &object, std::string_view key);
// The nested object itself, owned by `object`.
const Json *object(const Json &object, std::string_view key);
// The elements of a list of objects, owned by `object`; one element of another kind fails the whole list.
std::vector<const Json *> objects(const Json &object, std::string_view key);

// An ISO 8601 date or date-time read leniently; with a zone the instant in UTC,
// without one local time, a date alone local midnight.
std::optional<QDateTime> parseDate(std::string_view text);

// The value itself when it has the kind the caller expects.
const Json &asObject(const Json &value);
const Json &asList(const Json &value);

} // namespace JsonRead

// One page of a paged list answer.
template <typename T> struct Page {
    std::vector<T> items;
    bool hasMore = false;

    // `read` turns one item object into a T; whatever it throws passes through.
    template <typename Reader> static Page fromJson(const Json &answer, Reader &&read)
    {
        Page page;
        JsonRead::integer(answer, "count"); // only checked: a count of another kind is a malformed page
        const auto results = JsonRead::objects(answer, "results");
        page.items.reserve(results.size());
        for (const Json *item : results)
            page.items.push_back(read(*item));
        const auto next = answer.find("next");
        page.hasMore = next != answer.end() && !next->is_null();
        return page;
    }
};

} // namespace velmora
