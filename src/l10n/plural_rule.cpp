/*
 * Chooses which form of a plural message fits a count. Exact matches on 0, 1 and 2 come first,
 * then ICU's rules for the language, then fallbacks to a form the message really has. The ICU
 * rules are built on first use per language and thread.
 */
#include "l10n/plural_rule.h"

#include <QString>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

namespace velmora {

namespace {

// Building the rules parses CLDR data, so each language's are kept. Catalogues
// are used on the UI thread; a per-thread cache keeps any other thread safe.
const icu::PluralRules *rulesFor(QStringView localeName)
{
    // The transparent comparator lets find() take the view without building a QString.
    thread_local std::map<QString, std::unique_ptr<icu::PluralRules>, std::less<>> cache;
    auto found = cache.find(localeName);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray id = localeName.toLatin1();
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.constData()), status));
        // The null is cached too, so a language whose rules failed to load is not tried again on
        // this thread and its counts fall through to Other.
        if (U_FAILURE(status))
            rules.reset();
        found = cache.emplace(localeName.toString(), std::move(rules)).first;
    }
    return found->second.get();
}

PluralForm categoryOf(const icu::UnicodeString &keyword)
{
    if (keyword == u"zero")
        return PluralForm::Zero;
    if (keyword == u"one")
        return PluralForm::One;
    if (keyword == u"two")
        return PluralForm::Two;
    if (keyword == u"few")
        return PluralForm::Few;
    if (keyword == u"many")
        return PluralForm::Many;
    return PluralForm::Other;
}

} // namespace

PluralForm choosePluralForm(QStringView localeName, double count, PluralForms forms)
{
    const auto has = [&](PluralForm form) { return forms.testFlag(form); };
    // Exact counts win over the grammar: Japanese rules put 1 in "other", yet a message with a One
    // form still gets it. Without a Zero form, 0 goes on to the rules, where French answers "one".
    if (count == 0 && has(PluralForm::Zero))
        return PluralForm::Zero;
    if (count == 1 && has(PluralForm::One))
        return PluralForm::One;
    if (count == 2 && has(PluralForm::Two))
        return PluralForm::Two;

    const icu::PluralRules *rules = rulesFor(localeName);
    const PluralForm category = rules ? categoryOf(rules->select(count)) : PluralForm::Other;
    // An Arabic count of 2 falls in "two"; a message with Few but no Two then uses Few.
    if (category == PluralForm::Two && !has(PluralForm::Two))
        return has(PluralForm::Few) ? PluralForm::Few : PluralForm::Other;
    return has(category) ? category : PluralForm::Other;
}

} // namespace velmora
