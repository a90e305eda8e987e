/*
 * Maps a locale name to a message catalogue and gives catalogues their shared plural and number
 * helpers. Names are first reduced to a bare language code, which is matched against a fixed list
 * before the registry is asked for a catalogue. An unmatched language comes out as null
 * internally, which becomes false in isSupported() and an exception in lookupAppLocalizations().
 */
#include "l10n/app_localizations.h"

#include "l10n/catalogue_registry.h"

#include <QLocale>

#include <charconv>
#include <stdexcept>

namespace velmora {

namespace {

// The order in which a locale's language is compared.
constexpr QStringView lookupOrder[] = {u"ar", u"de", u"en", u"fr", u"ja", u"ko", u"ru", u"tr", u"uz", u"zh"};
// The order handed to the root view: English first, as the fallback.
constexpr QStringView supportedOrder[] = {u"en", u"ar", u"de", u"fr", u"ja", u"ko", u"ru", u"tr", u"uz", u"zh"};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The language of "zh_TW", "zh-Hant-TW" or "en_US.UTF-8", with deprecated codes
// replaced by their current ones ("iw" becomes "he").
QString languageCode(QStringView locale)
{
    // Stops at the first character that is not an ASCII letter, so "zh-Hant-TW" gives "zh" and an
    // empty name gives an empty code.
    qsizetype end = 0;
    while (end < locale.size() && isAsciiLetter(locale[end]))
        ++end;
    const QString code = locale.first(end).toString().toLower();
    const QLocale::Language language = QLocale::codeToLanguage(code);
    // A code Qt does not know is kept as typed; it then matches nothing in the lookup list.
    return language == QLocale::AnyLanguage ? code : QLocale::languageToCode(language);
}

std::unique_ptr<AppLocalizations> catalogueFor(QStringView locale)
{
    const QString code = languageCode(locale);
    for (QStringView known : lookupOrder) {
        if (known == code)
            return l10n_detail::makeCatalogue(known);
    }
    return nullptr;
}

} // namespace

AppLocalizations::AppLocalizations(QString localeName)
    : m_localeName(std::move(localeName))
{
}

AppLocalizations::~AppLocalizations() = default;

QStringList AppLocalizations::supportedLocales()
{
    QStringList codes;
    for (QStringView code : supportedOrder) {
        // Builds each catalogue just to see whether it exists, so a listed language without data
        // is left out of the result.
        if (l10n_detail::makeCatalogue(code))
            codes.append(code.toString());
    }
    return codes;
}

bool AppLocalizations::isSupported(QStringView locale)
{
    return catalogueFor(locale) != nullptr;
}

PluralForm AppLocalizations::pluralForm(double count, PluralForms forms) const
{
    // Uses the catalogue's own language, not the locale that was asked for, so the plural form
    // fits the language of the text.
    return choosePluralForm(m_localeName, count, forms);
}

QString AppLocalizations::numberText(double number)
{
    // Negative zero compares equal to 0, so this assignment drops its sign.
    if (number == 0)
        number = 0; // no "-0"
    // Very small values need the room: 5e-324 takes 326 characters in fixed notation. The text is
    // not null-terminated, which is why its length is passed on below.
    char buffer[400]; // room for the longest fixed-notation double
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView locale)
{
    if (auto catalogue = catalogueFor(locale))
        return catalogue;
    const QString message = QStringLiteral(
        "AppLocalizations.delegate failed to load unsupported locale \"%1\". "
        "This points to a fault in the step that generates the catalogue. "
        "Please report it with a sample that shows it and the configuration the catalogue was generated with.")
                                .arg(locale);
    throw std::invalid_argument(message.toStdString());
}

} // namespace velmora
