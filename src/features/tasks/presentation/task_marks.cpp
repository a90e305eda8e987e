/*
 * Maps task priorities, effort levels and types to theme colours, localized texts and small vector
 * marks, and wraps those marks in widgets. Each mark widget reads its texts through retext(),
 * which asks the subclass for them, and draws itself in paintEvent(), which hands the mark's
 * square to the subclass. Drawing starts from coordinates on a 16-unit grid that are multiplied by
 * painted width / 16, so one set of numbers serves every size. Views without a widget can use the
 * same painter functions directly. Colours are looked up at paint time and not stored in the
 * widgets, while texts are stored and must be read again when the language changes.
 */
#include "features/tasks/presentation/task_marks.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

// Side of the square design grid; the coordinates in levelBars and priorityLines() are written for
// it, so changing it alone would rescale those marks.
constexpr double grid = 16;
// In grid units, so it grows with the mark: 1.8 at a width of 16, 3.6 at 32.
constexpr double strokeUnits = 1.8;
// In widget pixels, not grid units: the gap stays 6 whatever the mark's size. sizeHint() and
// paintEvent() must both use it.
constexpr double labelGap = 6;
constexpr double typeStroke = 1.8;
// A small share keeps the unfilled bars close to the border colour with a hint of the level: a
// channel of 200 in the border and 100 in the level colour gives 200 - 0.22 * 100 = 178.
constexpr double mutedShare = 0.22; // of the way from the border colour to the level colour

// The bars of the effort mark on the design grid: left, top, right, bottom.
constexpr QRectF levelBars[3] = {QRectF(QPointF(2, 9), QPointF(5, 14)), QRectF(QPointF(6.5, 5.5), QPointF(9.5, 14)),
                                 QRectF(QPointF(11, 2), QPointF(14, 14))};

// Measuring in sizeHint() and drawing in paintEvent() share this font; with different fonts the
// reserved width would no longer fit the text.
QFont labelFont()
{
    return AppTextStyles::small.font();
}

} // namespace

// --- Colours and labels -------------------------------------------------------------

QColor priorityColor(const AppColors &c, TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return c.danger;
    case TaskPriority::medium:
        return c.success;
    case TaskPriority::low:
        return c.warning;
    }
    // Reached only by a value outside the enumerators; it is treated as medium, as in
    // priorityLabel() and priorityLines().
    return c.success;
}

QColor levelColor(const AppColors &c, TaskLevel level)
{
    switch (level) {
    case TaskLevel::easy:
        return c.success;
    case TaskLevel::normal:
        return c.accent;
    case TaskLevel::hard:
        return c.danger;
    }
    return c.accent;
}

QColor typeColor(const AppColors &c, TaskType type)
{
    // The type's numeric value serves as an index into the list of levels, so bug, third in its
    // enum, takes the colour of hard, the third level. Reordering either enum changes the colours,
    // and a type without a level at its position would read past the list.
    return levelColor(c, TaskEnum<TaskLevel>::members[std::size_t(type)]);
}

QColor priorityColor(const QWidget *context, TaskPriority priority)
{
    return priorityColor(AppThemeContext::colors(context), priority);
}

QColor levelColor(const QWidget *context, TaskLevel level)
{
    return levelColor(AppThemeContext::colors(context), level);
}

QColor typeColor(const QWidget *context, TaskType type)
{
    return typeColor(AppThemeContext::colors(context), type);
}

namespace TaskLabels {

QString groupLabel(const AppLocalizations &l10n, TaskGroup group)
{
    switch (group) {
    case TaskGroup::todo:
        return l10n.commonToDo();
    case TaskGroup::progress:
        return l10n.commonInProgress();
    case TaskGroup::review:
        return l10n.commonInReview();
    case TaskGroup::done:
        return l10n.commonDone();
    }
    return l10n.commonToDo();
}

QString levelLabel(const AppLocalizations &l10n, TaskLevel level)
{
    switch (level) {
    case TaskLevel::easy:
        return l10n.taskLevelEasy();
    case TaskLevel::normal:
        return l10n.taskLevelNormal();
    case TaskLevel::hard:
        return l10n.taskLevelHard();
    }
    return l10n.taskLevelNormal();
}

QString priorityLabel(const AppLocalizations &l10n, TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return l10n.commonHigh();
    case TaskPriority::medium:
        return l10n.commonMedium();
    case TaskPriority::low:
        return l10n.commonLow();
    }
    return l10n.commonMedium();
}

QString typeLabel(const AppLocalizations &l10n, TaskType type)
{
    switch (type) {
    case TaskType::story:
        return l10n.taskTypeStory();
    case TaskType::task:
        return l10n.commonTask();
    case TaskType::bug:
        return l10n.taskTypeBug();
    }
    return l10n.commonTask();
}

QString priorityName(const AppLocalizations &l10n, TaskPriority priority)
{
    // The plain label is inserted into a localized phrase, so the catalogue decides word order and
    // punctuation.
    return l10n.taskPriorityOf(priorityLabel(l10n, priority));
}

QString levelName(const AppLocalizations &l10n, TaskLevel level)
{
    return l10n.taskLevelOf(levelLabel(l10n, level));
}

} // namespace TaskLabels

QList<BoardColumn> taskBoardColumns(const AppLocalizations &l10n, bool showAction)
{
    QList<BoardColumn> columns{
        {l10n.commonStatus(), 140}, {l10n.commonPriority(), 110}, {l10n.taskFieldAssignees(), 120}};
    // Appended last, so the first three columns keep their positions with or without the action.
    if (showAction)
        columns.append({QString(), 56});
    return columns;
}

// --- Painters -----------------------------------------------------------------------

QList<_PolylinePainter::Stroke> _PolylinePainter::strokes(double paintedWidth) const
{
    // At a width of 24 the scale is 1.5: the point (3, 5.5) becomes (4.5, 8.25) and the stroke is
    // 2.7 wide.
    const double scale = paintedWidth / grid; // the height is not used
    QList<Stroke> out;
    for (const _Polyline &line : m_lines) {
        QPolygonF points;
        for (const QPointF &p : line.points)
            points << p * scale;
        // An opacity turns into the alpha of the stroke's colour, so faded strokes let the
        // background show through.
        out.append({points, strokeUnits * scale, line.opacity ? paint::withAlpha(m_color, *line.opacity) : m_color});
    }
    return out;
}

void _PolylinePainter::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // strokes() returns points relative to (0, 0); this moves them to the target rectangle, and
    // restore() undoes it for the caller.
    painter.translate(rect.topLeft());
    for (const Stroke &stroke : strokes(rect.width())) {
        painter.setPen(QPen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(stroke.points);
    }
    painter.restore();
}

QList<_LevelPainter::Bar> _LevelPainter::bars(double paintedWidth) const
{
    const double scale = paintedWidth / grid;
    QList<Bar> out;
    // Bars with an index below m_count are filled: a count of 2 fills the first two and leaves the
    // tallest muted. A count of 0 or less fills none, and 3 or more fills all.
    for (int i = 0; i < 3; ++i) {
        const QRectF &r = levelBars[i];
        // Both corners are scaled, so at a width of 32 the first bar runs from (4, 18) to (10,
        // 28). The corner radius is one grid unit, here 2.
        out.append({QRectF(r.topLeft() * scale, r.bottomRight() * scale), scale, i < m_count ? m_filled : m_muted});
    }
    return out;
}

void _LevelPainter::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Without this the default pen would outline each bar and make it larger than its rectangle.
    painter.setPen(Qt::NoPen);
    for (const Bar &bar : bars(rect.width())) {
        painter.setBrush(bar.color);
        painter.drawRoundedRect(bar.rect, bar.radius, bar.radius);
    }
    painter.restore();
}

const QList<_Polyline> &priorityLines(TaskPriority priority)
{
    // y grows downwards, so a middle point with the smaller y makes a chevron pointing up. The
    // lists are built on the first call and live until the program ends, which keeps the returned
    // reference valid.
    static const QList<_Polyline> high{{{{3, 5.5}, {8, 2.5}, {13, 5.5}}, 1.0},
                                       {{{3, 9.5}, {8, 6.5}, {13, 9.5}}, 0.72},
                                       {{{3, 13.5}, {8, 10.5}, {13, 13.5}}, 0.45}};
    static const QList<_Polyline> medium{
        {{{3, 4}, {13, 4}}, 1.0}, {{{3, 8}, {13, 8}}, 1.0}, {{{3, 12}, {13, 12}}, 1.0}};
    static const QList<_Polyline> low{{{{3, 2.5}, {8, 5.5}, {13, 2.5}}, 0.45},
                                      {{{3, 6.5}, {8, 9.5}, {13, 6.5}}, 0.72},
                                      {{{3, 10.5}, {8, 13.5}, {13, 10.5}}, 1.0}};
    switch (priority) {
    case TaskPriority::high:
        return high;
    case TaskPriority::medium:
        return medium;
    case TaskPriority::low:
        return low;
    }
    return medium;
}

_PolylinePainter priorityPainter(const AppColors &colors, TaskPriority priority)
{
    return _PolylinePainter(priorityLines(priority), priorityColor(colors, priority));
}

_LevelPainter levelPainter(const AppColors &colors, TaskLevel level)
{
    const QColor filled = levelColor(colors, level);
    // The muted colour is mixed from the level's own colour, so the unfilled bars also change tint
    // with the level.
    return _LevelPainter(weight(level), filled, paint::mix(colors.border, filled, mutedShare));
}

void paintTypeMark(QPainter &painter, const QRectF &rect, TaskType type, const AppColors &colors,
                   Qt::LayoutDirection direction)
{
    // Indexed by the type's numeric value: the order must stay story, task, bug, and a new type
    // needs an entry here.
    static constexpr AppIcons icons[] = {AppIcons::typeStory, AppIcons::typeTask, AppIcons::typeBug};
    AppIcon::paint(painter, rect, icons[std::size_t(type)], typeStroke, typeColor(colors, type), direction);
}

// --- Marks --------------------------------------------------------------------------

_TaskMark::_TaskMark(double size, bool showLabel, QWidget *parent)
    : QWidget(parent), m_size(size), m_showLabel(showLabel)
{
    // Fixed in both directions, so a layout gives the mark its sizeHint() and does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Stores the label and sets the accessible name and tooltip from the subclass's current value. It
// calls pure virtual methods, so it must not run from the _TaskMark constructor; each subclass
// calls it in its own constructor body, once its value is set.
void _TaskMark::retext()
{
    // Until it is placed under a catalogue the mark has no texts; polishing brings them.
    const AppLocalizations *l10n = L10nContext::find(this);
    if (!l10n)
        return;
    m_label = labelOf(*l10n);
    const QString name = accessibleOf(*l10n);
    setAccessibleName(name);
    // With the label visible the tooltip is cleared, as it would mostly repeat the text beside the
    // mark.
    setToolTip(m_showLabel ? QString() : name); // the catalogue's own text
    // A new label can change sizeHint(), so the layout has to ask for it again; update() then
    // redraws mark and text.
    updateGeometry();
    update();
}

bool _TaskMark::event(QEvent *event)
{
    // Qt sends Polish before the widget is first shown, by which time it normally has its parents,
    // so a catalogue missed in the constructor can be found here.
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)
        retext();
    return QWidget::event(event);
}

QSize _TaskMark::sizeHint() const
{
    double width = m_size, height = m_size;
    // An empty label reserves no gap either, so a mark without texts yet is just its square.
    if (m_showLabel && !m_label.isEmpty()) {
        width += labelGap + paint::textWidth(labelFont(), m_label);
        height = std::max(height, AppTextStyles::small.lineHeight());
    }
    // Rounded up so that a fraction does not cut the label: a mark of 16 with a text 30.4 wide
    // gives 16 + 6 + 30.4 = 52.4, hence 53.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void _TaskMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // The square is centred vertically, so a mark of 16 in a height of 20 starts at y = 2. Its
    // position is given for left-to-right and passed through paint::visual() for the actual
    // direction.
    const QRectF mark = paint::visual(layoutDirection(), bounds,
                                      QRectF(0, (bounds.height() - m_size) / 2, m_size, m_size));
    paintMark(painter, mark);
    if (m_showLabel && !m_label.isEmpty()) {
        // The text gets the width left after mark and gap; if the widget is narrower than its
        // hint, the label is elided.
        const QRectF text(m_size + labelGap, 0, bounds.width() - m_size - labelGap, bounds.height());
        paint::elidedLine(painter, paint::visual(layoutDirection(), bounds, text), m_label, labelFont(),
                          AppThemeContext::colors(this).textSecondary,
                          layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    }
}

PriorityMark::PriorityMark(TaskPriority priority, double size, bool showLabel, QWidget *parent)
    : _TaskMark(size, showLabel, parent), m_priority(priority)
{
    // Called here and not in the base constructor, where labelOf() and accessibleOf() would still
    // be pure virtual and m_priority unset.
    retext();
}

void PriorityMark::setPriority(TaskPriority priority)
{
    if (priority == m_priority)
        return;
    // Stored before retext(), which reads the new value through labelOf() and accessibleOf() and
    // also requests the repaint.
    m_priority = priority;
    retext();
}

_PolylinePainter PriorityMark::painter() const
{
    // Built anew on each call from the current theme, so the mark holds no colours that could
    // become outdated.
    return priorityPainter(AppThemeContext::colors(this), m_priority);
}

QString PriorityMark::labelOf(const AppLocalizations &l10n) const
{
    return TaskLabels::priorityLabel(l10n, m_priority);
}

QString PriorityMark::accessibleOf(const AppLocalizations &l10n) const
{
    return TaskLabels::priorityName(l10n, m_priority);
}

void PriorityMark::paintMark(QPainter &p, const QRectF &rect) const
{
    painter().paint(p, rect);
}

LevelMark::LevelMark(TaskLevel level, double size, bool showLabel, QWidget *parent)
    : _TaskMark(size, showLabel, parent), m_level(level)
{
    retext();
}

void LevelMark::setLevel(TaskLevel level)
{
    if (level == m_level)
        return;
    m_level = level;
    retext();
}

_LevelPainter LevelMark::painter() const
{
    return levelPainter(AppThemeContext::colors(this), m_level);
}

QString LevelMark::labelOf(const AppLocalizations &l10n) const
{
    return TaskLabels::levelLabel(l10n, m_level);
}

QString LevelMark::accessibleOf(const AppLocalizations &l10n) const
{
    return TaskLabels::levelName(l10n, m_level);
}

void LevelMark::paintMark(QPainter &p, const QRectF &rect) const
{
    painter().paint(p, rect);
}

// The label is switched off for good, so the type's name appears only as tooltip and accessible
// name.
TypeMark::TypeMark(TaskType type, double size, QWidget *parent) : _TaskMark(size, false, parent), m_type(type)
{
    retext();
}

void TypeMark::setType(TaskType type)
{
    if (type == m_type)
        return;
    m_type = type;
    retext();
}

QString TypeMark::labelOf(const AppLocalizations &l10n) const
{
    return TaskLabels::typeLabel(l10n, m_type);
}

QString TypeMark::accessibleOf(const AppLocalizations &l10n) const
{
    return TaskLabels::typeLabel(l10n, m_type);
}

void TypeMark::paintMark(QPainter &painter, const QRectF &rect) const
{
    // The layout direction goes along to the icon painter, which the priority and level marks do
    // not need.
    paintTypeMark(painter, rect, m_type, AppThemeContext::colors(this), layoutDirection());
}

} // namespace velmora
