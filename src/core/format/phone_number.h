#pragma once

#include "core/format/input_formatter.h"

#include <QString>

#include <optional>

namespace velmora {

// What the phone-number parser makes of a number.
struct ParsedPhone {
    QString country;        // ISO 3166 two-letter code ("001" for non-geographic numbers)
    QString callingCode;    // digits
    QString nationalNumber; // the national significant number, digits

    bool operator==(const ParsedPhone &) const = default;
};

// Phone numbers as users type them and as the service stores them ("+" and digits).
struct PhoneNumber {
    // Numbers typed without a country are read as numbers of this country.
    static constexpr const char *defaultRegion = "UZ";
    // The phone field keeps at most this many digits.
    static constexpr int maxDigits = 15;

    // Only the ASCII digits of text.
    static QString digits(const QString &text);
    // The digits of text; a leading "00" is the international exit prefix and stands for "+", so it goes.
    static QString intlDigits(const QString &text);
    // The number "+" digits; none for no digits or a number the parser rejects.
    static std::optional<ParsedPhone> parseIntl(const QString &digits);
    // What a user typed: with "+" or "00" an international number; fewer than ten digits a number of
    // the default region; more, digits that begin with a calling code.
    static std::optional<ParsedPhone> parse(const QString &text);
    // The form sent to the service: "+", calling code and national number without spaces; when the
    // text does not parse, "+" and all its digits; an empty text when it has no digits.
    static QString normalize(const QString &text);
    // The form the phone field shows while typing: "+", the calling code, a space and the national
    // formatting (at least "+").
    static QString formatInput(const QString &text);
    // The caret position just behind the count-th digit of text (behind a leading "+" for 0).
    static int caretAfterDigits(const QString &text, int count);
};

// The formatter of international phone-number fields: the text is reformatted on every edit and the
// caret stays behind the same digit.
class PhoneInputFormatter : public InputFormatter {
public:
    TextEditValue formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const override;
};

} // namespace velmora
