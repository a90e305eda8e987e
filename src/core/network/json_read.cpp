/*
 * Reads typed fields out of JSON objects, once for Json trees and once for JsonValue documents.
 * Field readers go through member(), which treats an absent key and a null value alike, and then
 * check the kind before taking the value. A wrong kind throws JsonTypeError, except in date(),
 * which answers with no date. Date texts run through DateScanner into DateParts, and build() makes
 * a QDateTime of them. parseSlowly is the nlohmann way in, guarded by a depth scan that must come
 * before the parse.
 */
#include "core/network/json_read.h"
#include "core/network/json_value_access.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace velmora::JsonRead {

namespace {

namespace dom = simdjson::dom;
using JsonRead::kindName; // the names of simdjson's kinds, beside Json's below

const char *kindName(const Json &value)
{
    return value.type_name();
}

// Takes the kind's name as text, so both the Json and the JsonValue readers can use it. A text
// under "id" read as a number gives: "id": expected a number, got string.
[[noreturn]] void wrongKindNamed(std::string_view key, const char *expected, const char *got)
{
    throw JsonTypeError("\"" + std::string(key) + "\": expected " + expected + ", got " + got);
}

[[noreturn]] void wrongKind(std::string_view key, const char *expected, const Json &value)
{
    wrongKindNamed(key, expected, kindName(value));
}

// Told apart from a wrong member: here the value searched is itself no object, so the key could
// not even be looked up.
[[noreturn]] void notAnObject(std::string_view key, const char *got)
{
    throw JsonTypeError("expected an object to read \"" + std::string(key) + "\" from, got " + got);
}

// The member's value, or null when it is absent or null. Objects are small and
// kept in document order, so a straight scan is the quickest lookup.
const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        notAnObject(key, kindName(object));
    const auto &members = object.get_ref<const Json::object_t &>();
    for (const auto &entry : members) {
        if (entry.first == key)
            return entry.second.is_null() ? nullptr : &entry.second;
    }
    return nullptr;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN gives 0 and values out of range stop at
// the nearest limit.
qint64 truncatedDouble(double value)
{
    const double d = std::trunc(value);
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, one more than the largest qint64, hence >= here. Converting a double
    // outside the range is undefined in C++, so both bounds are tested before the cast.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The value must be a number, which integerOrNull checks first. Whole numbers skip the double,
// which would lose digits above 2^53.
qint64 truncated(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // An unsigned value too big for qint64 stops at the maximum: 18446744073709551615 reads as
        // 9223372036854775807.
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    default:
        return truncatedDouble(value.get<double>());
    }
}

// The member of a JsonValue object, or none when it is absent or null. Objects
// are small and kept in document order, so a straight scan is the quickest lookup.
std::optional<dom::element> member(const JsonValue &object, std::string_view key)
{
    const dom::element element = JsonValue::Access::element(object);
    if (element.type() != dom::element_type::OBJECT)
        notAnObject(key, kindName(element));
    const dom::object members = element.get_object().value_unsafe(); // a copy: the result is a temporary
    for (const dom::key_value_pair entry : members) {
        // Length and first letter tell most keys apart before a full compare.
        if (entry.key.size() == key.size() && (key.empty() || (entry.key[0] == key[0] && entry.key == key))) {
            if (entry.value.type() == dom::element_type::NULL_VALUE)
                return std::nullopt;
            return entry.value;
        }
    }
    return std::nullopt;
}

// Follows the same rules as the Json overload. value_unsafe() skips simdjson's error check, so the
// caller must have tested the value with isNumber().
qint64 truncated(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    case dom::element_type::UINT64: {
        const std::uint64_t u = value.get_uint64().value_unsafe();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    default:
        return truncatedDouble(value.get_double().value_unsafe());
    }
}

bool isNumber(dom::element value)
{
    const auto type = value.type();
    return type == dom::element_type::INT64 || type == dom::element_type::UINT64 || type == dom::element_type::DOUBLE;
}

// --- Date texts -----------------------------------------------------------

struct DateParts {
    // The defaults stand for whatever the text leaves out: a bare date means midnight, and without
    // a zone it is local time.
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool zoned = false;
    int offsetMinutes = 0; // east of UTC
};

// Reads a date text by trying one reading after another; a reading counts only if it reaches the
// end of the text. The helpers take a position and report whether their piece is there, so a
// failed try can start again from an earlier position.
class DateScanner {
public:
    explicit DateScanner(std::string_view s) : m_s(s) {}

    std::optional<DateParts> scan()
    {
        // The year takes four to six digits; a longer year leaves fewer for month and day, so try longest first.
        size_t pos = 0;
        int sign = 1;
        if (pos < m_s.size() && (m_s[pos] == '+' || m_s[pos] == '-')) {
            sign = m_s[pos] == '-' ? -1 : 1;
            ++pos;
        }
        size_t run = 0;
        while (pos + run < m_s.size() && isDigit(m_s[pos + run]))
            ++run;
        // Take "20240506": six digits leave only "06" for month and day, five leave "506", and
        // four give 2024, 05, 06. With fewer than four leading digits the loop does not run and
        // there is no date.
        for (size_t len = std::min<size_t>(run, 6); len >= 4; --len) {
            // Fresh parts for each length, so a failed try leaves nothing behind.
            DateParts parts;
            parts.year = sign * number(pos, len);
            size_t at = pos + len;
            if (monthDay(at, parts) && timeAndZone(at, parts))
                return parts;
        }
        return std::nullopt;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool digits(size_t at, size_t count) const
    {
        // The length is tested before any character is read; number() has no such test and relies
        // on it.
        if (at + count > m_s.size())
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!isDigit(m_s[at + i]))
                return false;
        return true;
    }

    // The positions must already be known to hold digits. Callers pass at most six of them, so the
    // int cannot overflow.
    int number(size_t at, size_t count) const
    {
        int n = 0;
        for (size_t i = 0; i < count; ++i)
            n = n * 10 + (m_s[at + i] - '0');
        return n;
    }

    bool is(size_t at, char c) const { return at < m_s.size() && m_s[at] == c; }
    bool atEnd(size_t at) const { return at == m_s.size(); }

    // "-"? dd: an optional separator, then exactly two digits.
    bool pair(size_t &at, char separator, int &out) const
    {
        // Works on a copy of the position: `at` and `out` change only when the whole piece
        // matches, so the caller can go on from where it was.
        size_t p = at;
        if (is(p, separator))
            ++p;
        if (!digits(p, 2))
            return false;
        out = number(p, 2);
        at = p + 2;
        return true;
    }

    bool monthDay(size_t &at, DateParts &parts) const
    {
        return pair(at, '-', parts.month) && pair(at, '-', parts.day);
    }

    // What may follow the date: nothing, or a time with an optional zone.
    bool timeAndZone(size_t at, DateParts &parts) const
    {
        if (atEnd(at))
            return true;
        if (!(is(at, 'T') || is(at, ' ')) || !digits(at + 1, 2))
            return false;
        parts.hour = number(at + 1, 2);
        const size_t afterHours = at + 3;

        size_t afterMinutes = afterHours;
        // Each field is optional, but the rest of the text must then read as a zone or be at its
        // end. In "T10:30+02:00" no seconds follow the minutes, so the zone is read right after
        // them. When a longer reading fails, its field goes back to 0 before a shorter one is
        // tried.
        if (pair(afterMinutes, ':', parts.minute)) {
            size_t afterSeconds = afterMinutes;
            if (pair(afterSeconds, ':', parts.second)) {
                // The separator needs at least one digit after it; "10:30:15." is refused, since
                // zone() does not accept the dot.
                if ((is(afterSeconds, '.') || is(afterSeconds, ',')) && digits(afterSeconds + 1, 1)) {
                    size_t end = afterSeconds + 1;
                    while (end < m_s.size() && isDigit(m_s[end]))
                        ++end;
                    parts.msec = fraction(afterSeconds + 1, end);
                    if (zone(end, parts))
                        return true;
                    parts.msec = 0;
                }
                if (zone(afterSeconds, parts))
                    return true;
            }
            parts.second = 0;
            if (zone(afterMinutes, parts))
                return true;
        }
        parts.minute = 0;
        return zone(afterHours, parts);
    }

    // Keeps the first three digits and fills up with zeros: "5" gives 500 and "123456" gives 123,
    // cut and not rounded.
    int fraction(size_t from, size_t to) const
    {
        int ms = 0;
        for (size_t i = 0; i < 3; ++i)
            ms = ms * 10 + (from + i < to ? m_s[from + i] - '0' : 0);
        return ms;
    }

    // Optional zone, then the end of the text.
    bool zone(size_t at, DateParts &parts) const
    {
        // Cleared on entry because timeAndZone may call this several times on the same parts.
        parts.zoned = false;
        parts.offsetMinutes = 0;
        if (atEnd(at))
            return true;
        // One space may stand before the zone, as in "10:30 +02:00".
        size_t p = at;
        if (is(p, ' '))
            ++p;
        if (is(p, 'Z') || is(p, 'z')) {
            parts.zoned = true;
            return atEnd(p + 1);
        }
        if (!(is(p, '+') || is(p, '-')) || !digits(p + 1, 2))
            return false;
        const int sign = m_s[p] == '-' ? -1 : 1;
        const int hours = number(p + 1, 2);
        size_t q = p + 3;
        int minutes = 0;
        // The minutes of the offset may be missing, or come with or without the colon: "+02",
        // "+0530" and "+05:30" are all read.
        if (!atEnd(q) && !pair(q, ':', minutes))
            return false;
        if (!atEnd(q))
            return false;
        parts.zoned = true;
        // The sign covers the minutes too: "-03:30" gives -(3 * 60 + 30) = -210.
        parts.offsetMinutes = sign * (hours * 60 + minutes);
        return true;
    }

    // Only a view: the text must outlive the scanner.
    std::string_view m_s;
};

// Out-of-range fields carry over (month 13 is January of the next year), as calendar arithmetic does.
QDateTime build(const DateParts &p)
{
    int year = p.year;
    if (year <= 0)
        --year; // the calendar has no year 0: ISO year 0 is 1 BC
    // Day 31 passes here in every month; QDate::isValid() below sends a day the month lacks to the
    // carrying path.
    const bool inRange = p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 28 + 3 && p.hour < 24
        && p.minute < 60 && p.second < 60;
    if (inRange) {
        const QDate date(year, p.month, p.day);
        const QTime time(p.hour, p.minute, p.second, p.msec);
        if (date.isValid() && time.isValid()) {
            if (!p.zoned)
                return QDateTime(date, time, Qt::LocalTime);
            // The offset is east of UTC, so it is taken away: 10:00 at +02:00 (120 minutes)
            // becomes 08:00 UTC.
            return QDateTime(date, time, Qt::UTC).addSecs(-qint64(p.offsetMinutes) * 60);
        }
    }
    const QDate first(year, 1, 1);
    // Counting from 1 January lets fields run over: 2023-02-30 goes to 1 February, then 29 days on
    // to 2 March. A month or day of 0 steps back by one in the same way.
    const QDate date = first.addMonths(p.month - 1).addDays(p.day - 1);
    // Computed in 64 bits and added to midnight, so hour 24 in UTC, 86400000 ms, lands on the next
    // day.
    const qint64 ms = ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
    if (!p.zoned)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime).addMSecs(ms);
    return QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(ms - qint64(p.offsetMinutes) * 60000);
}

// Whether no list or object of the text lies deeper than the limit; a linear
// scan, so a hostile text cannot make the parser recurse.
bool nestedWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text. Brackets inside texts are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and "[[[" fails at its third bracket.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            // Pairs are not matched here; unbalanced brackets are for the parser to refuse.
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parseSlowly(std::string_view text)
{
    // Must come before the parse, which is what the depth limit protects.
    if (!nestedWithin(text, maxDepth))
        return std::nullopt;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // turned into nullopt below.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Absent, null and "" all give an empty string; stringOrNull tells the first two from the last.
QString string(const Json &object, std::string_view key)
{
    return stringOrNull(object, key).value_or(QString());
}

std::optional<QString> stringOrNull(const Json &object, std::string_view key)
{
    const auto text = textOrNull(object, key);
    if (!text)
        return std::nullopt;
    // The length is passed along, so a zero character inside the text does not cut it short.
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

// The view points into the string held by `object` and lasts only as long as that string is
// neither changed nor destroyed.
std::optional<std::string_view> textOrNull(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a text", *value);
    return value->get_ref<const std::string &>();
}

// An absent number and a real 0 look the same here; integerOrNull keeps them apart.
qint64 integer(const Json &object, std::string_view key)
{
    return integerOrNull(object, key).value_or(0);
}

std::optional<qint64> integerOrNull(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongKind(key, "a number", *value);
    return truncated(*value);
}

// Absent and null read as false, but a number or a text throws: 1 is not taken for true.
bool flag(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        wrongKind(key, "a boolean", *value);
    return value->get<bool>();
}

std::optional<QDateTime> date(const Json &object, std::string_view key)
{
    // Tested first because member() would throw for a non-object, while a date is to be merely
    // missing.
    if (!object.is_object())
        return std::nullopt;
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return parseDate(value->get_ref<const std::string &>());
}

const Json *value(const Json &object, std::string_view key)
{
    return member(object, key);
}

// Null when absent or null; otherwise a pointer into the tree passed in, which must outlive it.
const Json *object(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (value && !value->is_object())
        wrongKind(key, "an object", *value);
    return value;
}

// The pointers go into the list inside `object`, so they hold only while that tree stays
// unchanged. An absent list gives an empty result.
std::vector<const Json *> objects(const Json &object, std::string_view key)
{
    std::vector<const Json *> result;
    const Json *value = member(object, key);
    if (!value)
        return result;
    if (!value->is_array())
        wrongKind(key, "a list of objects", *value);
    result.reserve(value->size());
    for (const Json &element : *value) {
        // One element of another kind, null included, fails the whole read; no shortened list is
        // returned.
        if (!element.is_object())
            wrongKind(key, "a list of objects", element);
        result.push_back(&element);
    }
    return result;
}

QString string(const JsonValue &object, std::string_view key)
{
    return stringOrNull(object, key).value_or(QString());
}

std::optional<QString> stringOrNull(const JsonValue &object, std::string_view key)
{
    const auto text = textOrNull(object, key);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

// The view points at text stored in the parsed document, so the document must stay alive while it
// is used.
std::optional<std::string_view> textOrNull(const JsonValue &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->type() != dom::element_type::STRING)
        wrongKindNamed(key, "a text", kindName(*value));
    return value->get_string().value_unsafe();
}

qint64 integer(const JsonValue &object, std::string_view key)
{
    return integerOrNull(object, key).value_or(0);
}

std::optional<qint64> integerOrNull(const JsonValue &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return std::nullopt;
    // This check must stay ahead of truncated(), which takes the number without looking for an
    // error.
    if (!isNumber(*value))
        wrongKindNamed(key, "a number", kindName(*value));
    return truncated(*value);
}

bool flag(const JsonValue &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return false;
    if (value->type() != dom::element_type::BOOL)
        wrongKindNamed(key, "a boolean", kindName(*value));
    return value->get_bool().value_unsafe();
}

// As lenient as the Json overload: a wrong kind or an unreadable text gives no date and does not
// throw.
std::optional<QDateTime> date(const JsonValue &object, std::string_view key)
{
    if (!object.isObject())
        return std::nullopt;
    const auto value = member(object, key);
    if (!value || value->type() != dom::element_type::STRING)
        return std::nullopt;
    return parseDate(value->get_string().value_unsafe());
}

std::optional<JsonValue> value(const JsonValue &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return std::nullopt;
    // The element only refers into the document, so the new value is made together with the
    // document of `object`.
    return JsonValue::Access::make(JsonValue::Access::document(object), *value);
}

std::optional<JsonValue> object(const JsonValue &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->type() != dom::element_type::OBJECT)
        wrongKindNamed(key, "an object", kindName(*value));
    return JsonValue::Access::make(JsonValue::Access::document(object), *value);
}

JsonObjects objects(const JsonValue &object, std::string_view key)
{
    std::vector<JsonValue> result;
    const auto value = member(object, key);
    if (!value)
        return JsonObjects(std::move(result));
    if (value->type() != dom::element_type::ARRAY)
        wrongKindNamed(key, "a list of objects", kindName(*value));
    const dom::array list = value->get_array().value_unsafe();
    // simdjson's size stops counting at 0xFFFFFF, so for huge lists this is only a first
    // reservation; push_back grows past it.
    result.reserve(list.size());
    const auto &document = JsonValue::Access::document(object);
    for (dom::element element : list) {
        if (element.type() != dom::element_type::OBJECT)
            wrongKindNamed(key, "a list of objects", kindName(element));
        result.push_back(JsonValue::Access::make(document, element));
    }
    return JsonObjects(std::move(result));
}

// Hands back the very reference it was given, so the check can wrap an argument in place; the
// result lives no longer than `value`.
const JsonValue &asObject(const JsonValue &value)
{
    if (!value.isObject())
        throw JsonTypeError(std::string("expected an object, got ") + value.typeName());
    return value;
}

const JsonValue &asList(const JsonValue &value)
{
    if (!value.isList())
        throw JsonTypeError(std::string("expected a list, got ") + value.typeName());
    return value;
}

// Refuses in two places: when the text does not have the shape of a date, and when the computed
// result is one QDateTime cannot hold.
std::optional<QDateTime> parseDate(std::string_view text)
{
    const auto parts = DateScanner(text).scan();
    if (!parts)
        return std::nullopt;
    QDateTime result = build(*parts);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

const Json &asObject(const Json &value)
{
    if (!value.is_object())
        throw JsonTypeError(std::string("expected an object, got ") + kindName(value));
    return value;
}

// A null is refused here like any other kind, unlike in the member readers, where it counts as
// absent.
const Json &asList(const Json &value)
{
    if (!value.is_array())
        throw JsonTypeError(std::string("expected a list, got ") + kindName(value));
    return value;
}

} // namespace velmora::JsonRead
