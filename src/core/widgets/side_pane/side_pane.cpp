/*
 * Supplies the building blocks of a side pane: a fixed header over a scrolled body, and the
 * sections, lines, bars, facts and stat cells that fill it. Constructors do most of the work,
 * composing child widgets in Qt layouts; paint methods then add backgrounds, dividers and bars,
 * looking up theme colours as they paint. Interactive pieces animate a highlight between 0 and 1
 * when their press state changes and paint from it. The stat grid places its cells itself instead
 * of using a layout, so its size answers and its placement must compute row heights alike.
 */
#include "core/widgets/side_pane/side_pane.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/section_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

// Drawn in the widget's last pixel row, so callers keep one pixel of bottom margin free for it, or
// children would cover it.
void bottomLine(QWidget *w, QPainter &p)
{
    p.fillRect(QRectF(0, w->height() - 1, w->width(), 1), AppThemeContext::colors(w).divider);
}

// A box of a fixed width holding a view.
QWidget *fixedBox(QWidget *content, double width, Qt::Alignment alignment)
{
    auto *box = new QWidget;
    box->setFixedWidth(qCeil(width));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content, 1, alignment);
    return box;
}

// The look of a stat cell, resting or highlighted (hovered or pressed, only with a tap action).
void paintStat(QWidget *cell, QPainter &p, double highlight)
{
    const AppColors &c = AppThemeContext::colors(cell);
    // A highlight of 0 is the resting look and 1 the full one; values between, met during the
    // animation, blend fill and border together.
    const QColor fill = paint::mix(c.surfaceAlt, c.surface, highlight);
    const QColor border = paint::mix(c.border, paint::withAlpha(c.accent, 0.35), highlight);
    paint::box(p, QRectF(cell->rect()), 14, fill, border, 1);
}

// The content of a stat cell: the value over the label, and the icon at the end.
void fillStat(QWidget *cell, const PaneStat &stat)
{
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    TextStyle valueStyle = AppTextStyles::titleLarge;
    valueStyle.height = 1.0;
    auto *value = new DisplayText(stat.value, valueStyle, &AppColors::textStrong, cell);
    value->setMaxLines(1);
    auto *label = new DisplayText(stat.label, AppTextStyles::small, &AppColors::textSecondary, cell);
    label->setMaxLines(1);
    texts->addWidget(value);
    texts->addWidget(label);
    row->addLayout(texts, 1);
    if (stat.icon) {
        // Without a colour of its own the icon takes the theme's icon colour, textMuted.
        row->addWidget(new AppIcon(*stat.icon, 15, 2, stat.iconColor, cell), 0, Qt::AlignTop);
    }
    cell->setAccessibleName(stat.label + QLatin1Char(' ') + stat.value);
}

class StaticStat : public QWidget {
public:
    StaticStat(const PaneStat &stat, QWidget *parent) : QWidget(parent) { fillStat(this, stat); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintStat(this, p, 0);
    }
};

// A cell that runs the stat's action when pressed. Changes of press state only set the animation's
// target, and painting reads the value reached so far.
class TappableStat : public Pressable {
public:
    TappableStat(const PaneStat &stat, QWidget *parent)
        : Pressable(parent), m_highlight(this, AppMotion::state)
    {
        fillStat(this, stat);
        setAction(stat.onTap);
        setAccessibleLabel(stat.label + QLatin1Char(' ') + stat.value);
    }

protected:
    void pressStateChanged(const PressState &state) override { m_highlight.animateTo(state.highlighted() ? 1 : 0); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintStat(this, p, m_highlight.value());
    }

private:
    AnimatedValue m_highlight;
};

} // namespace

// --- SidePane

SidePane::SidePane(PaneHeader *header, QWidget *body, QWidget *parent)
    : QWidget(parent), m_header(header), m_body(body), m_scroll(new QScrollArea(this))
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Needs the column, since it sets the margins of the widget's installed layout.
    _placeLine();
    if (header)
        column->addWidget(header);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder takes the viewport's width, and with no horizontal bar the body has to fit it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    if (body)
        holderLayout->addWidget(body);
    // Takes the spare height, so a short body stays at the top instead of being stretched.
    holderLayout->addStretch(1);
    m_scroll->setWidget(holder);
    // QScrollArea::setWidget turns background filling on for its widget, so this has to come after
    // it.
    holder->setAutoFillBackground(false); // the pane's surface shows through
    column->addWidget(m_scroll, 1);
}

void SidePane::_placeLine()
{
    // One pixel for the line along the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The margin keeps the header and the scroll area off that pixel, as children paint over their
    // parent.
    layout()->setContentsMargins(rtl ? 0 : 1, 0, rtl ? 1 : 0, 0);
}

void SidePane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The start edge changes sides with the direction, so the free pixel has to move along with
    // the painted line.
    if (event->type() == QEvent::LayoutDirectionChange)
        _placeLine();
}

void SidePane::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    p.fillRect(QRectF(x, 0, 1, height()), c.divider);
}

// --- PaneHeader

PaneHeader::PaneHeader(QWidget *title, std::vector<QWidget *> actions, bool divider, QWidget *parent)
    : QWidget(parent), m_divider(divider)
{
    setMinimumHeight(int(minHeight));
    auto *row = new QHBoxLayout(this);
    // The end margin shrinks from 20 to 8 when actions stand there. With a divider the bottom
    // margin is 9, which leaves the last pixel row to the line.
    row->setContentsMargins(20, 8, actions.empty() ? 20 : 8, 8 + (divider ? 1 : 0));
    row->setSpacing(0);
    if (title)
        row->addWidget(title, 1, Qt::AlignVCenter);
    for (QWidget *action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
}

void PaneHeader::paintEvent(QPaintEvent *)
{
    if (!m_divider)
        return;
    QPainter p(this);
    bottomLine(this, p);
}

// --- PaneTitle, PaneHint

PaneTitle::PaneTitle(const QString &text, QWidget *parent)
    : DisplayText(text, AppTextStyles::heading, &AppColors::textStrong, parent)
{
    setMaxLines(1);
}

PaneHint::PaneHint(const QString &text, QWidget *parent)
    : DisplayText(text, AppTextStyles::small, &AppColors::textSecondary, parent)
{
}

// --- PaneSection

PaneSection::PaneSection(std::optional<QString> caption, std::vector<QWidget *> children, QWidget *trailing,
                         double gap, QWidget *parent)
    : QWidget(parent)
{
    // The section's own padding is 20 at the sides: lines take 10 of it, everything else all of it.
    auto *column = new QVBoxLayout(this);
    // With a reach of 10 the column keeps 10 at each side and inset adds 10 more, which makes the
    // 20 for captions and other children. The extra 1 at the bottom is the divider's row.
    column->setContentsMargins(int(20 - PaneLine::reach), 16, int(20 - PaneLine::reach), 18 + 1);
    column->setSpacing(0);
    const auto inset = [](QLayout *layout) {
        layout->setContentsMargins(int(PaneLine::reach), 0, int(PaneLine::reach), 0);
    };
    if (caption) {
        auto *row = new QHBoxLayout;
        inset(row);
        row->setSpacing(8);
        m_caption = new DisplayText(caption->toUpper(), SectionLabel::captionStyle(), &AppColors::textSecondary, this);
        m_caption->setMaxLines(1);
        row->addWidget(m_caption, 1, Qt::AlignVCenter);
        if (trailing)
            row->addWidget(trailing, 0, Qt::AlignVCenter);
        column->addLayout(row);
        column->addSpacing(qRound(gap));
    } else if (trailing) {
        // Without a caption there is no row for it. The section still takes ownership, and the
        // explicit hide keeps it from appearing when the section is shown.
        trailing->hide();
        trailing->setParent(this);
    }
    for (QWidget *child : children) {
        // A line goes in without inset because it has the same margin inside: its highlight
        // reaches 10 past the caption while its content starts level with it.
        if (qobject_cast<PaneLine *>(child)) {
            column->addWidget(child);
            continue;
        }
        auto *line = new QVBoxLayout;
        inset(line);
        line->addWidget(child);
        column->addLayout(line);
    }
}

void PaneSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    bottomLine(this, p);
}

// --- PaneLine

PaneLine::PaneLine(QWidget *leading, const QString &title, std::optional<QString> subtitle, QWidget *trailing,
                   Action onTap, QWidget *parent)
    : Pressable(parent), m_highlight(this, AppMotion::state)
{
    setMinimumHeight(int(minHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(reach), 6, int(reach), 6);
    row->setSpacing(0);
    if (leading) {
        row->addWidget(leading, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_title = new DisplayText(title, AppTextStyles::small.withWeight(600), &AppColors::textStrong, this);
    m_title->setMaxLines(1);
    texts->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new DisplayText(*subtitle, AppTextStyles::caption, &AppColors::textMuted, this);
        m_subtitle->setMaxLines(1);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    setAccessibleLabel(title);
    setAction(std::move(onTap));
}

QColor PaneLine::highlight() const
{
    return paint::withAlpha(AppThemeContext::colors(this).surfaceAlt, m_highlight.value());
}

void PaneLine::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
}

void PaneLine::paintEvent(QPaintEvent *)
{
    const QColor fill = highlight();
    // A resting line paints nothing and lets the surface behind it show.
    if (fill.alpha() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(AppRadius::all(14).path(QRectF(rect())), fill);
}

// --- PaneTip

PaneTip::PaneTip(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 18);
    m_text = new DisplayText(text, AppTextStyles::small, &AppColors::textSecondary, this);
    layout->addWidget(m_text);
}

void PaneTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppThemeContext::colors(this).surfaceAlt);
}

// --- PaneBar, PaneBarRow

PaneBar::PaneBar(double value, const QColor &color, double height, QWidget *parent)
    : QWidget(parent), m_value(value), m_color(color), m_height(height)
{
    // Whole pixels for the layout, while painting uses the exact height: a 5.5 high bar takes 6
    // pixels.
    setFixedHeight(qCeil(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double PaneBar::filled() const
{
    // 1.4 fills the bar and -0.2 leaves it empty. NaN and infinity count as 0, tested first
    // because clamp cannot order NaN.
    return std::isfinite(m_value) ? std::clamp(m_value, 0.0, 1.0) : 0.0;
}

QSize PaneBar::sizeHint() const
{
    return QSize(100, qCeil(m_height));
}

void PaneBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), m_height);
    const QPainterPath clip = AppRadius::all(m_height).path(track);
    // Both fills are plain rectangles; the clip gives them the track's rounded ends, so even a
    // very small value stays within the curve.
    p.setClipPath(clip);
    p.fillRect(track, AppThemeContext::colors(this).track);
    const double w = track.width() * filled();
    // At 200 wide and a value of 0.25 the filled part is 50 and starts at 0, or at 150 in
    // right-to-left.
    const double x = layoutDirection() == Qt::RightToLeft ? track.width() - w : 0;
    p.fillRect(QRectF(x, 0, w, m_height), m_color);
}

PaneBarRow::PaneBarRow(QWidget *leading, double labelWidth, double value, const QColor &color,
                       const QString &valueText, double valueWidth, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(int(rowHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Fixed widths at both ends leave the bar the remainder, so rows given the same widths have
    // their bars aligned under each other.
    row->addWidget(fixedBox(leading, labelWidth, Qt::AlignLeading | Qt::AlignVCenter));
    m_bar = new PaneBar(value, color, 6, this);
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    // Created without a parent; the layout in its box adopts it.
    m_value = new DisplayText(valueText, AppTextStyles::small.withWeight(700), &AppColors::textStrong);
    m_value->setMaxLines(1);
    m_value->setAlignment(Qt::AlignTrailing);
    row->addWidget(fixedBox(m_value, valueWidth, Qt::AlignVCenter));
}

// --- PaneStatGrid

PaneStatGrid::PaneStatGrid(std::vector<PaneStat> stats, int columns, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns))
{
    for (const PaneStat &stat : stats) {
        QWidget *cell = stat.onTap ? static_cast<QWidget *>(new TappableStat(stat, this))
                                   : static_cast<QWidget *>(new StaticStat(stat, this));
        m_cells.push_back(cell);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, since narrower cells may need more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double PaneStatGrid::cellWidth(double width, int columns)
{
    columns = std::max(1, columns);
    // Gaps stand only between columns: three columns share the width less two gaps.
    return (width - (columns - 1) * spacing) / columns;
}

int PaneStatGrid::heightForWidth(int width) const
{
    const double cell = cellWidth(width, m_columns);
    double total = 0;
    // Walks row by row. Five cells in two columns start rows at 0, 2 and 4, and the last row holds
    // one cell.
    for (size_t start = 0; start < m_cells.size(); start += size_t(m_columns)) {
        int row = 0;
        // A row is as high as its tallest cell at this width, the same measure _layOut uses.
        for (size_t i = start; i < std::min(m_cells.size(), start + size_t(m_columns)); ++i)
            row = std::max(row, m_cells[i]->layout()->totalHeightForWidth(int(cell)));
        total += row + (start > 0 ? spacing : 0);
    }
    return qCeil(total);
}

QSize PaneStatGrid::sizeHint() const
{
    const int w = 316;
    return QSize(w, heightForWidth(w));
}

QSize PaneStatGrid::minimumSizeHint() const
{
    // Uses the real width once there is one, so the minimum height fits the rows as laid out; a
    // minimum width of 0 lets the grid shrink.
    return QSize(0, heightForWidth(width() > 0 ? width() : 316));
}

void PaneStatGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the cells, so each resize has to place them anew.
    _layOut();
}

void PaneStatGrid::_layOut()
{
    const double cell = cellWidth(width(), m_columns);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double y = 0;
    for (size_t start = 0; start < m_cells.size(); start += size_t(m_columns)) {
        const size_t end = std::min(m_cells.size(), start + size_t(m_columns));
        int rowHeight = 0;
        for (size_t i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, m_cells[i]->layout()->totalHeightForWidth(int(cell)));
        for (size_t i = start; i < end; ++i) {
            const double x = double(i - start) * (cell + spacing);
            // Mirrored in right-to-left, where the first cell of a row ends at the right edge.
            const QRectF r(rtl ? width() - x - cell : x, y, cell, rowHeight);
            // Each cell is rounded from its exact place, so fractions of a pixel do not add up
            // along the row.
            m_cells[i]->setGeometry(r.toRect());
        }
        y += rowHeight + spacing;
    }
}

// --- PaneFact

PaneFact::PaneFact(const QString &label, QWidget *value, QWidget *parent) : QWidget(parent), m_value(value)
{
    setMinimumHeight(int(minHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *name = new DisplayText(label, AppTextStyles::small, &AppColors::textSecondary, this);
    name->setMaxLines(1);
    row->addWidget(name, 0, Qt::AlignVCenter);
    // The value gets the spare width and sits at its end; without a value a stretch keeps the
    // label at the start.
    if (value)
        row->addWidget(value, 1, Qt::AlignTrailing | Qt::AlignVCenter);
    else
        row->addStretch(1);
}

PaneFact::PaneFact(const QString &label, const QString &value, QWidget *parent)
    : PaneFact(label, valueText(value), parent)
{
}

// Returns a widget without a parent, so the caller has to put it in a layout or give it one.
DisplayText *PaneFact::valueText(const QString &text)
{
    auto *value = new DisplayText(text, AppTextStyles::small.withWeight(600), &AppColors::textStrong);
    value->setAlignment(Qt::AlignTrailing);
    return value;
}

// --- PaneCard

PaneCard::PaneCard(QWidget *child, QWidget *parent)
    : RoundedFrame(child, cornerRadius, &AppColors::surface, &AppColors::border, parent)
{
}

} // namespace velmora
