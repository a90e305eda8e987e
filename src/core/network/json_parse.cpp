// The fast way in for every JSON text the client reads (see json_read.h).
#include "core/network/json_read.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora::JsonRead {

namespace {

namespace dom = simdjson::dom;

// A larger text gets its buffers back once read: refused 8 MB answers must not stay taken.
constexpr size_t keptCapacity = 1 << 20;
constexpr size_t firstCapacity = 64 * 1024;

dom::parser freshParser()
{
    dom::parser parser;
    // simdjson counts a scalar inside the deepest list as a level of its own: one
    // more here, and the build below holds lists and objects to the limit exactly.
    if (parser.allocate(firstCapacity, size_t(maxDepth) + 1) != simdjson::SUCCESS)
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

// One bit of 64 per key: only keys that share a bit are compared in full.
std::uint64_t sketchBit(std::string_view key)
{
    const size_t n = key.size();
    const unsigned mix = unsigned(n) * 31u + (n ? unsigned(key[0]) * 7u + unsigned(key[n - 1]) : 0u);
    return std::uint64_t(1) << (mix & 63u);
}

enum class Built { done, tooDeep, keyTwice };

// Builds the value of `root` into `out` with a work list in place of recursion.
// An object with a key twice is left to nlohmann, which decides which one wins.
Built build(dom::element root, Json &out)
{
    struct Pending {
        dom::element element;
        Json *target;
        int depth;
    };
    std::vector<Pending> pending;
    if (scalar(root, out))
        return Built::done;
    pending.push_back({root, &out, 1});
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (at.depth > maxDepth)
            return Built::tooDeep;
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
                    pending.push_back({item, &value, at.depth + 1});
            }
        } else {
            const dom::object object = at.element.get_object().value_unsafe();
            *at.target = Json::object();
            auto &members = at.target->get_ref<Json::object_t &>();
            members.reserve(object.size());
            std::uint64_t seen = 0;
            for (const dom::key_value_pair member : object) {
                const std::uint64_t bit = sketchBit(member.key);
                if (seen & bit) {
                    for (const auto &earlier : members)
                        if (earlier.first == member.key)
                            return Built::keyTwice;
                }
                seen |= bit;
                members.emplace_back(std::string(member.key), Json());
            }
            auto place = members.begin();
            for (const dom::key_value_pair member : object) {
                Json &value = (place++)->second;
                if (!scalar(member.value, value))
                    pending.push_back({member.value, &value, at.depth + 1});
            }
        }
    }
    return Built::done;
}

} // namespace

std::optional<Json> parse(std::string_view text)
{
    // nlohmann skips a byte-order mark; so do we.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    dom::parser &parser = sharedParser();
    std::vector<char> &buffer = sharedBuffer();
    if (buffer.size() < text.size() + simdjson::SIMDJSON_PADDING)
        buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::copy(text.begin(), text.end(), buffer.begin());
    dom::element root;
    const simdjson::error_code error = parser.parse(buffer.data(), text.size(), false).get(root);
    std::optional<Json> result;
    if (error == simdjson::NUMBER_ERROR) {
        // A number beyond 64 bits (or none at all): nlohmann reads such texts as it always has.
        result = parseSlowly(text);
    } else if (!error) {
        result.emplace();
        switch (build(root, *result)) {
        case Built::done:
            break;
        case Built::tooDeep:
            result.reset();
            break;
        case Built::keyTwice:
            result = parseSlowly(text);
            break;
        }
    }
    if (text.size() > keptCapacity) {
        parser = freshParser();
        buffer = std::vector<char>();
    }
    return result;
}

} // namespace velmora::JsonRead
