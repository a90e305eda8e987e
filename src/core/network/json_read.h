#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// Which library does which job with JSON:
// - Reading: every answer, live event, stored record and the release manifest
//   is parsed with simdjson (several times faster than a browser engine, and it
//   validates UTF-8 as it goes). Readers moved to JsonValue walk simdjson's
//   document in place; JsonRead::parse builds the Json value below from it, for
//   the readers that still take Json. The few texts simdjson leaves aside
//   (numbers beyond 64 bits, keys given twice) are parsed by nlohmann, which
//   reads them as it always has.
// - Writing: request bodies and our own records are built and written with
//   nlohmann, whose ordered object keeps the key order we write.
// Decoded values keep the service's key order and keep integers apart from fractions.
using Json = nlohmann::ordered_json;

// The record readers moved to it are templates over the decoded type, built for
// Json and JsonValue alike; their default, Json, lets a braced Json through.
// A decoded value read in place from simdjson's document. Copies share the
// document, so a record that keeps a value (or a value nested in it) keeps the
// whole document alive; nothing points into a freed buffer. Immutable.
class JsonValue {
public:
    // Null.
    JsonValue();
    // The same value as `value`, read back from its text; throws JsonTypeError
    // when it is nested deeper than JsonRead::maxDepth. Named, so that a braced
    // Json never converts to both types.
    static JsonValue from(const Json &value);
    // The value of a JSON text, by the rules of JsonRead::parse; none when it is not JSON.
    static std::optional<JsonValue> parse(std::string_view text);

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isString() const;
    bool isList() const;
    bool isObject() const;
    // The kind as Json names it: "null", "boolean", "number", "string", "array", "object".
    const char *typeName() const;
    // The elements of a list, in order; empty for any other kind.
    std::vector<JsonValue> elements() const;
    // The same value as Json, for code that takes Json.
    Json toJson() const;

    struct Access; // the reading side, in the implementation
    struct Document;

private:
    explicit JsonValue(std::shared_ptr<const Document> document) : m_document(std::move(document)) {}

    std::shared_ptr<const Document> m_document;
    // simdjson's element, kept opaque so this header does not pull simdjson in.
    alignas(void *) std::byte m_element[2 * sizeof(void *)];
};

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
// As stringOrNull, the UTF-8 in place (valid while `object` lives): for comparing without a copy.
std::optional<std::string_view> textOrNull(const Json &object, std::string_view key);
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

// The same readers over a JsonValue, by the same rules and with the same errors.
QString string(const JsonValue &object, std::string_view key);
std::optional<QString> stringOrNull(const JsonValue &object, std::string_view key);
std::optional<std::string_view> textOrNull(const JsonValue &object, std::string_view key);
qint64 integer(const JsonValue &object, std::string_view key);
std::optional<qint64> integerOrNull(const JsonValue &object, std::string_view key);
bool flag(const JsonValue &object, std::string_view key);
std::optional<QDateTime> date(const JsonValue &object, std::string_view key);
std::optional<JsonValue> value(const JsonValue &object, std::string_view key);
std::optional<JsonValue> object(const JsonValue &object, std::string_view key);
// Iterated as pointers, as the Json reader's list is, so one loop serves both.
class JsonObjects {
public:
    struct iterator {
        const JsonValue *at;
        const JsonValue *operator*() const { return at; }
        iterator &operator++()
        {
            ++at;
            return *this;
        }
        bool operator==(const iterator &) const = default;
    };
    explicit JsonObjects(std::vector<JsonValue> items) : m_items(std::move(items)) {}
    iterator begin() const { return {m_items.data()}; }
    iterator end() const { return {m_items.data() + m_items.size()}; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

private:
    std::vector<JsonValue> m_items;
};
JsonObjects objects(const JsonValue &object, std::string_view key);
const JsonValue &asObject(const JsonValue &value);
const JsonValue &asList(const JsonValue &value);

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

    // `answer` is a Json or a JsonValue; `read` turns one item object of the same
    // type into a T; whatever it throws passes through.
    template <typename Answer, typename Reader> static Page fromJson(const Answer &answer, Reader &&read)
    {
        Page page;
        JsonRead::integer(answer, "count"); // only checked: a count of another kind is a malformed page
        const auto results = JsonRead::objects(answer, "results");
        page.items.reserve(results.size());
        for (const auto *item : results)
            page.items.push_back(read(*item));
        page.hasMore = bool(JsonRead::value(answer, "next"));
        return page;
    }
};

} // namespace velmora
