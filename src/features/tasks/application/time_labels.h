#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

class AppLocalizations;

// A running stopwatch: hours without padding or upper bound, then minutes and
// seconds of two digits ("1:02:05", "100:00:00"). Negative counts read as 0.
QString stopwatchLabel(qint64 seconds);

// Recorded time in at most three units counted from the largest non-zero one,
// zero units left out ("1h 2m 5s", "1d"); years are 365 days, months 30.
// Negative counts read as 0, which is "0s".
QString spentLabel(const AppLocalizations &l10n, qint64 seconds);

} // namespace velmora
