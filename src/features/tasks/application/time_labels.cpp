/*
 * Turns second counts into text, either as a stopwatch or as localized units. Both functions raise
 * negative input to 0 before dividing, because division and remainder would otherwise carry the
 * sign into the parts.
 */
#include "features/tasks/application/time_labels.h"

#include "l10n/app_localizations.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace velmora {

QString stopwatchLabel(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString spentLabel(const AppLocalizations &l10n, qint64 seconds)
{
    using Message = QString (AppLocalizations::*)(const QString &) const;
    struct Unit {
        qint64 length;
        Message message;
    };
    // Must run from largest to smallest, ending in seconds: each step divides what the one before
    // left over, and the last entry also words the zero case.
    static const std::array<Unit, 6> units{{
        {31'536'000, &AppLocalizations::taskSpentYears},
        {2'592'000, &AppLocalizations::taskSpentMonths},
        {86'400, &AppLocalizations::taskSpentDays},
        {3'600, &AppLocalizations::taskSpentHours},
        {60, &AppLocalizations::taskSpentMinutes},
        {1, &AppLocalizations::taskSpentSeconds},
    }};

    qint64 rest = std::max<qint64>(0, seconds);
    std::array<qint64, 6> values{};
    for (std::size_t i = 0; i < units.size(); ++i) {
        values[i] = rest / units[i].length;
        rest %= units[i].length;
    }
    const auto first = std::find_if(values.begin(), values.end(), [](qint64 v) { return v > 0; });
    if (first == values.end())
        return (l10n.*units.back().message)(QStringLiteral("0"));

    QStringList parts;
    const std::size_t start = std::size_t(first - values.begin());
    // The window counts zero units too: 93784 seconds give days, hours and minutes (1, 2, 3) and
    // drop the 4 seconds, while 86405 gives one day alone.
    for (std::size_t i = start; i < std::min(start + 3, values.size()); ++i)
        if (values[i] > 0)
            parts << (l10n.*units[i].message)(QString::number(values[i]));
    return parts.join(u' ');
}

} // namespace velmora
