/*
 * Checks dates and times as shown in English, German and Arabic, from the single patterns up to
 * the functions the views call. Times go in as UTC and come out in the local zone, so the expected
 * texts hold only when the process runs in the zone named below. dateFormat() hands out shared
 * format objects, and DateFormatting gives the date, time and "ago" texts for one language. The
 * relative times are measured from a fixed moment passed in, so the clock plays no part.
 */
#include "core/format/date_formatting.h"
#include "l10n/app_localizations.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora;

// Runs with TZ=Europe/Berlin: UTC+1 in winter, UTC+2 in summer.
class TestDateFormatting : public QObject {
    Q_OBJECT

private slots:
    void patternsInEachLanguage_data();
    void patternsInEachLanguage();
    void viewFunctions_data();
    void viewFunctions();
    void noTimeGivesEmptyText();
    void formatsAreCachedPerLanguagePatternAndTimeFlag();
    void timeAgo_data();
    void timeAgo();
    void timeAgoWithoutTime();
};

namespace {
// Shown as 14:07 in Berlin; the seconds do not appear in any expected text.
const QDateTime winter(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC);
// 22:30 UTC is already the next day in Berlin.
const QDateTime summerNight(QDate(2024, 7, 28), QTime(22, 30), Qt::UTC);

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

void TestDateFormatting::patternsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en yMMMd") << "en" << "yMMMd" << false << winter << "Mar 5, 2024";
    QTest::newRow("en yMMMd time") << "en" << "yMMMd" << true << winter << "Mar 5, 2024 14:07";
    // Date and time both move to local time: 22:30 UTC on the 28th is 00:30 on the 29th.
    QTest::newRow("en yMMMd time, next local day") << "en" << "yMMMd" << true << summerNight << "Jul 29, 2024 00:30";
    // The pattern is a time already, so the flag that appends one stays false.
    QTest::newRow("en Hm") << "en" << "Hm" << false << winter << "14:07";
    QTest::newRow("en yMMMM") << "en" << "yMMMM" << false << winter << "March 2024";
    QTest::newRow("en yMMMMd") << "en" << "yMMMMd" << false << winter << "March 5, 2024";
    QTest::newRow("en E") << "en" << "E" << false << winter << "Tue";
    QTest::newRow("en MMMEd") << "en" << "MMMEd" << false << summerNight << "Mon, Jul 29";

    QTest::newRow("de yMMMd") << "de" << "yMMMd" << false << winter << u("5. März 2024");
    // July is written out in the German medium date and has no dot; only the day number has one.
    QTest::newRow("de yMMMd time") << "de" << "yMMMd" << true << summerNight << "29. Juli 2024 00:30";
    QTest::newRow("de Hm") << "de" << "Hm" << false << summerNight << "00:30";
    QTest::newRow("de yMMMMd") << "de" << "yMMMMd" << false << winter << u("5. März 2024");
    // The weekday alone has no dot, but in front of a date it does, as in the row below.
    QTest::newRow("de E") << "de" << "E" << false << winter << "Di";
    QTest::newRow("de MMMEd") << "de" << "MMMEd" << false << winter << u("Di., 5. März");

    QTest::newRow("ar yMMMd") << "ar" << "yMMMd" << false << winter << u("٥ مارس ٢٠٢٤");
    // The digits of the time are Arabic too, not just those of the date.
    QTest::newRow("ar yMMMd time") << "ar" << "yMMMd" << true << winter << u("٥ مارس ٢٠٢٤ ١٤:٠٧");
    QTest::newRow("ar Hm") << "ar" << "Hm" << false << summerNight << u("٠٠:٣٠");
    QTest::newRow("ar yMMMM") << "ar" << "yMMMM" << false << summerNight << u("يوليو ٢٠٢٤");
    QTest::newRow("ar MMMEd") << "ar" << "MMMEd" << false << winter << u("الثلاثاء، ٥ مارس");
}

void TestDateFormatting::patternsInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, pattern);
    QFETCH(bool, withTime);
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(dateFormat(language, pattern, withTime).format(time), expected);
}

void TestDateFormatting::viewFunctions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");

    QTest::newRow("en") << "en" << "Jul 29, 2024" << "Jul 29, 2024 00:30" << "00:30";
    QTest::newRow("de") << "de" << "29. Juli 2024" << "29. Juli 2024 00:30" << "00:30";
    QTest::newRow("ar") << "ar" << u("٢٩ يوليو ٢٠٢٤") << u("٢٩ يوليو ٢٠٢٤ ٠٠:٣٠") << u("٠٠:٣٠");
}

void TestDateFormatting::viewFunctions()
{
    QFETCH(QString, language);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    const DateFormatting f(language);
    QCOMPARE(f.formatDate(summerNight), date);
    QCOMPARE(f.formatDateTime(summerNight), dateTime);
    // Midnight reads 00, not 24 or 12.
    QCOMPARE(f.formatTime(summerNight), time);
    // The same instant given in another zone is shown the same, in local time.
    QCOMPARE(f.formatDateTime(summerNight.toTimeZone(QTimeZone("America/New_York"))), dateTime);
}

void TestDateFormatting::noTimeGivesEmptyText()
{
    const DateFormatting f(QStringLiteral("en"));
    QCOMPARE(f.formatDate(std::nullopt), QString());
    QCOMPARE(f.formatDateTime(std::nullopt), QString());
    // An invalid QDateTime is treated like a missing one.
    QCOMPARE(f.formatDate(QDateTime()), QString());
}

void TestDateFormatting::formatsAreCachedPerLanguagePatternAndTimeFlag()
{
    // Kept as a reference, because the test is about the identity of the object: equal addresses
    // mean that the format was not built twice.
    const DateFormat &plain = dateFormat(QStringLiteral("de"), QStringLiteral("yMMMd"));
    QCOMPARE(&dateFormat(QStringLiteral("de"), QStringLiteral("yMMMd"), false), &plain);
    const DateFormat &withTime = dateFormat(QStringLiteral("de"), QStringLiteral("yMMMd"), true);
    // The flag has to be part of the cache key, or dates would appear with a time or lose it,
    // depending on which was asked for first.
    QVERIFY(&withTime != &plain);
    QCOMPARE(&dateFormat(QStringLiteral("de"), QStringLiteral("yMMMd"), true), &withTime);
    // Another language builds its own, and the first stays cached.
    QVERIFY(&dateFormat(QStringLiteral("en"), QStringLiteral("yMMMd")) != &plain);
    // Adding the English format must neither replace nor move the German one, since callers may
    // hold on to the reference.
    QCOMPARE(&dateFormat(QStringLiteral("de"), QStringLiteral("yMMMd")), &plain);
}

void TestDateFormatting::timeAgo_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour;
    QTest::newRow("now") << qint64(0) << "just now";
    QTest::newRow("59 s") << qint64(59) << "just now";
    // A time ahead of now, as clocks that differ can give, must not lead to a negative count.
    QTest::newRow("future") << qint64(-5 * minute) << "just now";
    QTest::newRow("60 s") << minute << "1 minute ago";
    // Units are cut, not rounded: 119 s is one whole minute, and 3599 s is 59 minutes.
    QTest::newRow("119 s") << qint64(119) << "1 minute ago";
    QTest::newRow("59 min 59 s") << hour - 1 << "59 minutes ago";
    QTest::newRow("1 h") << hour << "1 hour ago";
    QTest::newRow("23 h 59 min") << day - minute << "23 hours ago";
    QTest::newRow("24 h") << day << "1 day ago";
    // 6 days and 23 hours is the last hour-step before the text changes to a date.
    QTest::newRow("6 d 23 h") << 7 * day - hour << "6 days ago";
    // From seven days on, the date itself (Berlin time: 2024-03-05 14:07 minus 7 days).
    QTest::newRow("7 d") << 7 * day << "Feb 27, 2024";
    // Counted back over the leap day: 40 days before March 5, 2024 is January 25.
    QTest::newRow("40 d") << 40 * day << "Jan 25, 2024";
}

void TestDateFormatting::timeAgo()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const auto en = lookupAppLocalizations(u"en");
    const QDateTime now = winter;
    // Subtracting the seconds from now makes a negative column value a time in the future.
    QCOMPARE(DateFormatting(QStringLiteral("en")).timeAgo(*en, now.addSecs(-secondsAgo), now), expected);
}

void TestDateFormatting::timeAgoWithoutTime()
{
    const auto en = lookupAppLocalizations(u"en");
    // No time gives an empty text here too, not "just now".
    QCOMPARE(DateFormatting(QStringLiteral("en")).timeAgo(*en, std::nullopt, winter), QString());
}

QTEST_GUILESS_MAIN(TestDateFormatting)
#include "test_date_formatting.moc"
