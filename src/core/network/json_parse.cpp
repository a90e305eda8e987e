// The fast way in for every JSON text the client reads (see json_read.h).
#include "core/network/json_read.h"
#include "core/network/json_value_access.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace velmora {

namespace {

namespace dom = simdjson::dom;

// A larger text gets its buffers back once read: refused 8 MB answers must not stay taken.
constexpr size_t keptCapacity = 1 << 20;
constexpr size_t firstCapacity = 64 * 1024;

dom::parser freshParser()
{
    dom::parser parser;
    // One more than the limit: the walk below holds lists and objects to it exactly
    // (simdjson lets an empty one pass one level deeper, and counts the rest alike).
    if (parser.allocate(firstCapacity, size_t(JsonRead::maxDepth) + 1) != simdjson::SUCCESS)
        throw std::bad_alloc();
    return parser;
}

dom::parser &sharedParser()
{
    thread_local dom::parser parser = freshParser();
    return parser;
}

// simdjson reads a little past the end of its input: the text is copied into a
// padded buffer kept from one parse to the next, so a page costs no allocation.
std::vector<char> &sharedBuffer()
{
    thread_local std::vector<char> buffer;
    return buffer;
}

// Parses `text` (a byte-order mark skipped, as nlohmann does) into `document`.
simdjson::error_code parseInto(std::string_view text, dom::document &document, dom::element &root)
{
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    dom::parser &parser = sharedParser();
    std::vector<char> &buffer = sharedBuffer();
    if (buffer.size() < text.size() + simdjson::SIMDJSON_PADDING)
        buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::copy(text.begin(), text.end(), buffer.begin());
    const simdjson::error_code error = parser.parse_into_document(document, buffer.data(), text.size(), false).get(root);
    if (text.size() > keptCapacity) {
        parser = freshParser();
        buffer = std::vector<char>();
    }
    return error;
}

bool isContainer(dom::element element)
{
    const auto type = element.type();
    return type == dom::element_type::ARRAY || type == dom::element_type::OBJECT;
}

// Whether two keys are the same; most pairs differ in length or first letter.
bool sameKey(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Finds a key given twice in one object. A usual small object keeps a 64-bit
// sketch of its keys and compares in full only keys that share a bit, against
// the members before them; a large one keeps a hash set, where the sketch would
// compare nearly every pair.
class KeySet {
public:
    explicit KeySet(const dom::object &object) : m_object(object)
    {
        if (object.size() > smallCount) {
            m_many.emplace();
            m_many->reserve(std::min<size_t>(object.size(), 1 << 20));
        }
    }

    // False when the object had the key already; keys come in document order.
    bool add(std::string_view key)
    {
        if (m_many)
            return m_many->insert(key).second;
        const size_t n = key.size();
        const unsigned mix = unsigned(n) * 31u + (n ? unsigned(key[0]) * 7u + unsigned(key[n - 1]) : 0u);
        const std::uint64_t bit = std::uint64_t(1) << (mix & 63u);
        if (m_seen & bit) {
            size_t index = 0;
            for (const dom::key_value_pair earlier : m_object) {
                if (index++ == m_count)
                    break;
                if (sameKey(earlier.key, key))
                    return false;
            }
        }
        m_seen |= bit;
        ++m_count;
        return true;
    }

private:
    static constexpr size_t smallCount = 32;
    const dom::object &m_object;
    std::uint64_t m_seen = 0;
    size_t m_count = 0;
    std::optional<std::unordered_set<std::string_view>> m_many;
};

enum class Checked { sound, tooDeep, keyTwice };

// Whether the document holds no list or object deeper than the limit and no
// object with a key twice; a work list in place of recursion.
Checked check(dom::element root)
{
    struct Pending {
        dom::element element;
        int depth;
    };
    if (!isContainer(root))
        return Checked::sound;
    std::vector<Pending> pending{{root, 1}};
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (at.depth > JsonRead::maxDepth)
            return Checked::tooDeep;
        if (at.element.type() == dom::element_type::ARRAY) {
            const dom::array list = at.element.get_array().value_unsafe(); // a copy: the result is a temporary
            for (dom::element item : list)
                if (isContainer(item))
                    pending.push_back({item, at.depth + 1});
        } else {
            const dom::object object = at.element.get_object().value_unsafe();
            KeySet keys(object);
            for (const dom::key_value_pair member : object) {
                if (!keys.add(member.key))
                    return Checked::keyTwice;
                if (isContainer(member.value))
                    pending.push_back({member.value, at.depth + 1});
            }
        }
    }
    return Checked::sound;
}

// Texts, numbers, booleans and null go straight into place; false for a list or an object.
bool scalar(dom::element element, Json &target)
{
    switch (element.type()) {
    case dom::element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        target = std::string(text);
        return true;
    }
    case dom::element_type::INT64: {
        // As nlohmann reads them: a whole number without a sign is unsigned.
        const std::int64_t n = element.get_int64().value_unsafe();
        if (n >= 0)
            target = std::uint64_t(n);
        else
            target = n;
        return true;
    }
    case dom::element_type::UINT64:
        target = element.get_uint64().value_unsafe();
        return true;
    case dom::element_type::DOUBLE:
        target = element.get_double().value_unsafe();
        return true;
    case dom::element_type::BOOL:
        target = element.get_bool().value_unsafe();
        return true;
    case dom::element_type::NULL_VALUE:
        target = nullptr;
        return true;
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
        return false;
    }
    return true;
}

// Builds the value of a checked document into `out` with a work list in place of
// recursion, reserving exactly, so an ordered object never grows and copies what it holds.
void build(dom::element root, Json &out)
{
    struct Pending {
        dom::element element;
        Json *target;
    };
    std::vector<Pending> pending;
    if (scalar(root, out))
        return;
    pending.push_back({root, &out});
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (at.element.type() == dom::element_type::ARRAY) {
            const dom::array list = at.element.get_array().value_unsafe();
            size_t count = list.size();
            if (count >= 0xFFFFFF) { // the stored size saturates there
                count = 0;
                for ([[maybe_unused]] dom::element item : list)
                    ++count;
            }
            *at.target = Json::array();
            auto &items = at.target->get_ref<Json::array_t &>();
            items.resize(count); // the places are final before any is handed out
            size_t index = 0;
            for (dom::element item : list) {
                Json &value = items[index++];
                if (!scalar(item, value))
                    pending.push_back({item, &value});
            }
        } else {
            const dom::object object = at.element.get_object().value_unsafe();
            *at.target = Json::object();
            auto &members = at.target->get_ref<Json::object_t &>();
            members.reserve(object.size());
            for (const dom::key_value_pair member : object)
                members.emplace_back(std::string(member.key), Json());
            auto place = members.begin();
            for (const dom::key_value_pair member : object) {
                Json &value = (place++)->second;
                if (!scalar(member.value, value))
                    pending.push_back({member.value, &value});
            }
        }
    }
}

// What simdjson made of a text: a sound document, none (not JSON), or a text to
// leave to nlohmann (numbers beyond 64 bits, keys given twice).
enum class Parsed { document, none, slowly };

Parsed parseChecked(std::string_view text, dom::document &document, dom::element &root)
{
    const simdjson::error_code error = parseInto(text, document, root);
    if (error == simdjson::NUMBER_ERROR)
        return Parsed::slowly; // or no number at all: nlohmann decides
    if (error)
        return Parsed::none;
    switch (check(root)) {
    case Checked::sound:
        return Parsed::document;
    case Checked::tooDeep:
        return Parsed::none;
    case Checked::keyTwice:
        return Parsed::slowly;
    }
    return Parsed::none;
}

const JsonValue &nullValue()
{
    static const JsonValue null = *JsonValue::parse("null");
    return null;
}

} // namespace

std::optional<Json> JsonRead::parse(std::string_view text)
{
    // The parser's own document: reused from one parse to the next.
    thread_local dom::document document;
    dom::element root;
    std::optional<Json> result;
    switch (parseChecked(text, document, root)) {
    case Parsed::document:
        result.emplace();
        build(root, *result);
        break;
    case Parsed::slowly:
        result = parseSlowly(text);
        break;
    case Parsed::none:
        break;
    }
    if (text.size() > keptCapacity)
        document = dom::document();
    return result;
}

// --- JsonValue -----------------------------------------------------------------

JsonValue::JsonValue() : JsonValue(nullValue()) {}

std::optional<JsonValue> JsonValue::parse(std::string_view text)
{
    auto document = std::make_shared<Document>();
    dom::element root;
    switch (parseChecked(text, document->document, root)) {
    case Parsed::document:
        return Access::make(document, root);
    case Parsed::slowly:
        if (const auto value = JsonRead::parseSlowly(text))
            return from(*value);
        return std::nullopt;
    case Parsed::none:
        return std::nullopt;
    }
    return std::nullopt;
}

JsonValue JsonValue::from(const Json &value)
{
    // Texts of our own making may hold malformed UTF-8; parsed ones never do.
    auto parsed = parse(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (!parsed)
        throw JsonTypeError("a value nested deeper than the reading limit");
    return std::move(*parsed);
}

bool JsonValue::isNull() const
{
    return Access::element(*this).type() == dom::element_type::NULL_VALUE;
}

bool JsonValue::isBool() const
{
    return Access::element(*this).type() == dom::element_type::BOOL;
}

bool JsonValue::isNumber() const
{
    const auto type = Access::element(*this).type();
    return type == dom::element_type::INT64 || type == dom::element_type::UINT64 || type == dom::element_type::DOUBLE;
}

bool JsonValue::isString() const
{
    return Access::element(*this).type() == dom::element_type::STRING;
}

bool JsonValue::isList() const
{
    return Access::element(*this).type() == dom::element_type::ARRAY;
}

bool JsonValue::isObject() const
{
    return Access::element(*this).type() == dom::element_type::OBJECT;
}

const char *JsonValue::typeName() const
{
    return JsonRead::kindName(Access::element(*this));
}

std::vector<JsonValue> JsonValue::elements() const
{
    std::vector<JsonValue> out;
    const dom::element element = Access::element(*this);
    if (element.type() != dom::element_type::ARRAY)
        return out;
    const dom::array list = element.get_array().value_unsafe();
    for (dom::element item : list)
        out.push_back(Access::make(m_document, item));
    return out;
}

Json JsonValue::toJson() const
{
    Json out;
    build(Access::element(*this), out);
    return out;
}

const char *JsonRead::kindName(dom::element element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY:
        return "array";
    case dom::element_type::OBJECT:
        return "object";
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return "number";
    case dom::element_type::STRING:
        return "string";
    case dom::element_type::BOOL:
        return "boolean";
    case dom::element_type::NULL_VALUE:
        return "null";
    }
    return "null";
}

} // namespace velmora
