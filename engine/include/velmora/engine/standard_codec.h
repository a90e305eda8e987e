#pragma once

#include "velmora/engine/encodable_value.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::engine {

using Bytes = std::vector<uint8_t>;

// Raised for bytes that are not a well-formed message; never an out-of-bounds read.
class VELMORA_ENGINE_API CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The binary standard message codec: one type byte per value, little-endian
// numbers, sizes in one, three or five bytes, numeric arrays aligned to their
// element size relative to the start of the message.
class VELMORA_ENGINE_API StandardMessageCodec {
public:
    static Bytes encode(const EncodableValue &value);
    // The whole buffer must be exactly one value.
    static EncodableValue decode(const Bytes &bytes);

    static void write(Bytes &out, const EncodableValue &value);
    // Reads one value at pos and advances it.
    static EncodableValue read(const Bytes &bytes, size_t &pos);
};

struct VELMORA_ENGINE_API MethodCall {
    std::string method;
    EncodableValue arguments;
};

// The answer to one method call as the caller sees it.
struct VELMORA_ENGINE_API MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    EncodableValue value;      // the success value, or the error details
    std::string errorCode;
    std::string errorMessage;  // empty when the error carried none

    static MethodResult success(EncodableValue v) { return {Kind::Success, std::move(v), {}, {}}; }
    static MethodResult error(std::string code, std::string message = {}, EncodableValue details = {})
    {
        return {Kind::Error, std::move(details), std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {}; }
};

// Method calls and their envelopes over the standard message codec:
// a call is the method name and one argument; a reply is 0 and a value,
// 1 and (code, message, details); an empty reply means not implemented.
class VELMORA_ENGINE_API StandardMethodCodec {
public:
    static Bytes encodeMethodCall(const MethodCall &call);
    static MethodCall decodeMethodCall(const Bytes &bytes);
    static Bytes encodeSuccessEnvelope(const EncodableValue &value);
    static Bytes encodeErrorEnvelope(const std::string &code, const std::string &message,
                                     const EncodableValue &details = {});
    static MethodResult decodeEnvelope(const Bytes &bytes);
};

} // namespace velmora::engine
