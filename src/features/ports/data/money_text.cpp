/*
 * Reads decimal money texts into signed 64-bit cents, writes cents back as text, and derives
 * percentages and remainders from them. The functions that take amounts go through parseCents, so
 * they agree on what counts as an amount and differ in what they answer when there is none. Steps
 * that could pass 64 bits are either checked beforehand or done in 128 bits.
 */
#include "features/ports/data/money_text.h"

#include "core/format/number_format.h"

#include <limits>

namespace velmora {

namespace {

constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
// Two's complement reaches one further below zero than above it, so a negative text is allowed one
// cent more.
constexpr quint64 maxNegative = maxPositive + 1; // the magnitude of INT64_MIN

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole cents from wide arithmetic, held to the 64-bit range.
qint64 clamped(__int128 cents)
{
    // The comparison is made in 128 bits, before the narrowing that would otherwise lose the high
    // bits.
    if (cents > __int128(maxPositive))
        return std::numeric_limits<qint64>::max();
    if (cents < -__int128(maxNegative))
        return std::numeric_limits<qint64>::min();
    return qint64(cents);
}

} // namespace

std::optional<qint64> parseCents(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString s = text->trimmed();
    qsizetype i = 0;
    const bool negative = i < s.size() && s.at(i) == u'-';
    if (negative)
        ++i;
    const qsizetype wholeStart = i;
    quint64 magnitude = 0;
    const quint64 limit = negative ? maxNegative : maxPositive;
    // The whole part, already in cents; more than 64 bits reads as none.
    for (; i < s.size() && isAsciiDigit(s.at(i)); ++i) {
        const quint64 digit = quint64(s.at(i).unicode() - u'0');
        // The test solves magnitude * 10 + digit * 100 <= limit for magnitude, so it runs before
        // anything can wrap. For "12" the magnitude goes 0, 100, 1200.
        if (magnitude > (limit - digit * 100) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit * 100;
    }
    // At least one digit must stand before the point, so "", "-" and ".5" are none.
    if (i == wholeStart)
        return std::nullopt;
    if (i < s.size()) {
        if (s.at(i) != u'.')
            return std::nullopt;
        ++i;
        quint64 fraction = 0;
        // Later digits are still walked, so that a stray character after them is found. "1.5" adds
        // 50, "1.559" adds 55, and "1." adds nothing and is accepted.
        for (int place = 0; i < s.size() && isAsciiDigit(s.at(i)); ++i, ++place) {
            if (place == 0)
                fraction += quint64(s.at(i).unicode() - u'0') * 10;
            else if (place == 1)
                fraction += quint64(s.at(i).unicode() - u'0');
        }
        if (i < s.size())
            return std::nullopt;
        // The whole part may already be close to the limit, so the cents need a check of their
        // own.
        if (magnitude > limit - fraction)
            return std::nullopt;
        magnitude += fraction;
    }
    // The magnitude of the lowest value doesn't fit a qint64, so it can't be converted and negated
    // like the others.
    if (negative)
        return magnitude == maxNegative ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

QString formatCents(qint64 cents)
{
    // The magnitude unsigned, so INT64_MIN has one too; grouping the exact digits, not a double.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    QString out;
    if (cents < 0)
        out += QChar(0x2212);
    out += groupThousands(QString::number(magnitude / 100), QChar(0x00A0));
    // Padding keeps 5 cents as ".05"; -123405 gives "−1 234.05".
    if (const quint64 rest = magnitude % 100)
        out += u'.' + QString::number(rest).rightJustified(2, u'0');
    return out;
}

QString moneyText(const std::optional<QString> &amount, const QString &currency)
{
    const auto cents = parseCents(amount);
    return cents ? formatCents(*cents) + u' ' + currency : QString();
}

int percentOf(const std::optional<QString> &part, const std::optional<QString> &whole)
{
    const auto wholeCents = parseCents(whole);
    if (!wholeCents || *wholeCents <= 0)
        return 0;
    const auto partCents = parseCents(part);
    if (!partCents || *partCents <= 0)
        return 0;
    // From here on the result can't pass 100, and the cast to int is in range.
    if (*partCents >= *wholeCents)
        return 100;
    // 0 < part < whole: part × 100 needs more than 64 bits near the top of the range.
    const __int128 scaled = __int128(*partCents) * 100;
    // Adding half the divisor rounds a half up: 1.00 of 8.00 is 12.5 percent, and (20000 + 800) /
    // 1600 gives 13.
    return int((2 * scaled + *wholeCents) / (2 * __int128(*wholeCents)));
}

qint64 unpaidCents(const std::optional<QString> &budget, const std::optional<QString> &paid)
{
    const auto budgetCents = parseCents(budget);
    if (!budgetCents)
        return 0;
    // A negative paid raises the rest above the budget, which can leave the 64-bit range; hence
    // the wide subtraction and the clamp.
    const __int128 rest = __int128(*budgetCents) - parseCents(paid).value_or(0);
    return rest < 0 ? 0 : clamped(rest);
}

bool hasAmount(const std::optional<QString> &amount)
{
    // Digits past the cents are cut before the comparison, so "0.009" is no amount.
    return parseCents(amount).value_or(0) > 0;
}

} // namespace velmora
