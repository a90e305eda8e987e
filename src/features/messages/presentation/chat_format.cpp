/*
 * Turns raw chat values into what the chat's widgets show or request: a time into a day caption, a
 * byte count into a size, a stored path into a fetchable address. The functions keep no state of
 * their own; those given a widget read its language or services through it on each call.
 */
#include "features/messages/presentation/chat_format.h"

#include "app/app_services.h"
#include "core/format/date_formatting.h"
#include "core/format/number_format.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QUrl>

#include <cmath>

namespace velmora {

QString dayLabel(const QWidget *context, const QDateTime &time, const QDateTime &now)
{
    const QDate day = time.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    // Positive for past days and negative for future ones, so a time dated tomorrow gives -1 and
    // falls through to the written date.
    const qint64 days = day.daysTo(today);
    const AppLocalizations &l10n = L10nContext::l10n(context);
    if (days == 0)
        return l10n.dateToday();
    if (days == 1)
        return l10n.commonYesterday();
    const DateFormatting formatting(context);
    const QString skeleton = day.year() == today.year() ? QStringLiteral("MMMEd") : QStringLiteral("yMMMEd");
    return dateFormat(formatting.languageCode(), skeleton).format(time);
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QString fileSizeLabel(const AppLocalizations &l10n, qint64 bytes)
{
    if (bytes < 1024)
        return l10n.chatSizeBytes(QString::number(bytes));
    double value = double(bytes) / 1024;
    int unit = 0; // KB, MB, GB
    // Stops at GB, so a larger file only gets a larger number. For example, 5,242,880 bytes are
    // 5120 KB, then 5 MB, shown with one decimal because 5 is below 10.
    while (value >= 1024 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    const QString number = value < 10 ? formatNumber(value, 1) : formatNumber(std::round(value), 0);
    switch (unit) {
    case 0:
        return l10n.chatSizeKb(number);
    case 1:
        return l10n.chatSizeMb(number);
    default:
        return l10n.chatSizeGb(number);
    }
}

std::vector<std::pair<QByteArray, QByteArray>> authHeaders(const QWidget *context)
{
    const auto token = AppServicesScope::of(context).auth().accessToken();
    if (!token || token->isEmpty())
        return {};
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()}};
}

QString absoluteUrl(const QString &url, const QString &origin)
{
    const QUrl given(url, QUrl::StrictMode);
    if (!given.scheme().isEmpty()) {
        const QString scheme = given.scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        return web && given.isValid() && !given.host().isEmpty() ? url : QString();
    }
    // All trailing slashes go, and one is put back below when the path lacks its own; without it
    // the start of a path could run on into the host name.
    QString base = origin;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString joined = base + (url.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + url;
    const QUrl home(base);
    const QUrl result(joined, QUrl::StrictMode);
    // The joined text is parsed again because joining can change what it means; a mismatch or any
    // user info gives the empty string, which the image widgets take as no address.
    if (!result.isValid() || result.scheme() != home.scheme() || result.host() != home.host()
        || result.port() != home.port() || !result.userInfo().isEmpty())
        return {};
    return joined;
}

QString absoluteUrl(const QWidget *context, const QString &url)
{
    return absoluteUrl(url, AppServicesScope::of(context).api().origin());
}

} // namespace velmora
