/*
 * Turns times into text in a given language through ICU, with Qt doing the time zone conversion. A
 * skeleton is expanded to the language's pattern by a cached generator, the pattern becomes a
 * DateFormat, and dateFormat() keeps that object for later calls. The DateFormatting methods
 * choose the skeleton and go through that cache. Neither cache has a lock, so calls must not run
 * on several threads at once.
 */
#include "core/format/date_formatting.h"

#include "l10n/app_localizations.h"

#include <QLocale>
#include <QWidget>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <stdexcept>

namespace velmora {

namespace {

// Both strings hold UTF-16, so the units are copied as they are, with no conversion.
icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QString &languageCode)
{
    return icu::Locale(languageCode.toLatin1().constData());
}

// One generator per language: building one reads a lot of locale data.
icu::DateTimePatternGenerator &generator(const QString &languageCode)
{
    static std::map<QString, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    auto &slot = generators[languageCode];
    // A failure leaves the slot empty in the map, so the next call for that language tries again.
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::DateTimePatternGenerator::createInstance(icuLocale(languageCode), status));
        if (U_FAILURE(status) || !slot) {
            slot.reset();
            throw std::runtime_error(std::string("DateFormat: no date patterns for ") + languageCode.toStdString());
        }
    }
    return *slot;
}

// Throws when the language has no generator or the skeleton cannot be expanded, so a DateFormat
// never exists without a pattern.
QString bestPattern(const QString &languageCode, const QString &skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator(languageCode).getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        throw std::runtime_error("DateFormat: bad skeleton " + skeleton.toStdString());
    return fromIcu(pattern);
}

} // namespace

DateFormat::DateFormat(const QString &languageCode, const QString &skeleton, bool withTime)
{
    m_pattern = bestPattern(languageCode, skeleton);
    // The time is expanded on its own and joined with one space, so the language does not choose
    // what stands between date and time.
    if (withTime)
        m_pattern += QLatin1Char(' ') + bestPattern(languageCode, QStringLiteral("Hm"));
    UErrorCode status = U_ZERO_ERROR;
    m_format = std::make_unique<icu::SimpleDateFormat>(toIcu(m_pattern), icuLocale(languageCode), status);
    if (U_FAILURE(status))
        throw std::runtime_error("DateFormat: bad pattern " + m_pattern.toStdString());
    // Fields are formatted from the local wall-clock time, which Qt works out (see format()).
    m_format->setTimeZone(*icu::TimeZone::getGMT());
}

DateFormat::~DateFormat() = default;

QString DateFormat::format(const QDateTime &time) const
{
    const QDateTime local = time.toLocalTime();
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString out;
    m_format->format(UDate(wallClock.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

const DateFormat &dateFormat(const QString &languageCode, const QString &pattern, bool withTime)
{
    static std::map<QString, std::unique_ptr<DateFormat>> cache;
    // For example "en|yMMMd|false"; the flag is part of the key because it changes the pattern.
    const QString key = languageCode + QLatin1Char('|') + pattern + QLatin1Char('|') +
                        (withTime ? QLatin1String("true") : QLatin1String("false"));
    // Map nodes do not move when others are added, so references handed out earlier stay valid.
    auto &slot = cache[key];
    if (!slot) {
        try {
            slot = std::make_unique<DateFormat>(languageCode, pattern, withTime);
        } catch (...) {
            // Drops the empty slot, so the map holds only finished formats and a later call builds
            // afresh.
            cache.erase(key);
            throw;
        }
    }
    return *slot;
}

DateFormatting::DateFormatting(QString languageCode) : m_language(std::move(languageCode)) {}

// Only the language of the locale is kept, so views that differ just in territory share the same
// formats.
DateFormatting::DateFormatting(const QWidget *view)
    : m_language(QLocale::languageToCode(view->locale().language()))
{
}

QString DateFormatting::formatDate(const std::optional<QDateTime> &time) const
{
    if (!time || !time->isValid())
        return {};
    return dateFormat(m_language, QStringLiteral("yMMMd")).format(*time);
}

QString DateFormatting::formatDateTime(const std::optional<QDateTime> &time) const
{
    if (!time || !time->isValid())
        return {};
    return dateFormat(m_language, QStringLiteral("yMMMd"), true).format(*time);
}

QString DateFormatting::formatTime(const QDateTime &time) const
{
    return dateFormat(m_language, QStringLiteral("Hm")).format(time);
}

QString DateFormatting::timeAgo(const AppLocalizations &l10n, const std::optional<QDateTime> &time,
                                const QDateTime &now) const
{
    if (!time || !time->isValid())
        return {};
    // Whole units, truncated toward zero.
    const qint64 micros = time->msecsTo(now) * 1000;
    // Each unit is the whole elapsed time, not a remainder: 90 minutes gives minutes 90, hours 1
    // and days 0, so the checks must run from the smallest unit up.
    const qint64 minutes = micros / 60'000'000;
    const qint64 hours = micros / 3'600'000'000LL;
    const qint64 days = micros / 86'400'000'000LL;
    if (minutes < 1) // also every time in the future
        return l10n.justNow();
    if (hours < 1)
        return l10n.minutesAgo(minutes);
    if (days < 1)
        return l10n.hoursAgo(hours);
    // 6 days and 23 hours still gives days 6 and a relative text; a full 7 days gives the date.
    if (days > 6)
        return formatDate(time);
    return l10n.daysAgo(days);
}

} // namespace velmora
