/*
 * Reads dates from text and finds where a day, week or month starts in local time.
 */
#include "features/tasks/data/task_dates.h"

#include <QStringList>

namespace velmora {

std::optional<QDate> dateOfIso(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    const QStringList parts = text->left(10).split(u'-');
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // From the first of the year, so that months and days out of range carry over.
    const QDate year(numbers[0], 1, 1);
    if (!year.isValid())
        return std::nullopt;
    // Months are added before days: 2025-02-30 goes to 1 February, then 29 days on to 2 March.
    return year.addMonths(numbers[1] - 1).addDays(numbers[2] - 1);
}

QDateTime periodStart(QStringView period, const QDateTime &now)
{
    QDate day = now.toLocalTime().date();
    // `dayOfWeek` runs from Monday 1 to Sunday 7, so this steps back 0 days on Monday and 6 on
    // Sunday.
    if (period == u"week")
        day = day.addDays(-((day.dayOfWeek() + 6) % 7));
    else if (period == u"month")
        day = QDate(day.year(), day.month(), 1);
    return day.startOfDay();
}

} // namespace velmora
