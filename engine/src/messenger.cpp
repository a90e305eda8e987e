#include "velmora/engine/messenger.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace velmora::engine {

namespace {

// Answers exactly once: a handler that forgets to reply still releases its caller.
class ReplyOnce {
public:
    ReplyOnce(QPointer<QObject> context, BinaryReply reply) : m_context(context), m_reply(std::move(reply)) {}
    ~ReplyOnce() { deliver({}); }

    void deliver(Bytes bytes)
    {
        if (!m_reply)
            return;
        BinaryReply reply = std::move(m_reply);
        m_reply = nullptr;
        if (!m_context)
            return;
        QMetaObject::invokeMethod(
            m_context, [reply = std::move(reply), bytes = std::move(bytes)] { reply(bytes); },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    BinaryReply m_reply;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

void BinaryMessenger::send(const std::string &channel, Bytes message, BinaryReply reply)
{
    auto once = std::make_shared<ReplyOnce>(QPointer<QObject>(this), std::move(reply));
    QMetaObject::invokeMethod(
        this,
        [this, channel, message = std::move(message), once]() mutable {
            auto it = m_handlers.find(channel);
            if (it == m_handlers.end())
                return; // `once` answers empty when it goes
            BinaryHandler handler = it->second;
            handler(message, [once](const Bytes &answer) { once->deliver(answer); });
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setHandler(const std::string &channel, BinaryHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

bool BinaryMessenger::hasHandler(const std::string &channel) const
{
    return m_handlers.count(channel) != 0;
}

} // namespace velmora::engine
