#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Money travels as decimal texts and is computed in integer cents, never in
// floating point. A money text: optional blanks around, an optional "-", ASCII
// digits, optionally "." and more digits; digits past the second decimal are cut.

// None for none, a text of another form, or cents beyond 64 bits.
std::optional<qint64> parseCents(const std::optional<QString> &text);
// "1 234 567.89" with no-break spaces; cents only when not 0; "−" (U+2212) for a negative amount.
QString formatCents(qint64 cents);
// The amount and the currency code after a space; "" when the amount does not parse.
QString moneyText(const std::optional<QString> &amount, const QString &currency);
// part × 100 / whole rounded half away from zero, held to 0..100; 0 without a positive whole.
int percentOf(const std::optional<QString> &part, const std::optional<QString> &whole);
// What is left of the budget after paid, never below 0; a paid that does not parse counts as 0.
qint64 unpaidCents(const std::optional<QString> &budget, const std::optional<QString> &paid);
// The amount parses to more than 0 cents.
bool hasAmount(const std::optional<QString> &amount);

} // namespace velmora
