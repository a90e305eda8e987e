/*
 * Cleans and groups the typed number, then finds the caret again by counting from the end of the
 * text. Counting skips group spaces, since regrouping can add or remove them on either side of the
 * caret.
 */
#include "core/format/number_input_formatter.h"

#include "core/format/number_format.h"
#include "core/format/text_classes.h"

#include <algorithm>

namespace velmora {

QString NumberInputFormatter::format(const QString &text, int decimals)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c == u',')
            c = u'.';
        if (isAsciiDigit(c) || c == u'.')
            kept += c;
    }
    if (kept.isEmpty())
        return {};

    const qsizetype point = kept.indexOf(u'.');
    QString integer = point < 0 ? kept : kept.left(point);
    const bool hasFraction = point >= 0 && decimals > 0;
    // Later points are dropped and their digits kept: "1.2.3" gives the fraction "23".
    const QString fraction = hasFraction ? kept.mid(point + 1).remove(u'.') : QString();

    qsizetype zeros = 0;
    // Stops before the last digit, so "007" becomes "7" and "000" becomes "0".
    while (zeros + 1 < integer.size() && integer.at(zeros) == u'0')
        ++zeros;
    integer.remove(0, zeros);

    const QString grouped = groupThousands(integer, QChar(u' '));
    if (!hasFraction)
        return grouped;
    return grouped + u'.' + fraction.left(decimals);
}

TextEditValue NumberInputFormatter::formatEdit(const TextEditValue &, const TextEditValue &newValue) const
{
    const QString formatted = format(newValue.text, m_decimals);

    const qsizetype caret = std::clamp<qsizetype>(newValue.selection.end(), 0, newValue.text.size());
    int after = 0;
    for (qsizetype i = caret; i < newValue.text.size(); ++i) {
        const QChar c = newValue.text.at(i);
        if (isAsciiDigit(c) || c == u'.' || c == u',')
            ++after;
    }

    qsizetype place = formatted.size();
    // "12345" with the caret at 2 has three digits after it; walking back over three in "12 345"
    // puts the caret at 3.
    for (int seen = 0; place > 0 && seen < after;) {
        --place;
        if (formatted.at(place) != u' ')
            ++seen;
    }
    return {formatted, TextSelection::collapsed(int(place))};
}

} // namespace velmora
