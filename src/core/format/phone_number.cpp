#include "core/format/phone_number.h"

#include "core/format/text_classes.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>
#include <phonenumbers/region_code.h>

#include <algorithm>
#include <memory>
#include <string>

namespace velmora {

namespace pn = i18n::phonenumbers;

namespace {

pn::PhoneNumberUtil &util()
{
    return *pn::PhoneNumberUtil::GetInstance();
}

std::optional<ParsedPhone> parsed(const std::string &input, const char *region)
{
    pn::PhoneNumber number;
    if (util().Parse(input, region, &number) != pn::PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    std::string national, country;
    util().GetNationalSignificantNumber(number, &national);
    util().GetRegionCodeForNumber(number, &country);
    if (country == pn::RegionCode::GetUnknown()) // not a valid number yet: its calling code's main country
        util().GetRegionCodeForCountryCode(number.country_code(), &country);
    return ParsedPhone{QString::fromStdString(country), QString::number(number.country_code()),
                       QString::fromStdString(national)};
}

bool startsWithExitPrefix(const QString &text)
{
    return trimmedStart(text).startsWith(u"00");
}

// The national significant number as the country writes it, grouped the way it is typed: the
// as-you-type formatter groups partial numbers too, where whole-number formatting gives up.
QString nationalFormatting(const ParsedPhone &phone)
{
    const std::unique_ptr<pn::AsYouTypeFormatter> formatter(util().GetAsYouTypeFormatter(pn::RegionCode::GetUnknown()));
    std::string out;
    const std::string typed = '+' + phone.callingCode.toStdString() + phone.nationalNumber.toStdString();
    for (char c : typed)
        formatter->InputDigit(c, &out);
    const QString international = QString::fromStdString(out);
    const QString prefix = u'+' + phone.callingCode;
    if (!international.startsWith(prefix))
        return phone.nationalNumber;
    qsizetype i = prefix.size();
    while (i < international.size() && !international.at(i).isDigit())
        ++i;
    return international.mid(i);
}

} // namespace

QString PhoneNumber::digits(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            out += c;
    }
    return out;
}

QString PhoneNumber::intlDigits(const QString &text)
{
    const QString all = digits(text);
    return startsWithExitPrefix(text) ? all.mid(2) : all;
}

std::optional<ParsedPhone> PhoneNumber::parseIntl(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    return parsed('+' + digits.toStdString(), pn::RegionCode::GetUnknown());
}

std::optional<ParsedPhone> PhoneNumber::parse(const QString &text)
{
    const QString t = trimmedStart(text);
    const QString d = intlDigits(t);
    if (t.startsWith(u'+') || t.startsWith(u"00"))
        return parseIntl(d);
    if (d.size() < 10) {
        if (d.isEmpty())
            return std::nullopt;
        return parsed(d.toStdString(), defaultRegion);
    }
    return parseIntl(d);
}

QString PhoneNumber::normalize(const QString &text)
{
    if (const auto phone = parse(text))
        return u'+' + phone->callingCode + phone->nationalNumber;
    const QString all = digits(text);
    return all.isEmpty() ? QString() : u'+' + all;
}

QString PhoneNumber::formatInput(const QString &text)
{
    const QString d = intlDigits(text).left(maxDigits);
    if (const auto phone = parseIntl(d)) {
        const QString national = nationalFormatting(*phone);
        if (national.isEmpty())
            return u'+' + phone->callingCode;
        return u'+' + phone->callingCode + u' ' + national;
    }
    return u'+' + d;
}

int PhoneNumber::caretAfterDigits(const QString &text, int count)
{
    if (count <= 0)
        return text.startsWith(u'+') ? 1 : 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i)) && ++seen == count)
            return int(i + 1);
    }
    return int(text.size());
}

TextEditValue PhoneInputFormatter::formatEdit(const TextEditValue &, const TextEditValue &newValue) const
{
    const QString shown = PhoneNumber::formatInput(newValue.text);
    const int length = int(newValue.text.size());
    const int raw = newValue.selection.extent < 0 ? length : std::clamp(newValue.selection.extent, 0, length);

    int before = int(PhoneNumber::digits(newValue.text.left(raw)).size());
    if (startsWithExitPrefix(newValue.text))
        before = std::max(0, before - 2);

    const int caret = raw == length ? int(shown.size()) : PhoneNumber::caretAfterDigits(shown, before);
    return {shown, TextSelection::collapsed(caret)};
}

} // namespace velmora
