#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

#include "l10n/plural_rule.h"

namespace velmora {

// The message catalogue: every text the client shows, in one language. A plain
// key is an accessor; a key with parameters takes its arguments by position and
// answers the finished text. Callers format dates, sizes and amounts before
// passing them. Immutable; one concrete class per language.
class AppLocalizations
{
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // The bare language code the catalogue was built for ("en"); plural forms
    // are chosen under it.
    const QString &localeName() const { return m_localeName; }

    // Language codes without country, English first: it is the fallback.
    static QStringList supportedLocales();
    // Whether a catalogue exists for the locale's language ("en_GB", "zh-Hant-TW").
    static bool isSupported(QStringView locale);

#include "l10n/gen/app_localizations_keys.inc"

protected:
    explicit AppLocalizations(QString localeName);

    // choosePluralForm under this catalogue's language.
    PluralForm pluralForm(double count, PluralForms forms) const;
    // A number as its shortest decimal text, never in exponent notation.
    static QString numberText(double number);

private:
    QString m_localeName;
};

// A new catalogue for the locale's language; country and script are ignored.
// Throws std::invalid_argument for a language without a catalogue.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView locale);

} // namespace velmora
