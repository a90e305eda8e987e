#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// The calendar date at the start of a date text ("2025-03-07…"), whatever time
// and zone follow it; none unless its first ten characters are three whole
// numbers joined by "-". Months and days beyond their range carry over
// (2025-13-01 is 1 January 2026).
std::optional<QDate> dateOfIso(const std::optional<QString> &text);

// Local midnight at the start of the period that holds `now`: "week" starts on
// Monday, "month" on the 1st, any other period is the day itself.
QDateTime periodStart(QStringView period, const QDateTime &now);

} // namespace velmora
