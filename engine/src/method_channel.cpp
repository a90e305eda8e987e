/*
 * Turns method calls into messages and back. An outgoing call is encoded, sent over the messenger
 * under the channel's name, and its reply decoded for the callback; an incoming one is decoded and
 * handed over with a responder that encodes the answer. The lambdas capture the callback or
 * handler but not the channel, so a MethodChannel may go away while calls are pending.
 */
#include "velmora/engine/method_channel.h"

namespace velmora::engine {

// Copies of a responder share one reply, so a handler can keep a copy and answer later. The first
// answer takes the reply out before calling it; a later or re-entrant one finds it empty and does
// nothing.
void MethodResponder::send(const Bytes &bytes) const
{
    if (*m_reply) {
        BinaryReply reply = std::move(*m_reply);
        *m_reply = nullptr;
        reply(bytes);
    }
}

void MethodResponder::success(const EncodableValue &value) const
{
    send(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResponder::error(const std::string &code, const std::string &message, const EncodableValue &details) const
{
    send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResponder::notImplemented() const
{
    // Empty bytes are also what the messenger answers when a channel has no handler, so the caller
    // sees NotImplemented in both cases.
    send({});
}

MethodChannel::MethodChannel(BinaryMessenger &messenger, std::string name)
    : m_messenger(&messenger), m_name(std::move(name))
{
}

void MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 MethodResultCallback callback) const
{
    m_messenger->send(m_name, StandardMethodCodec::encodeMethodCall({method, arguments}),
                      [callback = std::move(callback)](const Bytes &reply) {
                          if (!callback)
                              return;
                          MethodResult result;
                          try {
                              result = StandardMethodCodec::decodeEnvelope(reply);
                          } catch (const CodecError &e) {
                              result = MethodResult::error("malformed_reply", e.what());
                          }
                          // Outside the try, so that a CodecError thrown by the callback itself
                          // does not call it a second time.
                          callback(result);
                      });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!handler) {
        m_messenger->setHandler(m_name, {});
        return;
    }
    m_messenger->setHandler(m_name, [handler = std::move(handler)](const Bytes &message, BinaryReply reply) {
        MethodResponder responder(std::move(reply));
        MethodCall call;
        try {
            call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &e) {
            responder.error("malformed_call", e.what());
            return;
        }
        // Also outside the try: only decoding errors are answered as "malformed_call".
        handler(call, responder);
    });
}

} // namespace velmora::engine
