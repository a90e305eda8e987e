/*
 * Writes values into a byte buffer and reads them back under strict bounds checks. Writing picks a
 * type byte from the held type and recurses into lists and maps; reading mirrors it through a
 * Reader that advances the caller's position. The method codec puts calls and envelopes on top by
 * placing several values in one buffer. Padding counts from the start of that buffer, envelope
 * byte included, so both sides must work on the whole message and not on a slice.
 */
#include "velmora/engine/standard_codec.h"

#include <cstring>
#include <limits>

namespace velmora::engine {

namespace {

// These numbers are the wire format and must not change. 5 is unassigned, so reading it fails as
// an unknown type.
enum Type : uint8_t {
    Null = 0, True = 1, False = 2, Int32 = 3, Int64 = 4, Float64 = 6, String = 7,
    UInt8List = 8, Int32List = 9, Int64List = 10, Float64List = 11, List = 12, Map = 13,
};

// Deep enough for any real message, shallow enough that hostile nesting cannot exhaust the stack.
constexpr int maxDepth = 128;

// Copies the bytes in memory order, which is the format's little-endian order on a little-endian
// machine.
template <typename T> void putRaw(Bytes &out, T v)
{
    uint8_t buf[sizeof(T)];
    std::memcpy(buf, &v, sizeof(T));
    out.insert(out.end(), buf, buf + sizeof(T));
}

// 253 takes one byte; 254 and 255 are markers for a two-byte or four-byte size. So 300 becomes
// 254, 0x2c, 0x01, and 70000 becomes 255, 0x70, 0x11, 0x01, 0x00.
void putSize(Bytes &out, size_t size)
{
    if (size < 254) {
        out.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        out.push_back(254);
        putRaw<uint16_t>(out, static_cast<uint16_t>(size));
    } else {
        if (size > std::numeric_limits<uint32_t>::max())
            throw CodecError("value too large to encode");
        out.push_back(255);
        putRaw<uint32_t>(out, static_cast<uint32_t>(size));
    }
}

// After a Float64 type byte at offset 0 the buffer holds 1 byte, so 7 zeros follow and the number
// starts at 8.
void align(Bytes &out, size_t alignment)
{
    while (out.size() % alignment)
        out.push_back(0);
}

// The padding goes between the size and the elements, even for an empty array, and the Reader
// expects it there. One int32 at the start of a message takes 8 bytes: type, size, two zeros and
// the four-byte number.
template <typename T> void putArray(Bytes &out, const std::vector<T> &v, bool aligned)
{
    putSize(out, v.size());
    if (aligned)
        align(out, sizeof(T));
    for (T x : v)
        putRaw<T>(out, x);
}

// Cursor over a message it does not own: both the bytes and the position belong to the caller and
// must outlive it. pos must never exceed the size, since the checks subtract one from the other.
// After a throw, pos may stand in the middle of a value.
class Reader {
public:
    Reader(const Bytes &b, size_t &p) : bytes(b), pos(p) {}

    void need(size_t n) const
    {
        // Compared by subtraction because pos + n could overflow for a huge n.
        if (n > bytes.size() - pos)
            throw CodecError("message truncated");
    }
    uint8_t byte()
    {
        need(1);
        return bytes[pos++];
    }
    template <typename T> T raw()
    {
        need(sizeof(T));
        T v;
        // A copy, since the number may lie at an address not aligned for its type.
        std::memcpy(&v, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return v;
    }
    size_t size()
    {
        uint8_t b = byte();
        if (b < 254)
            return b;
        if (b == 254)
            return raw<uint16_t>();
        return raw<uint32_t>();
    }
    void align(size_t alignment)
    {
        // The outer modulo turns a full step into none: with alignment 8, pos 2 gives 6 and pos 8
        // gives 0. The skipped bytes are not looked at.
        size_t pad = (alignment - pos % alignment) % alignment;
        need(pad);
        pos += pad;
    }
    template <typename T> std::vector<T> array(bool aligned)
    {
        size_t n = size();
        if (aligned)
            align(sizeof(T));
        // Checked before the vector is allocated, so a false count cannot claim memory; dividing
        // avoids an overflow in n * sizeof(T).
        if (n > (bytes.size() - pos) / sizeof(T))
            throw CodecError("message truncated");
        std::vector<T> v(n);
        if (n)
            std::memcpy(v.data(), bytes.data() + pos, n * sizeof(T));
        pos += n * sizeof(T);
        return v;
    }
    std::string string()
    {
        auto raw = array<uint8_t>(false);
        std::string s(raw.begin(), raw.end());
        if (!validUtf8(s))
            throw CodecError("string is not UTF-8");
        return s;
    }

    // Reads a type byte and then its content, calling itself for list items, map keys and map
    // values. The outermost value has depth 0, so depth 128 is still read and 129 throws.
    EncodableValue value(int depth)
    {
        if (depth > maxDepth)
            throw CodecError("message nested too deeply");
        switch (byte()) {
        case Null: return {};
        case True: return true;
        case False: return false;
        case Int32: return raw<int32_t>();
        case Int64: return raw<int64_t>();
        case Float64: align(8); return raw<double>();
        case String: return string();
        case UInt8List: return array<uint8_t>(false);
        case Int32List: return array<int32_t>(true);
        case Int64List: return array<int64_t>(true);
        case Float64List: return array<double>(true);
        case List: {
            size_t n = size();
            // Every element takes at least one byte: a bigger count is a lie.
            need(n);
            EncodableList list;
            list.reserve(n);
            for (size_t i = 0; i < n; ++i)
                list.push_back(value(depth + 1));
            return list;
        }
        case Map: {
            size_t n = size();
            // An entry is two values of at least one byte each, so 10 remaining bytes allow 5
            // entries at most.
            if (n > (bytes.size() - pos) / 2)
                throw CodecError("message truncated");
            EncodableMap map;
            map.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                // Two statements fix the order, key before value; as arguments of one call they
                // could be read either way round. Entries keep their order, and duplicate keys are
                // all kept.
                EncodableValue k = value(depth + 1);
                EncodableValue v = value(depth + 1);
                map.emplace_back(std::move(k), std::move(v));
            }
            return map;
        }
        default:
            throw CodecError("unknown value type");
        }
    }

    // Decodes each character to its code point, then rejects overlong forms, surrogates and values
    // above 0x10ffff. The lead byte gives the length; a continuation byte in its place fails.
    static bool validUtf8(const std::string &s)
    {
        size_t i = 0, n = s.size();
        while (i < n) {
            auto c = static_cast<unsigned char>(s[i]);
            size_t len;
            uint32_t cp;
            if (c < 0x80) { ++i; continue; }
            if ((c & 0xe0) == 0xc0) { len = 2; cp = c & 0x1f; }
            else if ((c & 0xf0) == 0xe0) { len = 3; cp = c & 0x0f; }
            else if ((c & 0xf8) == 0xf0) { len = 4; cp = c & 0x07; }
            else return false;
            if (i + len > n)
                return false;
            for (size_t k = 1; k < len; ++k) {
                auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xc0) != 0x80)
                    return false;
                // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82 and
                // ends as 0x20ac.
                cp = (cp << 6) | (cc & 0x3f);
            }
            // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0,
            // below 0x80, and is refused as overlong.
            static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                return false;
            i += len;
        }
        return true;
    }

    const Bytes &bytes;
    size_t &pos;
};

} // namespace

// Appends to whatever out already holds. The held type decides the encoding, not the magnitude: a
// 5 held as int64_t still takes eight bytes after its type byte.
void StandardMessageCodec::write(Bytes &out, const EncodableValue &value)
{
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(Null);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? True : False);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out.push_back(Int32);
                putRaw(out, v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out.push_back(Int64);
                putRaw(out, v);
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(Float64);
                align(out, 8);
                putRaw(out, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(String);
                putSize(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                out.push_back(UInt8List);
                putArray(out, v, false);
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                out.push_back(Int32List);
                putArray(out, v, true);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                out.push_back(Int64List);
                putArray(out, v, true);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                out.push_back(Float64List);
                putArray(out, v, true);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out.push_back(List);
                putSize(out, v.size());
                for (const auto &item : v)
                    write(out, item);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                out.push_back(Map);
                putSize(out, v.size());
                for (const auto &[k, item] : v) {
                    write(out, k);
                    write(out, item);
                }
            }
        },
        value.variant());
}

EncodableValue StandardMessageCodec::read(const Bytes &bytes, size_t &pos)
{
    Reader reader(bytes, pos);
    return reader.value(0);
}

Bytes StandardMessageCodec::encode(const EncodableValue &value)
{
    Bytes out;
    write(out, value);
    return out;
}

EncodableValue StandardMessageCodec::decode(const Bytes &bytes)
{
    size_t pos = 0;
    EncodableValue v = read(bytes, pos);
    // read stops after one value, so leftover bytes show up only here.
    if (pos != bytes.size())
        throw CodecError("trailing bytes after the message");
    return v;
}

// Two values back to back with no count or separator: "add" with null arguments is 7, 3, the three
// letters, 0.
Bytes StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    Bytes out;
    StandardMessageCodec::write(out, call.method);
    StandardMessageCodec::write(out, call.arguments);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const Bytes &bytes)
{
    size_t pos = 0;
    EncodableValue name = StandardMessageCodec::read(bytes, pos);
    if (!name.is<std::string>())
        throw CodecError("method name is not a string");
    EncodableValue args = StandardMessageCodec::read(bytes, pos);
    if (pos != bytes.size())
        throw CodecError("trailing bytes after the method call");
    return {name.get<std::string>(), std::move(args)};
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue &value)
{
    // The braces make one byte of value 0, where parentheses would make an empty vector. A null
    // success is therefore 0, 0 and stays distinct from the empty reply.
    Bytes out{0};
    StandardMessageCodec::write(out, value);
    return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string &code, const std::string &message,
                                               const EncodableValue &details)
{
    Bytes out{1};
    StandardMessageCodec::write(out, code);
    // An empty message travels as null, and decodeEnvelope turns null back into an empty string.
    StandardMessageCodec::write(out, message.empty() ? EncodableValue() : EncodableValue(message));
    StandardMessageCodec::write(out, details);
    return out;
}

MethodResult StandardMethodCodec::decodeEnvelope(const Bytes &bytes)
{
    if (bytes.empty())
        return MethodResult::notImplemented();
    // Starts after the envelope byte but keeps the whole buffer, so that the padding matches what
    // the encoder wrote.
    size_t pos = 1;
    MethodResult result;
    if (bytes[0] == 0) {
        result = MethodResult::success(StandardMessageCodec::read(bytes, pos));
    } else if (bytes[0] == 1) {
        EncodableValue code = StandardMessageCodec::read(bytes, pos);
        EncodableValue message = StandardMessageCodec::read(bytes, pos);
        EncodableValue details = StandardMessageCodec::read(bytes, pos);
        if (!code.is<std::string>() || !(message.isNull() || message.is<std::string>()))
            throw CodecError("malformed error envelope");
        result = MethodResult::error(code.get<std::string>(),
                                     message.isNull() ? std::string() : message.get<std::string>(),
                                     std::move(details));
    } else {
        throw CodecError("unknown envelope");
    }
    // Covers both envelope kinds; the empty reply has already returned.
    if (pos != bytes.size())
        throw CodecError("trailing bytes after the envelope");
    return result;
}

} // namespace velmora::engine
