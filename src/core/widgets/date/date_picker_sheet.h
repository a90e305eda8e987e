#pragma once

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QScrollArea;
class QStackedLayout;

namespace velmora {

class Pressable;

// What the date picker answers when it was not dismissed: the picked day, or none after a clear.
struct DatePickerResult {
    std::optional<QDate> value;

    bool operator==(const DatePickerResult &) const = default;
};

// The whole days a picker allows, both ends included: the given ones, else 1 January 1950 and
// 31 December ten years after this one.
struct DateRange {
    QDate first;
    QDate last;

    static DateRange effective(std::optional<QDate> first, std::optional<QDate> last, const QDate &today);
    bool allows(const QDate &day) const { return day >= first && day <= last; }
};

// The date picker's content: a month grid under a header with the month title (which switches to
// a grid of years) and arrows to the previous and next month. Days outside the range cannot be
// picked; today has an outline and the value the selected look. Picking a day or clearing calls
// onResult.
class DateSheet : public QWidget {
    Q_OBJECT
public:
    using OnResult = std::function<void(DatePickerResult)>;
    using Today = std::function<QDate()>;

    static constexpr double yearGridHeight = 264;
    static constexpr double yearRow = 52; // a cell of 44 and 8 of spacing

    DateSheet(std::optional<QDate> value, std::optional<QDate> first, std::optional<QDate> last,
              std::optional<QDate> opensAt, OnResult onResult, QWidget *parent = nullptr, Today today = {});

    // The first day of the week of a language, 0 for Sunday to 6 for Saturday.
    static int firstDayOfWeek(const QString &languageCode);
    // The empty cells before the first day of month, and the rows of its grid.
    static int leadingCells(const QDate &month, int firstDayOfWeek);
    static int rowCount(const QDate &month, int firstDayOfWeek);
    // The year grid's first offset: the start year's row third from the top, unless it is in the first two.
    static double yearOffset(const QDate &month, const DateRange &range);

    // The clear action of the picker's frame.
    void clear();

    QDate month() const { return m_month; }
    bool showsYears() const { return m_yearView; }
    DateRange range() const;
    int firstDayOfWeek() const;
    QStringList weekdayLabels() const;
    QString monthTitle() const;

    Pressable *previousButton() const { return m_previous; }
    Pressable *nextButton() const { return m_next; }
    Pressable *titleButton() const { return m_title; }
    // The day cells in grid order, null for the empty ones.
    const std::vector<Pressable *> &dayCells() const { return m_days; }
    // The year cells, newest first.
    const std::vector<Pressable *> &yearCells() const { return m_years; }
    QScrollArea *yearGrid() const { return m_yearScroll; }
    // The day cell of a date in the shown month; null otherwise.
    Pressable *cellOf(const QDate &day) const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _toggleYears();
    void _step(int months);
    void _pickYear(int year);
    void _rebuild();
    void _buildMonth();
    void _buildYears();
    void _pick(const QDate &day);
    QDate _today() const;
    QString _language() const;

    std::optional<QDate> m_value;
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
    OnResult m_onResult;
    Today m_today;
    QDate m_month;
    bool m_yearView = false;
    double m_initialYearOffset = 0;
    bool m_yearOffsetApplied = false;
    bool m_stale = false;

    Pressable *m_previous;
    Pressable *m_next;
    Pressable *m_title;
    QStackedLayout *m_stack;
    QWidget *m_monthPage;
    QGridLayout *m_monthGrid;
    QScrollArea *m_yearScroll;
    QGridLayout *m_yearLayout;
    std::vector<Pressable *> m_days;
    std::vector<Pressable *> m_years;
    std::vector<QWidget *> m_monthParts;
};

// Opens the month-grid picker in a small modal (a dialog on a wide window, a bottom sheet on a
// narrow one) with a clear action; answers none when it is dismissed.
QCoro::Task<std::optional<DatePickerResult>> showDatePickerSheet(QWidget *context, const QString &title,
                                                               std::optional<QDate> value, std::optional<QDate> first,
                                                               std::optional<QDate> last, const QString &clearLabel,
                                                               std::optional<QDate> opensAt = std::nullopt);

} // namespace velmora
