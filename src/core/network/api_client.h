#pragma once

#include "core/network/api_auth.h"
#include "core/network/api_exception.h"
#include "core/network/json_read.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkRequest;

namespace velmora {

// Query entries in their order. Null and "" values are left out; a list is sent
// as its elements joined with "," (an empty list as the key alone).
using Query = std::vector<std::pair<QString, Json>>;
// Name → value pairs of a multipart form, in order (for files: field name → local path).
using FormFields = std::vector<std::pair<QString, QString>>;

// The live stream's answer once its head is in: the status, and the body still to be read.
class ApiStream {
public:
    explicit ApiStream(QNetworkReply *reply);
    ~ApiStream(); // closes
    ApiStream(const ApiStream &) = delete;
    ApiStream &operator=(const ApiStream &) = delete;

    int statusCode() const;
    // The body as it arrives (readyRead, finished, errorOccurred); it may have finished already.
    // Null once closed.
    QNetworkReply *body() const { return m_reply; }
    // Drops the connection. The reply emits finished while aborting: disconnect first.
    void close();

private:
    QPointer<QNetworkReply> m_reply;
};

// The one client of the service's REST API. Every failure of the service or
// the transport is an ApiException; an answer of the wrong shape is a JsonTypeError.
class ApiClient {
public:
    // `origin` replaces the build's API origin (tests point it at the stand-in).
    explicit ApiClient(std::function<QString()> languageCode, std::optional<QString> origin = std::nullopt);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Set once by the service container.
    ApiAuth *auth = nullptr;
    std::function<void(const QString &path)> onWrite;

    // How long the head of an answer may take; the body then takes as long as it takes.
    std::chrono::milliseconds headLimit = std::chrono::seconds(20);
    std::chrono::milliseconds uploadHeadLimit = std::chrono::seconds(180);

    const QString &origin() const { return m_origin; }

    // The decoded body: JSON, the text when it is not JSON, null when empty. A caller that
    // needs an object or a list says so with JsonRead::asObject or JsonRead::asList.
    // `Answer` is Json or JsonValue (read in place, the faster); the error body of an
    // ApiException is Json either way.
    template <typename Answer = Json>
    QCoro::Task<Answer> get(QString path, Query query = {}, bool authorised = true);
    template <typename Answer = Json>
    QCoro::Task<Answer> post(QString path, std::optional<Json> body = std::nullopt, bool authorised = true);
    template <typename Answer = Json> QCoro::Task<Answer> patch(QString path, Json body);
    template <typename Answer = Json> QCoro::Task<Answer> del(QString path, std::optional<Json> body = std::nullopt);
    // The raw body of an authorised GET.
    QCoro::Task<QByteArray> bytes(QString path, Query query = {});
    // A multipart form: the text fields, then one part per file, read from the local paths.
    template <typename Answer = Json> QCoro::Task<Answer> upload(QString path, FormFields files, FormFields fields = {});
    // GET "/events/" as a stream: answers once the head is in, whatever the status.
    QCoro::Task<std::unique_ptr<ApiStream>> stream();

    // "Mozilla/5.0 (<platform>) Velmora/1"
    static QString clientAgent();

private:
    struct Outgoing;
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    struct RefreshFlight;

    Outgoing _outgoing(QByteArray verb, QString path, const Query &query, const std::optional<Json> &body,
                       bool authorised) const;
    QNetworkRequest _headers(const QUrl &url, bool hasBody, bool sendToken, const QByteArray &accept) const;
    QUrl _uri(const QString &path, const Query &query) const;
    bool _isOrigin(const QUrl &url) const;
    QNetworkReply *_dispatch(const Outgoing &out);
    QCoro::Task<QNetworkReply *> _head(QNetworkReply *reply, std::chrono::milliseconds limit);
    QCoro::Task<Answer> _exchange(QNetworkReply *reply, std::chrono::milliseconds limit,
                                  std::optional<qint64> bodyLimit = JsonRead::maxBodyBytes);
    QCoro::Task<Answer> _request(Outgoing out);
    template <typename Decoded> QCoro::Task<Decoded> _send(Outgoing out);
    template <typename Decoded> static Decoded _result(Answer answer);
    template <typename Decoded> static Decoded _decode(const QByteArray &bytes);
    static Json _body(const QByteArray &bytes);
    QCoro::Task<bool> _refresh();
    QCoro::Task<void> _fly();
    QCoro::Task<bool> _rotate(std::optional<QString> refreshToken);

    QNetworkAccessManager m_http;
    QString m_origin;
    QUrl m_originUrl;
    bool m_originAllowed = false;
    std::function<QString()> m_languageCode;
    std::shared_ptr<RefreshFlight> m_refresh;
};

} // namespace velmora
