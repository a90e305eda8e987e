#pragma once

#include "velmora/engine/messenger.h"

#include <memory>

namespace velmora::engine {

// The handler's side of one call: answer once with one of these.
class VELMORA_ENGINE_API MethodResponder {
public:
    explicit MethodResponder(BinaryReply reply) : m_reply(std::make_shared<BinaryReply>(std::move(reply))) {}

    void success(const EncodableValue &value = {}) const;
    void error(const std::string &code, const std::string &message = {}, const EncodableValue &details = {}) const;
    void notImplemented() const;

private:
    void send(const Bytes &bytes) const;
    std::shared_ptr<BinaryReply> m_reply;
};

using MethodCallHandler = std::function<void(const MethodCall &, const MethodResponder &)>;
using MethodResultCallback = std::function<void(const MethodResult &)>;

// A named channel of method calls over the messenger with the standard method codec.
class VELMORA_ENGINE_API MethodChannel {
public:
    MethodChannel(BinaryMessenger &messenger, std::string name);

    const std::string &name() const { return m_name; }
    // A reply that cannot be decoded reaches the callback as the error "malformed_reply".
    void invokeMethod(const std::string &method, const EncodableValue &arguments, MethodResultCallback callback) const;
    // A call that cannot be decoded is answered with the error "malformed_call".
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    BinaryMessenger *m_messenger;
    std::string m_name;
};

} // namespace velmora::engine
