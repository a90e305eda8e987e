/*
 * Formats numbers for display and picks initials from names. A number is rounded as a decimal
 * string, loses its trailing zeros, and only then gets its sign and group separators, because both
 * depend on the rounded digits. Not-a-number and infinity are answered before that, since the
 * rounding needs a decimal point to work on.
 */
#include "core/format/number_format.h"

#include "core/format/text_classes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace velmora {

namespace {

constexpr int maxDecimals = 20;
const QChar noBreakSpace(0x00A0);
const QChar minusSign(0x2212);

// The absolute value in fixed point with exactly `decimals` places. printf writes the exact binary
// value when asked for enough places (a double has at most 1074 fraction digits), so rounding the
// digit string half up rounds an exact tie up instead of to even.
std::string fixedHalfUp(double magnitude, int decimals)
{
    char buffer[1500];
    // The largest double has 309 integer digits, so with the point and 1100 places the text takes
    // 1410 characters and fits the buffer.
    const int n = std::snprintf(buffer, sizeof buffer, "%.1100f", magnitude);
    const std::string exact(buffer, size_t(std::max(n, 0)));
    const size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, size_t(decimals));
    // The first dropped digit decides: 2.5 to 0 places gives "3", while 1.005 to 2 places gives
    // "1.00", because the stored value lies just below the tie.
    if (exact[point + 1 + size_t(decimals)] >= '5') {
        // Carries through nines: 9.99 to 1 place starts as "99", turns into "00", gains a leading
        // 1 and ends as "10.0".
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    if (decimals == 0)
        return digits;
    return digits.substr(0, digits.size() - size_t(decimals)) + '.' + digits.substr(digits.size() - size_t(decimals));
}

} // namespace

QString groupThousands(const QString &digits, QChar separator)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For seven digits the separator goes before indexes 1 and 4: 1234567 becomes 1 234 567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString formatNumber(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QString(minusSign) + QChar(0x221E) : QString(QChar(0x221E));
    // Keeps the digit that decides the rounding inside the printed places.
    decimals = std::clamp(decimals, 0, maxDecimals);

    QString s = QString::fromStdString(fixedHalfUp(std::fabs(value), decimals));
    const qsizetype point = s.indexOf(u'.');
    // Without a point nothing is trimmed, so the zeros of "100" stay.
    if (point >= 0) {
        qsizetype end = s.size();
        while (end > point + 1 && s.at(end - 1) == u'0')
            --end;
        if (end == point + 1)
            --end; // nothing left after the point
        s.truncate(end);
    }

    const qsizetype dot = s.indexOf(u'.');
    const QString integer = dot < 0 ? s : s.left(dot);
    // -0.4 to 0 places has become "0" by now and gets no sign.
    QString result = value < 0 && s != u"0" ? QString(minusSign) : QString();
    result += groupThousands(integer, noBreakSpace);
    if (dot >= 0)
        result += u'.' + s.mid(dot + 1);
    return result;
}

QString initialsOf(const QString &name)
{
    QString initials;
    int words = 0;
    qsizetype i = 0;
    while (i < name.size() && words < 2) {
        while (i < name.size() && isRegexSpace(name.at(i)))
            ++i;
        if (i == name.size())
            break;
        // A surrogate pair is taken whole, so an initial outside the basic plane is not cut in
        // half.
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        initials += name.mid(i, pair ? 2 : 1).toUpper();
        ++words;
        while (i < name.size() && !isRegexSpace(name.at(i)))
            ++i;
    }
    return initials;
}

} // namespace velmora
