#include "core/network/live_client.h"

#include "core/debug_log.h"
#include "core/network/api_client.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

constexpr char className[] = "LiveClient";

} // namespace

// --- LiveEvent -----------------------------------------------------------------

template <typename Object> LiveEvent LiveEvent::fromJson(const Object &object)
{
    LiveEvent event;
    event.type = JsonRead::string(object, "type");
    event.id = JsonRead::integerOrNull(object, "id");
    event.port = JsonRead::integerOrNull(object, "port");
    event.action = JsonRead::stringOrNull(object, "action");
    return event;
}

template LiveEvent LiveEvent::fromJson(const Json &);
template LiveEvent LiveEvent::fromJson(const JsonValue &);

// --- LiveEventStream -------------------------------------------------------------

LiveEventStream::LiveEventStream(Channel channel, std::optional<QSet<QString>> types)
    : m_channel(std::move(channel)), m_types(std::move(types))
{
}

Subscription LiveEventStream::listen(Listener listener) const
{
    if (!m_types)
        return Channel(m_channel).listen(std::move(listener));
    return Channel(m_channel).listen([types = *m_types, listener = std::move(listener)](const LiveEvent &event) {
        if (types.contains(event.type))
            listener(event);
    });
}

// --- SseParser ---------------------------------------------------------------------

SseParser::SseParser(std::function<void(const QByteArray &)> onBlock) : m_onBlock(std::move(onBlock)) {}

bool SseParser::feed(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    if (p != end && std::exchange(m_afterCr, false) && *p == '\n')
        ++p; // the second half of a CR LF pair
    while (p != end) {
        const char *stop = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        if (!m_lineTooLong) {
            if (m_line.size() + (stop - p) > maxBlockSize) {
                m_lineTooLong = true;
                m_line.clear();
            } else {
                m_line.append(p, stop - p);
            }
        }
        if (stop == end)
            break;
        if (*stop == '\r' && stop + 1 == end)
            m_afterCr = true;
        p = stop + ((*stop == '\r' && stop + 1 != end && stop[1] == '\n') ? 2 : 1);

        if (std::exchange(m_lineTooLong, false))
            m_blockTooLong = true;
        else if (!_line(m_line)) {
            m_failed = true;
            return false;
        }
        m_line.clear();
    }
    return true;
}

bool SseParser::_line(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        return false;

    if (text.isEmpty()) {
        const bool complete = !m_data.isEmpty() && !m_blockTooLong;
        const QByteArray block = complete ? m_data.join(QLatin1Char('\n')).toUtf8() : QByteArray();
        m_data.clear();
        m_dataSize = 0;
        m_blockTooLong = false;
        if (complete)
            m_onBlock(block);
        return true;
    }
    // Comments and every other field are of no use to this client.
    if (!text.startsWith(QLatin1String("data:")) || m_blockTooLong)
        return true;
    qsizetype from = 5;
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    m_dataSize += text.size() - from + 1;
    if (m_dataSize > maxBlockSize) {
        m_blockTooLong = true;
        m_data.clear();
    } else {
        m_data.append(text.mid(from));
    }
    return true;
}

// --- LiveClient ----------------------------------------------------------------------

// One open stream and its reader. Signals of the reply reach the client through
// `context` only while the connection is current.
struct LiveClient::Connection {
    Connection(LiveClient *client, std::unique_ptr<ApiStream> answer)
        : owner(client), stream(std::move(answer)), parser([this](const QByteArray &text) {
              if (current)
                  owner->_dispatch(text);
          })
    {
    }

    LiveClient *owner;
    std::unique_ptr<ApiStream> stream;
    SseParser parser;
    QObject context;
    bool current = true;
};

LiveClient::LiveClient(ApiClient &api, StartTimer startTimer)
    : m_api(api), m_startTimer(startTimer ? std::move(startTimer) : StartTimer(startQtTimer))
{
}

LiveClient::~LiveClient()
{
    m_running = false;
    m_retry.reset();
    _drop();
}

void LiveClient::start()
{
    if (m_running)
        return;
    m_running = true;
    _connect();
}

void LiveClient::stop()
{
    m_running = false;
    ++m_attempt; // an answer still on its way is dropped when it comes
    m_retry.reset();
    _drop();
    m_connected.set(false);
}

void LiveClient::reconnect()
{
    if (!m_running)
        return;
    m_retry.reset();
    _drop();
    m_pause = firstPause;
    _connect();
    m_connected.set(false);
}

LiveEventStream LiveClient::events() const
{
    return LiveEventStream(m_channel, std::nullopt);
}

LiveEventStream LiveClient::of(QSet<QString> types) const
{
    return LiveEventStream(m_channel, std::move(types));
}

QCoro::Task<void> LiveClient::_connect()
{
    const quint64 attempt = ++m_attempt;
    const std::weak_ptr<bool> alive = m_alive;
    std::unique_ptr<ApiStream> stream;
    QString failure;
    try {
        stream = co_await m_api.stream();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    // Stopped or reconnected meanwhile: this answer is no longer wanted and closes with `stream`.
    if (alive.expired() || attempt != m_attempt)
        co_return;
    if (stream && stream->statusCode() != 200)
        failure = QStringLiteral("the event stream answered %1").arg(stream->statusCode());
    if (!failure.isEmpty()) {
        logFailure(className, failure);
        _closed();
        co_return;
    }
    _open(std::move(stream));
}

void LiveClient::_open(std::unique_ptr<ApiStream> stream)
{
    auto connection = std::make_shared<Connection>(this, std::move(stream));
    m_connection = connection;
    QNetworkReply *reply = connection->stream->body();
    if (!reply) {
        _closed();
        return;
    }
    Connection *raw = connection.get();
    QObject::connect(reply, &QIODevice::readyRead, &raw->context, [raw] {
        if (raw->current)
            raw->owner->_read(raw->owner->m_connection);
    });
    QObject::connect(reply, &QNetworkReply::finished, &raw->context, [raw] {
        if (!raw->current)
            return;
        LiveClient *owner = raw->owner;
        const auto keep = owner->m_connection;
        owner->_read(keep);
        if (keep->current)
            owner->_closed();
    });
    // The head may have come with data, or with the whole body.
    _read(connection);
    if (connection->current && reply->isFinished())
        _closed();
}

// Listeners of `connected` run while a block is read and may stop or delete the client.
void LiveClient::_read(const std::shared_ptr<Connection> &connection)
{
    const auto keep = connection;
    if (!keep || !keep->current)
        return;
    QNetworkReply *reply = keep->stream->body();
    if (!reply)
        return;
    const bool readable = keep->parser.feed(reply->readAll());
    if (!readable && keep->current) {
        logFailure(className, QStringLiteral("the event stream is not valid UTF-8"));
        _closed();
    }
}

void LiveClient::_closed()
{
    _drop();
    if (m_running) {
        m_retry = m_startTimer(m_pause, [this] { _connect(); });
        m_pause = std::min(m_pause * 2, longestPause);
    }
    m_connected.set(false);
}

void LiveClient::_drop()
{
    const auto connection = std::exchange(m_connection, nullptr);
    if (!connection)
        return;
    connection->current = false;
    if (QNetworkReply *reply = connection->stream->body())
        QObject::disconnect(reply, nullptr, &connection->context, nullptr); // aborting emits finished
    connection->stream->close();
}

void LiveClient::_dispatch(const QByteArray &text)
{
    const std::optional<JsonValue> value = JsonValue::parse(std::string_view(text.constData(), size_t(text.size())));
    if (!value)
        return;
    LiveEvent event;
    try {
        event = LiveEvent::fromJson(*value);
    } catch (const JsonTypeError &) {
        return;
    }
    const bool ready = event.type == QLatin1String("ready");
    if (ready) {
        event.resumed = m_readySeen;
        m_readySeen = true;
        m_pause = firstPause;
    }
    QMetaObject::invokeMethod(
        &m_delivery, [channel = m_channel, event] { channel.notify(event); }, Qt::QueuedConnection);
    if (ready)
        m_connected.set(true);
}

} // namespace velmora
