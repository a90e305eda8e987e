#pragma once

// Shared checks of the per-language catalogue tests.

#include <QList>
#include <QString>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/gen/catalogue_index.h"

namespace velmora::test {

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

// The locale, with or without a country, answers the catalogue of `code`.
inline void checkLookup(const QString &locale, const QString &code)
{
    QVERIFY(AppLocalizations::isSupported(locale));
    const auto found = lookupAppLocalizations(locale);
    QCOMPARE(found->localeName(), code);
    QCOMPARE(found->back(), lookupAppLocalizations(code)->back());
}

} // namespace velmora::test
