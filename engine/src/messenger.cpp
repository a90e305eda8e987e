#include "velmora/engine/messenger.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <utility>

namespace velmora::engine {

namespace {

// A reply on its way; dropped unrun (its messenger went first), it still answers, empty.
struct Delivery {
    BinaryReply reply;
    Bytes bytes;
    ~Delivery() { run(); }
    void run()
    {
        if (BinaryReply r = std::exchange(reply, nullptr))
            r(bytes);
    }
};

// Answers exactly once: a handler that forgets to reply, or a messenger that goes first, still
// releases its caller.
class ReplyOnce {
public:
    ReplyOnce(QPointer<QObject> context, BinaryReply reply) : m_context(context), m_reply(std::move(reply)) {}
    ~ReplyOnce() { deliver({}); }

    void deliver(Bytes bytes)
    {
        if (!m_reply)
            return;
        auto delivery = std::make_shared<Delivery>();
        delivery->reply = std::exchange(m_reply, nullptr);
        delivery->bytes = std::move(bytes);
        if (!m_context)
            return; // no loop turn to wait for: answered as `delivery` goes
        QMetaObject::invokeMethod(m_context, [delivery] { delivery->run(); }, Qt::QueuedConnection);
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
