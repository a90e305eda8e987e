#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

class QWidget;

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace velmora {

class AppLocalizations;

// A locale-aware date format built from a date skeleton: the language chooses the order,
// separators and names. With the time flag the "Hm" skeleton follows, after one space.
class DateFormat {
public:
    DateFormat(const QString &languageCode, const QString &skeleton, bool withTime);
    ~DateFormat();
    DateFormat(const DateFormat &) = delete;
    DateFormat &operator=(const DateFormat &) = delete;

    // The pattern the skeleton expanded to ("MMM d, y" for "yMMMd" in English).
    QString pattern() const { return m_pattern; }
    // The time in the computer's local time zone.
    QString format(const QDateTime &time) const;

private:
    QString m_pattern;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// The format of a language, skeleton and time flag: built on first use, then the same object for
// the life of the program.
const DateFormat &dateFormat(const QString &languageCode, const QString &pattern, bool withTime = false);

// Dates and times as a view shows them, in its language. No time gives an empty text.
class DateFormatting {
public:
    explicit DateFormatting(QString languageCode);
    // The language of the view's locale.
    explicit DateFormatting(const QWidget *view);

    const QString &languageCode() const { return m_language; }

    // "yMMMd".
    QString formatDate(const std::optional<QDateTime> &time) const;
    // "yMMMd" followed by hours and minutes.
    QString formatDateTime(const std::optional<QDateTime> &time) const;
    // "Hm".
    QString formatTime(const QDateTime &time) const;
    // "just now", minutes, hours or days ago, and the date from seven days on; a time in the future is "just now".
    QString timeAgo(const AppLocalizations &l10n, const std::optional<QDateTime> &time,
                    const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

private:
    QString m_language;
};

} // namespace velmora
