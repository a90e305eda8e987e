/*
 * Counts code points and trims an edit that goes over the limit, first from the end of the
 * inserted text and then, if that is not enough, from the end of the whole text.
 */
#include "core/format/code_point_limit.h"

namespace velmora {

int codePointCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An unpaired surrogate counts as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

TextEditValue CodePointLimit::formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    int excess = codePointCount(newValue.text) - m_limit;
    if (excess <= 0)
        return newValue;
    QString text = newValue.text;
    // The insertion ends at the caret and starts where the old text stops matching.
    qsizetype prefix = 0;
    while (prefix < oldValue.text.size() && prefix < text.size() && oldValue.text.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype end = newValue.selection.isValid() ? std::clamp<qsizetype>(newValue.selection.end(), 0, text.size()) : text.size();
    // The matching prefix can run past the caret: "a" typed at the front of "aa" gives caret 1 but
    // prefix 2. The range is then empty and the loop at the end does the cutting.
    if (end < prefix)
        end = prefix;
    qsizetype start = end;
    // With limit 5, "XYZ" pasted into "abcd" after "b" gives "abXYZcd": start moves from 5 to 3,
    // leaving "abXcd" with the caret at 3.
    while (excess > 0 && start > prefix) {
        --start;
        if (text.at(start).isLowSurrogate() && start > prefix && text.at(start - 1).isHighSurrogate())
            --start;
        --excess;
    }
    text.remove(start, end - start);
    // The old text was already too long: cut its end.
    while (excess > 0 && !text.isEmpty()) {
        qsizetype last = text.size() - 1;
        if (text.at(last).isLowSurrogate() && last > 0 && text.at(last - 1).isHighSurrogate())
            --last;
        text.truncate(last);
        --excess;
    }
    const int caret = int(std::min<qsizetype>(start, text.size()));
    return {text, TextSelection::collapsed(caret)};
}

} // namespace velmora
