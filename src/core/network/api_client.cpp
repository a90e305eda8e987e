#include "core/network/api_client.h"

#include "core/network/no_cookie_jar.h"

#include "core/debug_log.h"
#include "velmora_build_config.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>
#include <malloc.h>
#include <sys/utsname.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Wakes its awaiter once the reply has its head (or, asked for the end, once it
// finished), when the reply goes away, or when the limit passes.
class ReplyWait : public QObject {
    Q_OBJECT
public:
    enum class Until { head, end };

    ReplyWait(QNetworkReply *reply, Until until, std::optional<std::chrono::milliseconds> limit)
    {
        if (reply->isFinished() || (until == Until::head && hasHead(reply))) {
            m_settled = true;
            return;
        }
        if (until == Until::head)
            connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
                if (hasHead(reply))
                    settle();
            });
        connect(reply, &QNetworkReply::finished, this, &ReplyWait::settle);
        connect(reply, &QObject::destroyed, this, &ReplyWait::settle);
        if (limit) {
            m_timer.setSingleShot(true);
            connect(&m_timer, &QTimer::timeout, this, [this] {
                m_timedOut = true;
                settle();
            });
            m_timer.start(*limit);
        }
    }

    bool settled() const { return m_settled; }
    bool timedOut() const { return m_timedOut; }

    static bool hasHead(QNetworkReply *reply)
    {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }

Q_SIGNALS:
    void done();

private:
    void settle()
    {
        if (m_settled)
            return;
        m_settled = true;
        m_timer.stop();
        Q_EMIT done();
    }

    QTimer m_timer;
    bool m_settled = false;
    bool m_timedOut = false;
};

QCoro::Task<void> settle(ReplyWait &wait)
{
    if (!wait.settled()) {
        auto done = qCoro(&wait, &ReplyWait::done);
        co_await done;
    }
}

// Owns a reply for one exchange; the manager may have deleted it first.
struct ReplyHolder {
    explicit ReplyHolder(QNetworkReply *r) : reply(r) {}
    ~ReplyHolder()
    {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
    }
    QNetworkReply *release() { return std::exchange(reply, nullptr); }
    QPointer<QNetworkReply> reply;
};

// An answer the service gave, as opposed to a transport failure. Qt reports error
// statuses as errors of many kinds (400 is a protocol error, 407 a proxy one),
// so only the failures of the connection itself rule an answer out.
bool isAnswer(const QNetworkReply &reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    switch (const auto error = reply.error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProtocolFailure:
        return false;
    default:
        return error > QNetworkReply::UnknownProxyError; // below: connection and proxy failures
    }
}

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A refused answer may have taken megabytes for a moment; hand them back to the system.
void releaseFreedMemory()
{
    malloc_trim(0);
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// application/x-www-form-urlencoded, byte by byte: only letters, digits and -._~ stay.
QByteArray formEncode(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QByteArray queryText(const Json &value)
{
    if (value.is_string())
        return QByteArray::fromStdString(value.get_ref<const std::string &>());
    return QByteArray::fromStdString(value.dump());
}

// A name inside a quoted multipart header parameter, escaped as browsers do.
QByteArray quotedName(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace("\"", "%22");
    out.replace("\r", "%0D");
    out.replace("\n", "%0A");
    return out;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString platformPart()
{
    struct utsname system {};
    const QString machine = uname(&system) == 0 ? QString::fromUtf8(system.machine) : QStringLiteral("x86_64");
    return QStringLiteral("X11; Linux ") + machine;
}

} // namespace

// One request as the caller asked for it; sent again unchanged on the repeat after a refresh.
struct ApiClient::Outgoing {
    QByteArray verb;
    QString path; // as the caller gave it: the write report names it
    QUrl url;
    std::optional<QByteArray> body;
    bool sendToken = true;
    bool refreshOn401 = true;
    std::chrono::milliseconds limit{};
    QByteArray accept = "application/json";
    bool multipart = false;
    std::optional<qint64> bodyLimit = JsonRead::maxBodyBytes; // none for raw bytes
    FormFields files;
    FormFields fields;
};

// The one token refresh under way, shared by every request that met a 401 meanwhile.
struct ApiClient::RefreshFlight {
    std::optional<QString> token; // the refresh token it sends
    std::optional<bool> result;
    std::vector<std::coroutine_handle<>> waiters;

    // Holds a plain pointer: GCC 12 may destroy a temporary awaiter twice.
    struct Awaiter {
        RefreshFlight *flight;
        bool await_ready() const noexcept { return flight->result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
        bool await_resume() const { return *flight->result; }
    };
};

// ---------------------------------------------------------------------------

ApiStream::ApiStream(QNetworkReply *reply) : m_reply(reply) {}

ApiStream::~ApiStream()
{
    close();
}

int ApiStream::statusCode() const
{
    return m_reply ? statusOf(*m_reply) : 0;
}

void ApiStream::close()
{
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

// ---------------------------------------------------------------------------

ApiClient::ApiClient(std::function<QString()> languageCode, std::optional<QString> origin)
    : m_languageCode(std::move(languageCode))
{
    m_origin = origin.value_or(QString::fromUtf8(VELMORA_API_ORIGIN));
    if (m_origin.endsWith(QLatin1Char('/')))
        m_origin.chop(1);
    m_originUrl = QUrl(m_origin);
    const QString scheme = m_originUrl.scheme();
    m_originAllowed = m_originUrl.isValid() && !m_originUrl.host().isEmpty()
        && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(m_originUrl.host())));
    if (!m_originAllowed)
        logFailure("ApiClient", QStringLiteral("refusing the API origin %1: it must be https (http only on loopback)").arg(m_origin));
    // Qt's default would follow a redirect to another origin, bearer header and all.
    m_http.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    refuseCookies(m_http);
}

ApiClient::~ApiClient() = default;

QString ApiClient::clientAgent()
{
    static const QString agent = QStringLiteral("Mozilla/5.0 (") + platformPart() + QStringLiteral(") Velmora/1");
    return agent;
}

template <typename Answer> QCoro::Task<Answer> ApiClient::get(QString path, Query query, bool authorised)
{
    return _send<Answer>(_outgoing("GET", std::move(path), query, std::nullopt, authorised));
}

template <typename Answer> QCoro::Task<Answer> ApiClient::post(QString path, std::optional<Json> body, bool authorised)
{
    return _send<Answer>(_outgoing("POST", std::move(path), {}, body, authorised));
}

template <typename Answer> QCoro::Task<Answer> ApiClient::patch(QString path, Json body)
{
    return _send<Answer>(_outgoing("PATCH", std::move(path), {}, body, true));
}

template <typename Answer> QCoro::Task<Answer> ApiClient::del(QString path, std::optional<Json> body)
{
    return _send<Answer>(_outgoing("DELETE", std::move(path), {}, body, true));
}

QCoro::Task<QByteArray> ApiClient::bytes(QString path, Query query)
{
    Outgoing out = _outgoing("GET", std::move(path), query, std::nullopt, true);
    out.bodyLimit.reset(); // documents and images may be large; only an error body is read as JSON
    auto requesting = _request(std::move(out));
    Answer answer = co_await requesting;
    if (!isSuccess(answer.status))
        throw ApiException::fromBody(answer.status, _body(answer.body.left(int(JsonRead::maxBodyBytes))));
    co_return std::move(answer.body);
}

template <typename Answer> QCoro::Task<Answer> ApiClient::upload(QString path, FormFields files, FormFields fields)
{
    Outgoing out = _outgoing("POST", std::move(path), {}, std::nullopt, true);
    out.multipart = true;
    out.files = std::move(files);
    out.fields = std::move(fields);
    out.limit = uploadHeadLimit;
    return _send<Answer>(std::move(out));
}


QCoro::Task<std::unique_ptr<ApiStream>> ApiClient::stream()
{
    Outgoing out = _outgoing("GET", QStringLiteral("/events/"), {}, std::nullopt, true);
    out.accept = "text/event-stream";

    auto opening = _head(_dispatch(out), out.limit);
    QNetworkReply *reply = co_await opening;
    if (statusOf(*reply) == 401) {
        ReplyHolder first(reply); // on a repeat, the rest of the 401 is dropped with it
        auto refreshing = _refresh();
        if (co_await refreshing) {
            auto reopening = _head(_dispatch(out), out.limit);
            QNetworkReply *again = co_await reopening;
            co_return std::make_unique<ApiStream>(again);
        }
        reply = first.release();
        if (!reply)
            throw ApiException::network();
    }
    co_return std::make_unique<ApiStream>(reply);
}

// --- The pipeline ------------------------------------------------------------

ApiClient::Outgoing ApiClient::_outgoing(QByteArray verb, QString path, const Query &query, const std::optional<Json> &body,
                                         bool authorised) const
{
    Outgoing out;
    out.verb = std::move(verb);
    out.url = _uri(path, query);
    out.path = std::move(path);
    if (body)
        out.body = QByteArray::fromStdString(body->dump());
    out.sendToken = out.refreshOn401 = authorised;
    out.limit = headLimit;
    return out;
}

QNetworkRequest ApiClient::_headers(const QUrl &url, bool hasBody, bool sendToken, const QByteArray &accept) const
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", accept);
    request.setRawHeader("X-Velmora-Client", "app");
    request.setRawHeader("User-Agent", clientAgent().toUtf8());
    request.setRawHeader("Accept-Language", (m_languageCode ? m_languageCode() : QStringLiteral("en")).toUtf8());
    if (hasBody)
        request.setRawHeader("Content-Type", "application/json");
    // The token goes to the API origin only, whatever a path makes of the address.
    if (sendToken && auth && _isOrigin(url)) {
        if (const auto token = auth->accessToken())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    // The service keeps no cookie session; Qt's jar would add headers of its own.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QUrl ApiClient::_uri(const QString &path, const Query &query) const
{
    QUrl url(m_origin + path);
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty()))
            continue;
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += formEncode(key.toUtf8());
        if (value.is_array()) {
            if (value.empty())
                continue; // the key alone
            QByteArray joined;
            bool first = true;
            for (const Json &element : value) {
                if (!std::exchange(first, false))
                    joined += ',';
                joined += queryText(element);
            }
            encoded += '=' + formEncode(joined);
        } else {
            encoded += '=' + formEncode(queryText(value));
        }
    }
    if (!encoded.isEmpty())
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

bool ApiClient::_isOrigin(const QUrl &url) const
{
    const auto defaultPort = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return url.scheme() == m_originUrl.scheme() && url.host() == m_originUrl.host()
        && defaultPort(url) == defaultPort(m_originUrl) && url.userInfo().isEmpty();
}

QNetworkReply *ApiClient::_dispatch(const Outgoing &out)
{
    if (!out.multipart) {
        if (!m_originAllowed)
            throw ApiException::network();
        QNetworkRequest request = _headers(out.url, out.body.has_value(), out.sendToken, out.accept);
        if (out.verb == "GET")
            return m_http.get(request);
        // A custom verb keeps Qt from inventing a Content-Type for a POST without a body.
        return out.body ? m_http.sendCustomRequest(request, out.verb, *out.body) : m_http.sendCustomRequest(request, out.verb);
    }

    // Every file is found and opened before anything is sent.
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : out.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedName(name) + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    for (const auto &[name, localPath] : out.files) {
        const QFileInfo info(localPath);
        auto *file = new QFile(localPath, form.get());
        if (!info.isFile() || !file->open(QIODevice::ReadOnly))
            throw ApiException::file();
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"" + quotedName(name) + "\"; filename=\"" + quotedName(info.fileName()) + '"');
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setBodyDevice(file);
        form->append(part);
    }
    if (!m_originAllowed)
        throw ApiException::network();
    QNetworkReply *reply = m_http.post(_headers(out.url, false, out.sendToken, out.accept), form.get());
    form.release()->setParent(reply);
    return reply;
}

// Waits for the head only; answers the reply, still being read, or fails with "network".
QCoro::Task<QNetworkReply *> ApiClient::_head(QNetworkReply *sent, std::chrono::milliseconds limit)
{
    ReplyHolder holder(sent);
    ReplyWait head(sent, ReplyWait::Until::head, limit);
    auto settling = settle(head);
    co_await settling;
    if (!holder.reply || head.timedOut() || !isAnswer(*holder.reply))
        throw ApiException::network();
    co_return holder.release();
}

// One exchange: the head within the limit, then the whole body. With a body
// limit, a body that grows beyond it is refused as it arrives: the exchange is
// aborted and nothing of it is kept.
QCoro::Task<ApiClient::Answer> ApiClient::_exchange(QNetworkReply *sent, std::chrono::milliseconds limit,
                                                    std::optional<qint64> bodyLimit)
{
    auto heading = _head(sent, limit);
    QNetworkReply *headed = co_await heading;
    ReplyHolder holder(headed);
    QByteArray body;
    bool tooLarge = false;
    if (bodyLimit) {
        const QVariant length = headed->header(QNetworkRequest::ContentLengthHeader);
        tooLarge = length.isValid() && length.toLongLong() > *bodyLimit;
        // Taken out of the reply as it comes, so that only one copy ever grows.
        const auto take = [&body, &tooLarge, headed, limit = *bodyLimit] {
            if (tooLarge)
                return;
            if (body.size() + headed->bytesAvailable() > limit) {
                tooLarge = true;
                body = QByteArray();
                // Not from inside its own signal: the wait below ends on a later turn.
                QMetaObject::invokeMethod(headed, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            body += headed->readAll();
        };
        QObject receiver; // goes before `body` does, and the connection with it
        if (!tooLarge) {
            take();
            QObject::connect(headed, &QIODevice::readyRead, &receiver, take);
            ReplyWait end(holder.reply, ReplyWait::Until::end, std::nullopt);
            auto settling = settle(end);
            co_await settling;
            if (holder.reply)
                take();
        }
        if (tooLarge) {
            body = QByteArray();
            releaseFreedMemory();
            throw ApiException::tooLarge();
        }
    } else {
        ReplyWait end(holder.reply, ReplyWait::Until::end, std::nullopt);
        auto settling = settle(end);
        co_await settling;
        if (holder.reply)
            body = holder.reply->readAll();
    }
    if (!holder.reply || !isAnswer(*holder.reply))
        throw ApiException::network();
    co_return Answer{statusOf(*holder.reply), std::move(body)};
}

QCoro::Task<ApiClient::Answer> ApiClient::_request(Outgoing out)
{
    auto first = _exchange(_dispatch(out), out.limit, out.bodyLimit);
    Answer answer = co_await first;
    if (answer.status == 401 && out.refreshOn401) {
        auto refreshing = _refresh();
        if (co_await refreshing) {
            auto repeat = _exchange(_dispatch(out), out.limit, out.bodyLimit); // headers anew, with the new token
            answer = co_await repeat;
        }
    }
    co_return answer;
}

template <typename Decoded> QCoro::Task<Decoded> ApiClient::_send(Outgoing out)
{
    auto requesting = _request(out);
    Answer answer = co_await requesting;
    Decoded result = _result<Decoded>(std::move(answer));
    if (out.verb != "GET" && onWrite)
        onWrite(out.path);
    co_return result;
}

template <typename Decoded> Decoded ApiClient::_result(Answer answer)
{
    const QByteArray body = std::exchange(answer.body, QByteArray());
    if (!isSuccess(answer.status))
        throw ApiException::fromBody(answer.status, _body(body));
    return _decode<Decoded>(body);
}

// Empty gives null; JSON gives its value; anything else its text, malformed UTF-8 replaced.
// A text nested too deeply is no JSON either, so it reads as its text.
template <typename Decoded> Decoded ApiClient::_decode(const QByteArray &bytes)
{
    const auto parse = [](std::string_view text) {
        if constexpr (std::is_same_v<Decoded, JsonValue>)
            return JsonValue::parse(text);
        else
            return JsonRead::parse(text);
    };
    if (bytes.isEmpty())
        return Decoded();
    if (auto parsed = parse(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return std::move(*parsed);
    std::string text = QString::fromUtf8(bytes).toStdString();
    if (auto parsed = parse(text)) // JSON whose only fault was a malformed sequence in a text
        return std::move(*parsed);
    if constexpr (std::is_same_v<Decoded, JsonValue>)
        return JsonValue::from(Json(std::move(text)));
    else
        return Json(std::move(text));
}

Json ApiClient::_body(const QByteArray &bytes)
{
    return _decode<Json>(bytes);
}

// --- Token refresh -------------------------------------------------------------

QCoro::Task<bool> ApiClient::_refresh()
{
    // A refresh under way for another session (signed out, someone else signed in) is not this one's.
    const std::optional<QString> token = auth ? auth->refreshToken() : std::nullopt;
    std::shared_ptr<RefreshFlight> flight = m_refresh;
    if (!flight || flight->token != token) {
        flight = std::make_shared<RefreshFlight>();
        flight->token = token;
        m_refresh = flight;
        _fly();
    }
    const bool refreshed = co_await RefreshFlight::Awaiter{flight.get()};
    co_return refreshed;
}

// Runs the refresh in the slot; nobody awaits it, the flight's waiters are resumed instead.
QCoro::Task<void> ApiClient::_fly()
{
    const std::shared_ptr<RefreshFlight> flight = m_refresh;
    auto rotating = _rotate(flight->token);
    const bool refreshed = co_await rotating;
    // The slot empties before anyone resumes: a 401 from here on starts a new refresh.
    if (m_refresh == flight)
        m_refresh.reset();
    flight->result = refreshed;
    const auto waiters = std::exchange(flight->waiters, {});
    for (const auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<bool> ApiClient::_rotate(std::optional<QString> refreshToken)
{
    if (!auth || !refreshToken)
        co_return false;
    if (!m_originAllowed)
        co_return false;
    try {
        const QUrl url(m_origin + QStringLiteral("/auth/refresh/"));
        const Json body = {{"refresh", refreshToken->toStdString()}};
        QNetworkReply *sent = m_http.sendCustomRequest(_headers(url, true, false, "application/json"), "POST",
                                                       QByteArray::fromStdString(body.dump()));
        // The whole exchange, body included, has the limit here.
        QTimer::singleShot(headLimit, sent, [sent] { sent->abort(); });
        auto exchanging = _exchange(sent, headLimit);
        const Answer answer = co_await exchanging;
        // The answer belongs to the session that sent this token; a session ended or
        // begun meanwhile is not touched.
        if (!auth || auth->refreshToken() != refreshToken)
            co_return false;

        if (isSuccess(answer.status)) {
            const Json tokens = JsonRead::parse(std::string_view(answer.body.constData(), size_t(answer.body.size())))
                                    .value_or(Json()); // strict: bad UTF-8 is no token pair
            const auto access = JsonRead::stringOrNull(tokens, "access");
            if (!access)
                co_return false;
            auto saving = auth->saveTokens(*access, JsonRead::stringOrNull(tokens, "refresh"));
            co_await saving;
            co_return true;
        }
        if (answer.status == 400 || answer.status == 401) {
            auto clearing = auth->clear();
            co_await clearing;
        }
        co_return false;
    } catch (...) {
        // No network, a time-out, an answer that is not a token pair: the session stays as it is.
        co_return false;
    }
}

// The two kinds of answer the verbs give.
#define VELMORA_API_VERBS(Answer)                                                                                      \
    template QCoro::Task<Answer> ApiClient::get<Answer>(QString, Query, bool);                                          \
    template QCoro::Task<Answer> ApiClient::post<Answer>(QString, std::optional<Json>, bool);                           \
    template QCoro::Task<Answer> ApiClient::patch<Answer>(QString, Json);                                               \
    template QCoro::Task<Answer> ApiClient::del<Answer>(QString, std::optional<Json>);                                  \
    template QCoro::Task<Answer> ApiClient::upload<Answer>(QString, FormFields, FormFields);
VELMORA_API_VERBS(Json)
VELMORA_API_VERBS(JsonValue)
#undef VELMORA_API_VERBS

} // namespace velmora

#include "api_client.moc"
