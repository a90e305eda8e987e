#pragma once

#include "core/format/input_formatter.h"

namespace velmora {

// The formatter of decimal number fields: digits grouped by threes with plain spaces while typing,
// "," accepted as the decimal point, at most `decimals` fraction digits, no sign.
class NumberInputFormatter : public InputFormatter {
public:
    explicit NumberInputFormatter(int decimals = 2) : m_decimals(decimals) {}

    int decimals() const { return m_decimals; }

    // The text a number field shows for text. A trailing "." stays, so the fraction can be typed next.
    static QString format(const QString &text, int decimals);

    // The formatted text, with the caret as far from the end as before, counted in characters that
    // are not group spaces.
    TextEditValue formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const override;

private:
    int m_decimals;
};

} // namespace velmora
