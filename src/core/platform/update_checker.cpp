/*
 * Fetches the release manifest from the web origin at intervals and publishes an offer when it
 * names a newer version than the installed one. start reads the installed version and enters
 * cycle, which awaits check and then schedules itself again with a delay that depends on the
 * result. check does the download and its limits, and apply turns the body into an offer or clears
 * it. dismiss withdraws the offer and remembers its version, which apply then holds back.
 */
#include "core/platform/update_checker.h"

#include "core/network/no_cookie_jar.h"

#include "core/debug_log.h"
#include "core/network/json_read.h"
#include "velmora_build_config.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <nlohmann/json.hpp>
#include <array>
#include <limits>
#include <stdexcept>

namespace velmora {

namespace {


// The three leading numbers; an ASCII-digit match, as the manifest's rule reads.
std::optional<std::array<qulonglong, 3>> versionParts(const QString &text)
{
    // Anchored only at the start: "1.2.3-beta" counts as 1.2.3, while "v1.2.3" and "1.2" give
    // none.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    std::array<qulonglong, 3> parts{};
    for (int i = 0; i < 3; ++i) {
        // Leading zeros and very long runs still compare as numbers.
        QString digits = m.captured(i + 1);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        bool ok = false;
        parts[i] = digits.toULongLong(&ok);
        // A number too large for 64 bits is taken as the largest value, so two such numbers
        // compare as equal.
        if (!ok)
            parts[i] = std::numeric_limits<qulonglong>::max();
    }
    return parts;
}

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

bool isNewerVersion(const QString &candidate, const QString &installed)
{
    const auto a = versionParts(candidate), b = versionParts(installed);
    if (!a || !b)
        return false;
    // Arrays compare from the first element on, as numbers: 1.10.0 is newer than 1.9.9 because 10
    // is greater than 9.
    return *a > *b;
}

UpdateChecker::UpdateChecker(VersionSource version, QUrl webOrigin, QObject *parent)
    : QObject(parent), m_version(std::move(version)),
      m_webOrigin(webOrigin.isEmpty() ? QUrl(QStringLiteral(VELMORA_WEB_ORIGIN)) : std::move(webOrigin))
{
    m_next.setSingleShot(true);
    m_schedule = [this](std::chrono::seconds delay, std::function<void()> run) {
        // Drops the connection of the previous round; otherwise each timeout would also run the
        // earlier callbacks, and the checks would multiply.
        m_next.disconnect(this);
        connect(&m_next, &QTimer::timeout, this, std::move(run));
        m_next.start(delay);
    };
}

QCoro::Task<void> UpdateChecker::start()
{
    try {
        // An absent version source is raised like one that fails; either way start ends here and
        // no check is ever scheduled by it.
        m_current.set(m_version ? m_version() : throw std::runtime_error("the installed version is unknown"));
    } catch (const std::exception &e) {
        logFailure("UpdateChecker", e);
        co_return;
    }
    co_await cycle();
}

QCoro::Task<void> UpdateChecker::cycle()
{
    const bool ok = co_await check();
    // The next round is set only after this check has ended, so the rounds of one cycle do not
    // overlap.
    m_schedule(ok ? afterSuccess : afterFailure, [this] { cycle(); });
}

QCoro::Task<bool> UpdateChecker::check()
{
    // A client of its own for each check, gone when the check is: on a later turn, since the
    // reply it owns may still be delivering its own signals when the check ends.
    struct LaterDelete {
        void operator()(QObject *o) const { o->deleteLater(); }
    };
    std::unique_ptr<QNetworkAccessManager, LaterDelete> network(new QNetworkAccessManager);
    refuseCookies(*network);
    QUrl address = m_webOrigin;
    address.setPath(QStringLiteral("/releases/desktop.json"));
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting finishes the reply with an error, which ends the wait below and takes the ordinary
    // failure path.
    connect(&limit, &QTimer::timeout, reply, [reply] { reply->abort(); });
    limit.start(m_answerLimit);
    bool tooLarge = false;
    // The announced total can end the download before the body has arrived. The local timer is the
    // connection's context, so the closure cannot run after tooLarge has gone out of scope.
    connect(reply, &QNetworkReply::downloadProgress, &limit, [reply, &tooLarge](qint64 received, qint64 total) {
        if (!tooLarge && (received > JsonRead::maxBodyBytes || total > JsonRead::maxBodyBytes)) {
            tooLarge = true;
            reply->abort();
        }
    });

    co_await reply;
    limit.stop();
    // Checked ahead of the error, which would report only a cancelled operation and not the reason
    // for it.
    if (tooLarge) {
        reply->deleteLater();
        logFailure("UpdateChecker", QStringLiteral("the manifest is larger than %1 bytes").arg(JsonRead::maxBodyBytes));
        co_return false;
    }
    // Without an HTTP answer, as when the host cannot be reached, this is 0; that case goes on to
    // the error check and is logged.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto error = reply->error();
    const QString errorString = reply->errorString();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    // Other statuses count as failures for the timing but are not worth a log line.
    if (status != 200 && status != 0)
        co_return false;
    if (error != QNetworkReply::NoError) {
        logFailure("UpdateChecker", errorString);
        co_return false;
    }
    try {
        apply(body);
    } catch (const std::exception &e) {
        logFailure("UpdateChecker", e);
        co_return false;
    }
    co_return true;
}

void UpdateChecker::apply(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        throw ManifestError("the manifest is not UTF-8");
    const std::optional<Json> parsed = JsonRead::parse(std::string_view(body.constData(), size_t(body.size())));
    if (!parsed)
        throw ManifestError("the manifest is not JSON");
    const Json &doc = *parsed;
    // A manifest without a release object is not a failure: the current offer stays and check
    // reports success.
    if (!doc.is_object() || !doc.contains("release") || !doc["release"].is_object())
        return;
    const Json &release = doc["release"];

    // An absent or null version stays empty, which is never newer, so it clears the offer further
    // down.
    QString version;
    if (auto it = release.find("version"); it != release.end() && !it->is_null()) {
        if (!it->is_string())
            throw ManifestError("release version is not a text");
        version = QString::fromStdString(it->get<std::string>());
    }
    // Only the same text is held back: after 2.1.0 is dismissed, 2.2.0 is offered again.
    if (m_dismissed && version == *m_dismissed) {
        m_offer.set(std::nullopt);
        return;
    }
    if (!isNewerVersion(version, m_current.value())) {
        m_offer.set(std::nullopt);
        return;
    }

    // The manifest lists installers for other systems only; this build's offer is the download page.
    const QString path = QStringLiteral("/download");
    const QUrl url = m_webOrigin.resolved(QUrl(path));
    // Only a web address is ever offered to open.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw ManifestError("download address is not a web address");
    m_offer.set(AppRelease{version, url});
}

void UpdateChecker::dismiss()
{
    const auto &offered = m_offer.value();
    // The version is taken before the offer is cleared. With no offer showing, this forgets an
    // earlier dismissal.
    m_dismissed = offered ? std::optional<QString>(offered->version) : std::nullopt;
    m_offer.set(std::nullopt);
}

} // namespace velmora
