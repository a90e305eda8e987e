#pragma once

#include <QChar>
#include <QString>

namespace velmora {

// Character classes with the meaning regular expressions give them in the rules of this client
// (ECMAScript, without its Unicode flag), which differs from QChar's and from PCRE's defaults.

// \d: only the ASCII digits 0 to 9.
constexpr bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// \s: ASCII white space, the no-break spaces, the Unicode space separators, the line and paragraph
// separators and the byte-order mark.
constexpr bool isRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A)
           || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// The text without its leading white space (as \s defines it).
inline QString trimmedStart(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isRegexSpace(text.at(i)))
        ++i;
    return text.mid(i);
}

} // namespace velmora
