#pragma once

#include "velmora/engine/standard_codec.h"

#include <QObject>
#include <functional>
#include <map>
#include <string>

namespace velmora::engine {

// Called once with the answer; empty bytes mean nobody answered.
using BinaryReply = std::function<void(const Bytes &)>;
using BinaryHandler = std::function<void(const Bytes &message, BinaryReply reply)>;

// Named channels between the two sides. Messages and replies are delivered on
// the next turn of the event loop, never inside the sender's call.
class VELMORA_ENGINE_API BinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);

    void send(const std::string &channel, Bytes message, BinaryReply reply = {});
    // An empty handler removes the channel's handler.
    void setHandler(const std::string &channel, BinaryHandler handler);
    bool hasHandler(const std::string &channel) const;

private:
    std::map<std::string, BinaryHandler> m_handlers;
};

} // namespace velmora::engine
