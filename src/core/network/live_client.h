#pragma once

#include "core/network/json_read.h"
#include "core/observable.h"
#include "core/timers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ApiClient;
class ApiStream;

// One event of the live stream: what changed on the service.
struct LiveEvent {
    QString type; // "" when the event names none
    std::optional<qint64> id;
    std::optional<qint64> port;
    std::optional<QString> action;
    // A "ready" that follows an earlier one: the stream came back, so reload what is shown.
    bool resumed = false;

    // Reads {"type", "id", "port", "action"}; other keys are ignored. Throws JsonTypeError
    // when the value is not an object or a member has another kind.
    // Json or JsonValue alike.
    template <typename Object = Json> static LiveEvent fromJson(const Object &object);

    bool operator==(const LiveEvent &) const = default;
};

// Events to listen to. Each listener hears every event delivered while its
// subscription lives; listeners are called in the order they subscribed.
class LiveEventStream {
public:
    using Listener = std::function<void(const LiveEvent &)>;

    Subscription listen(Listener listener) const;

private:
    friend class LiveClient;
    using Channel = ListenerList<const LiveEvent &>;
    LiveEventStream(Channel channel, std::optional<QSet<QString>> types);

    Channel m_channel; // a copy shares the client's listeners, and outlives it harmlessly
    std::optional<QSet<QString>> m_types;
};

// Reads a server-sent event stream: splits its bytes into lines (ended by CR, LF
// or CR LF, also when a pair is split between reads) and hands on the "data:"
// lines of each block, joined with "\n", at the empty line that ends it.
class SseParser {
public:
    // A line or block longer than this is not kept: its block is dropped.
    static constexpr qsizetype maxBlockSize = 256 * 1024;

    explicit SseParser(std::function<void(const QByteArray &text)> onBlock);

    // False once the stream carried malformed UTF-8; it must then be closed.
    bool feed(QByteArrayView bytes);

private:
    bool _line(QByteArrayView line);

    std::function<void(const QByteArray &)> m_onBlock;
    QByteArray m_line;
    bool m_lineTooLong = false;
    bool m_afterCr = false;
    QStringList m_data;
    qsizetype m_dataSize = 0;
    bool m_blockTooLong = false;
    bool m_failed = false;
};

// Keeps the one live event stream of the signed-in user open and publishes its
// events. A stream that ends or cannot be opened is tried again after a pause
// that doubles from 5 s up to 300 s; a "ready" event or reconnect() sets it back.
// The ApiClient must outlive the LiveClient.
class LiveClient {
public:
    // Starts a one-shot timer; dropping the handle stops it. Tests run time by hand.
    using StartTimer = velmora::StartTimer;

    static constexpr std::chrono::milliseconds firstPause{5000};
    static constexpr std::chrono::milliseconds longestPause{300000};

    explicit LiveClient(ApiClient &api, StartTimer startTimer = {});
    ~LiveClient();
    LiveClient(const LiveClient &) = delete;
    LiveClient &operator=(const LiveClient &) = delete;

    // Opens the stream unless already running.
    void start();
    // Closes the stream and cancels the retry; the pause is kept.
    void stop();
    // While running: drops the stream and opens a new one at once, the pause back at 5 s.
    void reconnect();
    bool running() const { return m_running; }

    // True from the first "ready" of a stream until it closes.
    const Observable<bool> &connected() const { return m_connected; }

    // Events reach listeners after the code that read them has returned, in the order received.
    LiveEventStream events() const;
    // Only the events whose type is one of `types`.
    LiveEventStream of(QSet<QString> types) const;

private:
    struct Connection;

    QCoro::Task<void> _connect();
    void _open(std::unique_ptr<ApiStream> stream);
    void _read(const std::shared_ptr<Connection> &connection);
    void _closed();
    void _drop();
    void _dispatch(const QByteArray &text);

    ApiClient &m_api;
    Observable<bool> m_connected{false};
    LiveEventStream::Channel m_channel;
    std::shared_ptr<Connection> m_connection;
    Subscription m_retry;
    std::chrono::milliseconds m_pause = firstPause;
    bool m_running = false;
    bool m_readySeen = false;

    StartTimer m_startTimer;
    quint64 m_attempt = 0; // an answer to an older attempt is dropped
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QObject m_delivery; // queued deliveries go with the client
};

} // namespace velmora
