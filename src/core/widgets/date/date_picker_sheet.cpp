/*
 * Builds a calendar with a month page and a year page, and shows it in a modal that ends with a
 * picked day or a clear. The arrows, the title and the year cells change the shown month or the
 * open page and then call _rebuild, which refreshes the header and recreates the cells of the
 * visible page. A day cell or the clear button calls the result callback instead, which closes the
 * modal. The selected value stays as constructed throughout.
 */
#include "core/widgets/date/date_picker_sheet.h"

#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/controls/pressable.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

constexpr double cellHeight = 44;
constexpr double cellMargin = 2;
constexpr double radius = 14;

// Gives the formatters a date and time. It is the first valid moment of the day in local time,
// which is later than 00:00 where a clock change skips midnight.
QDateTime atMidnight(const QDate &day)
{
    return day.startOfDay();
}

// An arrow of the header: a 44 box, filled under the pointer, dimmed while it cannot be used.
class NavButton : public Pressable {
public:
    NavButton(AppIcons icon, QWidget *parent) : Pressable(parent), m_icon(icon)
    {
        setFixedSize(int(cellHeight), int(cellHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        const PressState state = pressState();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(state.enabled ? 1.0 : 0.35);
        if (state.highlighted())
            p.fillPath(AppRadius::all(radius).path(QRectF(rect())), c.surfaceAlt);
        AppIcon::paint(p, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), m_icon, 2, c.textMuted,
                       layoutDirection());
    }

private:
    AppIcons m_icon;
};

// The month and year, with a chevron that tells whether the years are open.
class MonthTitle : public Pressable {
public:
    explicit MonthTitle(QWidget *parent) : Pressable(parent) { setFixedHeight(int(cellHeight)); }

    void set(const QString &text, bool yearsOpen)
    {
        m_text = text;
        m_open = yearsOpen;
        setAccessibleLabel(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = AppTextStyles::bodyLarge.withWeight(700).font();
        const double iconSize = 15, gap = 6;
        // Text, gap and chevron are centred as one group, and the text yields first when space is
        // short. At width 200 with a text 100 wide, room is 179 and left is 39.5: the text spans
        // 39.5 to 139.5 and the chevron 145.5 to 160.5. Right to left mirrors this, with the
        // chevron at 39.5 and the text from 60.5.
        const double room = std::max(0.0, width() - iconSize - gap);
        const double textWidth = std::min(room, paint::textWidth(font, m_text));
        const double left = (width() - textWidth - gap - iconSize) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF text(rtl ? width() - left - textWidth : left, 0, textWidth, height());
        const QRectF icon(rtl ? text.left() - gap - iconSize : text.right() + gap, (height() - iconSize) / 2, iconSize,
                          iconSize);
        paint::elidedLine(p, text, m_text, font, pressState().highlighted() ? c.accentText : c.textStrong,
                          Qt::AlignLeft);
        AppIcon::paint(p, icon, m_open ? AppIcons::chevronUp : AppIcons::chevronDown, 2, c.textMuted,
                       layoutDirection());
    }

private:
    QString m_text;
    bool m_open = false;
};

// One day of the month grid.
class DayCell : public Pressable {
public:
    DayCell(int day, bool selected, bool allowed, bool today, QWidget *parent)
        : Pressable(parent), m_day(day), m_allowed(allowed), m_today(today)
    {
        setSelected(selected);
        // The margin is part of the cell: it is 48 high and paints a box 44 high, so neighbouring
        // boxes stay 4 apart although the grid has no spacing.
        setFixedHeight(int(cellHeight + 2 * cellMargin));
        setMinimumWidth(int(cellHeight / 2));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(cellMargin, cellMargin, -cellMargin, -cellMargin);
        const bool selected = selected_();
        QColor number = c.text;
        int weight = 500;
        // Selection wins over the other states: a selected day shows no highlight, no ring for
        // today and no fading when it is not allowed.
        if (selected) {
            p.fillPath(AppRadius::all(radius).path(box), c.accent);
            number = Qt::white;
            weight = 700;
        } else {
            if (m_allowed && pressState().highlighted())
                p.fillPath(AppRadius::all(radius).path(box), c.surfaceAlt);
            if (m_today) {
                p.setPen(QPen(c.accentRing, 1));
                p.setBrush(Qt::NoBrush);
                // A pen 1 wide is centred on its path, so the half pixel inset keeps the whole
                // ring inside the box, and the smaller radius keeps the corners parallel to it.
                p.drawPath(AppRadius::all(radius - 0.5).path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
            }
            if (!m_allowed)
                number = paint::withAlpha(c.textFaint, c.textFaint.alphaF() * 0.4);
        }
        p.setFont(AppTextStyles::body.withWeight(weight).font());
        p.setPen(number);
        p.drawText(box, Qt::AlignCenter, QString::number(m_day));
    }

private:
    // The base class may hold no selection state at all; that counts as not selected.
    bool selected_() const { return selected().value_or(false); }
    int m_day;
    bool m_allowed;
    bool m_today;
};

// One year of the year grid.
class YearCell : public Pressable {
public:
    YearCell(int year, bool current, bool marked, QWidget *parent)
        : Pressable(parent), m_year(year), m_current(current), m_marked(marked)
    {
        setSelected(current);
        setFixedHeight(int(cellHeight));
        // Announced by the number it shows.
        setAccessibleLabel(QString::number(year));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The year of the shown month keeps its accent fill under the pointer too. A year that is
        // only marked differs from the others just by its bold number.
        const QColor fill = m_current ? c.accentSoft : pressState().highlighted() ? c.surfaceMuted : c.surfaceAlt;
        p.fillPath(AppRadius::all(radius).path(QRectF(rect())), fill);
        p.setFont(AppTextStyles::body.withWeight(m_current || m_marked ? 700 : 500).font());
        p.setPen(m_current ? c.accentText : c.text);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_year));
    }

private:
    int m_year;
    bool m_current;
    bool m_marked;
};

} // namespace

// A given bound is used as it is. A missing first becomes 1 January 1950, and a missing last the
// end of the tenth year after today: any day in 2024 gives 31 December 2034.
DateRange DateRange::effective(std::optional<QDate> first, std::optional<QDate> last, const QDate &today)
{
    return {first ? *first : QDate(1950, 1, 1), last ? *last : QDate(today.year() + 10, 12, 31)};
}

int DateSheet::firstDayOfWeek(const QString &languageCode)
{
    // From ICU, which also names the weekdays and months here.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    if (U_FAILURE(status) || !calendar)
        return 0;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    // ICU counts weekdays from 1 for Sunday, so the result runs from 0 for Sunday to 6 for
    // Saturday; Monday is 2 - 1 = 1. Any ICU failure falls back to Sunday.
    return U_FAILURE(status) ? 0 : int(first) - int(UCAL_SUNDAY);
}

int DateSheet::leadingCells(const QDate &month, int firstDayOfWeek)
{
    const int weekday = month.dayOfWeek() % 7; // 0 for Sunday
    // Counts the empty cells before the 1st. For a month that starts on Friday, in weeks from
    // Monday, it is (5 - 1 + 7) % 7 = 4. Adding 7 keeps the remainder from going negative: a
    // Sunday start gives (0 - 1 + 7) % 7 = 6.
    return (weekday - firstDayOfWeek + 7) % 7;
}

int DateSheet::rowCount(const QDate &month, int firstDayOfWeek)
{
    // Adding 6 rounds up to whole weeks. March 2024 in weeks from Monday has 4 leading cells and
    // 31 days: (4 + 31 + 6) / 7 = 5 rows. February 2021 starts on a Monday and needs only 4.
    return (leadingCells(month, firstDayOfWeek) + month.daysInMonth() + 6) / 7;
}

double DateSheet::yearOffset(const QDate &month, const DateRange &range)
{
    // Counts years back from the last one, the order in which _buildYears lays them out, three to
    // a row. With a last year of 2034, 2024 has index 10 and sits in row 3; the offset is then one
    // yearRow, which leaves two rows above it. Rows 0 to 2 need no scrolling and give 0.
    const int index = std::clamp(range.last.year() - month.year(), 0, range.last.year() - range.first.year());
    const int row = index / 3;
    return std::max(0.0, row * yearRow - 2 * yearRow);
}

DateSheet::DateSheet(std::optional<QDate> value, std::optional<QDate> first, std::optional<QDate> last,
                     std::optional<QDate> opensAt, OnResult onResult, QWidget *parent, Today today)
    : QWidget(parent), m_value(value), m_first(first), m_last(last), m_onResult(std::move(onResult)),
      m_today(std::move(today))
{
    // Opens at the selected day, else at opensAt, else at today, pulled into the range: when the
    // last day is 30 June 2024, a start of 10 August 2024 shows June.
    const DateRange r = range();
    QDate start = value ? *value : opensAt ? *opensAt : _today();
    if (start < r.first)
        start = r.first;
    else if (start > r.last)
        start = r.last;
    // Kept on the 1st everywhere, so that months compare as plain dates and adding months never
    // has to shorten the day.
    m_month = QDate(start.year(), start.month(), 1);
    // Fixed from the opening month; stepping through months before the year page first opens does
    // not change it.
    m_initialYearOffset = yearOffset(m_month, r);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_previous = new NavButton(AppIcons::chevronLeft, this);
    m_title = new MonthTitle(this);
    m_next = new NavButton(AppIcons::chevronRight, this);
    m_title->setAction([this] { _toggleYears(); });
    header->addWidget(m_previous);
    header->addWidget(m_title, 1);
    header->addWidget(m_next);
    column->addLayout(header);

    m_stack = new QStackedLayout;
    m_monthPage = new QWidget(this);
    m_monthGrid = new QGridLayout(m_monthPage);
    m_monthGrid->setContentsMargins(0, 0, 0, 0);
    m_monthGrid->setSpacing(0);
    for (int c = 0; c < 7; ++c)
        m_monthGrid->setColumnStretch(c, 1);
    m_stack->addWidget(m_monthPage);

    m_yearScroll = new QScrollArea(this);
    m_yearScroll->setFixedHeight(int(yearGridHeight));
    m_yearScroll->setFrameShape(QFrame::NoFrame);
    m_yearScroll->setWidgetResizable(true);
    m_yearScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *years = new QWidget;
    m_yearLayout = new QGridLayout(years);
    m_yearLayout->setContentsMargins(0, 0, 0, 0);
    m_yearLayout->setSpacing(8);
    for (int c = 0; c < 3; ++c)
        m_yearLayout->setColumnStretch(c, 1);
    m_yearScroll->setWidget(years);
    // QScrollArea::setWidget turns background filling on for its widget, so this has to come after
    // it.
    years->setAutoFillBackground(false);
    m_yearScroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_yearScroll);
    column->addLayout(m_stack);

    // Comes last because it fills the header, grids and stack created above.
    _rebuild();
}

QDate DateSheet::_today() const
{
    // A supplied function replaces the system clock for the default range, the opening month and
    // the ring on today.
    return m_today ? m_today() : QDate::currentDate();
}

DateRange DateSheet::range() const
{
    // The defaults follow the clock each time they are read.
    return DateRange::effective(m_first, m_last, _today());
}

QString DateSheet::_language() const
{
    return DateFormatting(this).languageCode();
}

int DateSheet::firstDayOfWeek() const
{
    return firstDayOfWeek(_language());
}

QStringList DateSheet::weekdayLabels() const
{
    QStringList labels;
    // Shifts the run of seven sample days to the first weekday: 1 formats 8 to 14 January 2024,
    // Monday to Sunday. The largest value, 6, ends on 19 January, so the dates stay valid.
    const int first = firstDayOfWeek();
    const DateFormat &format = dateFormat(_language(), QStringLiteral("E"));
    // 7 January 2024 is a Sunday.
    for (int i = 0; i < 7; ++i)
        labels << format.format(atMidnight(QDate(2024, 1, 7 + first + i)));
    return labels;
}

QString DateSheet::monthTitle() const
{
    return dateFormat(_language(), QStringLiteral("yMMMM")).format(atMidnight(m_month));
}

void DateSheet::clear()
{
    // Sends a result that holds no date. This differs from sending no result, which callers take
    // as a dismissal.
    if (m_onResult)
        m_onResult(DatePickerResult{std::nullopt});
}

void DateSheet::_pick(const QDate &day)
{
    if (m_onResult)
        m_onResult(DatePickerResult{day});
}

void DateSheet::_toggleYears()
{
    m_yearView = !m_yearView;
    _rebuild();
}

void DateSheet::_step(int months)
{
    // The range is not checked here: _rebuild gives an arrow its action only while a month remains
    // in that direction.
    m_month = m_month.addMonths(months);
    _rebuild();
}

void DateSheet::_pickYear(int year)
{
    // The month number stays; the range is not applied here.
    m_month = QDate(year, m_month.month(), 1);
    // Must change before _rebuild, which chooses the page by it and gives the arrows no action
    // while the years are open.
    m_yearView = false;
    _rebuild();
}

Pressable *DateSheet::cellOf(const QDate &day) const
{
    if (day.year() != m_month.year() || day.month() != m_month.month())
        return nullptr;
    // Matches the order in which _buildMonth fills m_days, leading blanks included. For 15 March
    // 2024 in weeks from Monday the index is 4 + 15 - 1 = 18, the fifth cell of the third week.
    // The bounds check gives null before a month page has been built.
    const size_t index = size_t(leadingCells(m_month, firstDayOfWeek()) + day.day() - 1);
    return index < m_days.size() ? m_days[index] : nullptr;
}

void DateSheet::_rebuild()
{
    const DateRange r = range();
    // The limits are compared by month, not by day: with a first day of 15 March 2024 the user can
    // still step back to March, where the earlier days are not allowed.
    const QDate firstMonth(r.first.year(), r.first.month(), 1);
    const QDate lastMonth(r.last.year(), r.last.month(), 1);
    m_previous->setAccessibleLabel(L10nContext::l10n(this).datePreviousMonth());
    m_next->setAccessibleLabel(L10nContext::l10n(this).dateNextMonth());
    // Both arrows lose their action while the years are open, since stepping months applies only
    // to the month page.
    m_previous->setAction(!m_yearView && m_month > firstMonth ? Pressable::Action([this] { _step(-1); })
                                                              : Pressable::Action());
    m_next->setAction(!m_yearView && m_month < lastMonth ? Pressable::Action([this] { _step(1); })
                                                         : Pressable::Action());
    m_previous->update();
    m_next->update();
    // The cast holds because the constructor always stores a MonthTitle here.
    static_cast<MonthTitle *>(m_title)->set(monthTitle(), m_yearView);
    if (m_yearView) {
        // Only the page about to show is rebuilt; the other keeps its old cells until _rebuild
        // runs for it.
        _buildYears();
        m_stack->setCurrentWidget(m_yearScroll);
        if (!m_yearOffsetApplied) {
            // The grid's first offset, once: later openings keep where the user scrolled.
            m_yearScroll->widget()->adjustSize();
            // The new cells may not have been laid out yet, and a scroll bar clamps its value to
            // its current range. Setting the range by hand first keeps the offset from being cut
            // down to a stale maximum.
            m_yearScroll->verticalScrollBar()->setRange(
                0, std::max(0, m_yearScroll->widget()->sizeHint().height() - int(yearGridHeight)));
            m_yearScroll->verticalScrollBar()->setValue(int(m_initialYearOffset));
            m_yearOffsetApplied = true;
        }
    } else {
        _buildMonth();
        m_stack->setCurrentWidget(m_monthPage);
    }
}

void DateSheet::_buildMonth()
{
    // The old widgets live until the event loop deletes them, so the lists are emptied at once and
    // then hold only new ones. A pointer obtained from cellOf must not be kept across a rebuild.
    for (QWidget *part : m_monthParts)
        part->deleteLater();
    m_monthParts.clear();
    m_days.clear();

    const TextStyle headerStyle = AppTextStyles::caption.withWeight(600);
    const QStringList labels = weekdayLabels();
    for (int i = 0; i < 7; ++i) {
        auto *label = new DisplayText(labels[i], headerStyle, &AppColors::textFaint, m_monthPage);
        label->setAlignment(Qt::AlignHCenter);
        label->setMaxLines(1);
        label->setFixedHeight(28);
        label->setContentsMargins(0, 0, 0, 0);
        m_monthGrid->addWidget(label, 0, i, Qt::AlignVCenter);
        m_monthParts.push_back(label);
    }
    const int first = firstDayOfWeek();
    const int lead = leadingCells(m_month, first);
    const int days = m_month.daysInMonth();
    const int rows = rowCount(m_month, first);
    const DateRange r = range();
    const QDate today = _today();
    const QDateTime formatBase;
    const DateFormat &full = dateFormat(_language(), QStringLiteral("yMMMMd"));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 7; ++col) {
            // Turns a grid position into a day number. With 4 leading cells, row 0 column 4 gives
            // 0 + 4 - 4 + 1 = 1 and row 4 column 6 gives 31. Column 0 of the first row gives -3,
            // which is outside the month and becomes a blank.
            const int d = row * 7 + col - lead + 1;
            if (d < 1 || d > days) {
                auto *empty = new QWidget(m_monthPage);
                empty->setFixedHeight(int(cellHeight));
                m_monthGrid->addWidget(empty, row + 1, col);
                m_monthParts.push_back(empty);
                // The null entry keeps m_days in step with the grid positions, on which the index
                // in cellOf depends.
                m_days.push_back(nullptr);
                continue;
            }
            const QDate day(m_month.year(), m_month.month(), d);
            const bool allowed = r.allows(day);
            auto *cell = new DayCell(d, m_value && *m_value == day, allowed, day == today, m_monthPage);
            // The cell paints only a number, so its accessible label carries the whole date.
            cell->setAccessibleLabel(full.format(atMidnight(day)));
            // This is where the range is enforced: a day outside it gets no action, and _pick does
            // not check again.
            if (allowed)
                cell->setAction([this, day] { _pick(day); });
            // Row 0 holds the weekday labels, so the weeks start one row lower.
            m_monthGrid->addWidget(cell, row + 1, col);
            m_monthParts.push_back(cell);
            m_days.push_back(cell);
        }
    }
}

void DateSheet::_buildYears()
{
    for (Pressable *cell : m_years)
        cell->deleteLater();
    m_years.clear();
    const DateRange r = range();
    // Keeps the selected value's year recognisable after browsing elsewhere: with a value in 2022
    // and a month in 2024 shown, 2024 gets the accent and 2022 the bold number. Without a value
    // both are the same year.
    const int marked = m_value ? m_value->year() : m_month.year();
    int i = 0;
    // The newest year comes first, and yearOffset relies on this order and on the three columns.
    for (int year = r.last.year(); year >= r.first.year(); --year, ++i) {
        auto *cell = new YearCell(year, year == m_month.year(), year == marked, m_yearScroll->widget());
        cell->setAction([this, year] { _pickYear(year); });
        m_yearLayout->addWidget(cell, i / 3, i % 3);
        m_years.push_back(cell);
    }
}

void DateSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LocaleChange && event->type() != QEvent::LanguageChange)
        return;
    // While it is being placed the scopes above may be incomplete: texts wait until it shows.
    if (isVisible())
        _rebuild();
    else
        m_stale = true;
}

void DateSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Clears the flag while reading it, so several language changes while hidden cost a single
    // rebuild at the next show.
    if (std::exchange(m_stale, false))
        _rebuild();
}

QCoro::Task<std::optional<DatePickerResult>> showDatePickerSheet(QWidget *context, const QString &title,
                                                               std::optional<QDate> value, std::optional<QDate> first,
                                                               std::optional<QDate> last, const QString &clearLabel,
                                                               std::optional<QDate> opensAt)
{
    // Captures by value, so the builder does not depend on this function's parameters still
    // existing when it runs.
    const ModalBuilder builder = [=](QWidget *parent) -> QWidget * {
        // The callbacks need the sheet, but the first is created before the sheet exists. They
        // share this holder, which is filled right after construction and turns null when the
        // sheet is destroyed, so a late call does nothing.
        auto self = std::make_shared<QPointer<DateSheet>>();
        // Built inside the modal so that it finds the catalogue and the locale above it.
        auto *sheet = new DateSheet(
            value, first, last, opensAt,
            [self](DatePickerResult result) {
                if (*self)
                    closeModal(*self, result);
            },
            parent);
        *self = sheet;
        auto *clear = new AppButton(
            clearLabel,
            [self] {
                // Goes through the sheet, so that clearing and picking close the modal by the same
                // callback.
                if (*self)
                    (*self)->clear();
            },
            AppButtonVariant::ghost, AppButtonSize::md);
        AppModalOptions options;
        options.title = title;
        options.body = sheet;
        options.actions = new ModalActions({clear});
        options.scroll = true;
        return new AppModal(std::move(options), parent);
    };
    return showAppModal<DatePickerResult>(context, builder, ModalSize::sm);
}

} // namespace velmora
