/*
 * Decides whether an address may leave the program and, if so, hands it to the platform's opener
 * and waits for the answer. The rules sit in static functions that depend on their arguments
 * alone; open applies them with the loopback setting kept at construction. A refusal, an absent
 * plug-in and a failure reported by the desktop each end in a log line and false.
 */
#include "core/platform/address_opener.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "velmora/engine/plugins.h"

#include <QHostAddress>

namespace velmora {

namespace {

constexpr char className[] = "AddressOpener";

} // namespace

AddressOpener::AddressOpener(std::shared_ptr<engine::UrlOpener> platform, bool loopbackOrigins)
    : m_platform(std::move(platform)), m_loopback(loopbackOrigins)
{
}

bool AddressOpener::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool AddressOpener::allows(const QUrl &url, Purpose purpose, bool loopbackOrigins)
{
    if (!url.isValid() || url.isRelative())
        return false;
    if (purpose == Purpose::localFile)
        return url.isLocalFile() && url.host().isEmpty() && !url.toLocalFile().isEmpty();
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"http")
        return loopbackOrigins && isLoopbackHost(url.host());
    if (scheme == u"otpauth")
        return purpose == Purpose::authenticator;
    return false;
}

QCoro::Task<bool> AddressOpener::open(QUrl url, Purpose purpose) const
{
    // Only the scheme goes to the log: an address may carry a secret (an authenticator key, a token).
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme();
    if (!allows(url, purpose)) {
        logFailure(className, QStringLiteral("refused to open an address of the scheme ") + scheme);
        co_return false;
    }
    // The coroutine's own reference keeps the opener alive through the wait, even if this object
    // goes meanwhile; no member is read after it.
    std::shared_ptr<engine::UrlOpener> platform = m_platform;
    if (!platform) {
        logFailure(className, QStringLiteral("no url-opener plug-in is registered"));
        co_return false;
    }
    PlatformCall<bool> call([platform, url](PlatformCall<bool>::Answer answer) { platform->open(url, answer); });
    const bool ok = co_await call;
    if (!ok)
        logFailure(className, QStringLiteral("the desktop could not open an address of the scheme ") + scheme);
    co_return ok;
}

} // namespace velmora
