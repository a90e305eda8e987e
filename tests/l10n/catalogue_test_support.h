#pragma once

// Shared by the tests of one language's catalogue.

#include <QList>
#include <QString>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/gen/catalogue_index.h"

namespace velmora::test {

// The locale answers the catalogue of `code`, whatever country or script it carries.
inline void checkLookup(const QString &locale, const QString &code)
{
    QVERIFY2(AppLocalizations::isSupported(locale), qPrintable(locale));
    QCOMPARE(lookupAppLocalizations(locale)->localeName(), code);
}

struct CatalogueText
{
    QString key;
    QString text;
};

// Every key's text, with the texts "A", "B", "C" as arguments, once per count.
inline QList<CatalogueText> allTexts(const AppLocalizations &l, std::initializer_list<qint64> counts)
{
    QList<CatalogueText> out;
    for (const auto &entry : l10n_index::entries) {
        for (qint64 count : counts) {
            const l10n_index::Args args{{u"A"_qs, u"B"_qs, u"C"_qs}, count, double(count)};
            out.append({QString::fromLatin1(entry.key), entry.call(l, args)});
        }
    }
    return out;
}

// Columns of a table that compares a finished text with the expected one.
inline void addTextColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
}

inline void compareTextRow()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

inline QString callWithCount(const AppLocalizations &l, const l10n_index::Entry &entry, qint64 count)
{
    const l10n_index::Args args{{u"A"_qs, u"B"_qs, u"C"_qs}, count, double(count)};
    return entry.call(l, args);
}

// For languages whose plural messages give only the form other: the text of
// every plural key for a count is its text for a marker count with the marker's
// digits replaced, so no count (0 and 1 included) picks a form of its own and
// the count prints without grouping.
inline void checkSingleFormForEveryCount(const AppLocalizations &l)
{
    const qint64 marker = 987654;
    for (const l10n_index::Entry &entry : l10n_index::entries) {
        const QString kinds = QString::fromLatin1(entry.kinds);
        if (!kinds.contains(u"count") && !kinds.contains(u"number"))
            continue;
        for (qint64 count : {0, 1, 2, 5, 21, 1200}) {
            QString expected = callWithCount(l, entry, marker);
            expected.replace(QString::number(marker), QString::number(count));
            const QString text = callWithCount(l, entry, count);
            QVERIFY2(text == expected, qPrintable(u"%1(%2): \"%3\", want \"%4\""_qs.arg(QLatin1String(entry.key))
                                                      .arg(count).arg(text, expected)));
        }
    }
}

} // namespace velmora::test
