/*
 * Rebuilds the text from its digits and places the caret by counting the digits before it.
 */
#include "core/format/digits_input_formatter.h"

namespace velmora {

TextEditValue DigitsInputFormatter::formatEdit(const TextEditValue &, const TextEditValue &newValue) const
{
    // A missing selection ends at -1, which becomes 0.
    const qsizetype caret = std::clamp<qsizetype>(newValue.selection.end(), 0, newValue.text.size());
    QString digits;
    int beforeCaret = 0;
    for (qsizetype i = 0; i < newValue.text.size(); ++i) {
        const QChar c = newValue.text.at(i);
        if (c < u'0' || c > u'9')
            continue;
        digits += c;
        if (i < caret)
            ++beforeCaret;
    }
    if (m_maxLength > 0 && digits.size() > m_maxLength)
        digits.truncate(m_maxLength);
    // "12a34" with the caret at 3 has two digits before it, so the result is "1234" with caret 2.
    return {digits, TextSelection::collapsed(std::min(beforeCaret, int(digits.size())))};
}

} // namespace velmora
