#pragma once

#include <QString>

namespace velmora {

// A number for display: rounded to `decimals` places (an exact tie rounds away from zero), trailing
// zeros of the fraction dropped, the integer part grouped by threes with no-break spaces, "." as the
// decimal point in every language and U+2212 as the minus sign. A negative value that rounds to
// zero shows no sign.
QString formatNumber(double value, int decimals = 0);

// digits (ASCII digits only) with `separator` before every group of three counted from the end.
QString groupThousands(const QString &digits, QChar separator);

// Up to two upper-case initials: the first character of each of the first two words.
QString initialsOf(const QString &name);

} // namespace velmora
