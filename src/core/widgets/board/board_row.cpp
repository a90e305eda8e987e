/*
 * Assembles a row from nested box layouts and paints what lies behind them. The constructor fixes
 * the structure once: the layout keeps 5 pixels free at the start and 1 at the bottom, and
 * paintEvent draws the strip and the divider line into those bands. The background comes from
 * fill() at paint time, so a change of state needs only a repaint, not a new layout. Each cell
 * sits in a CellFrame that draws its own divider.
 */
#include "core/widgets/board/board_row.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

namespace velmora {

namespace {

// A cell behind a divider line at its start edge.
class CellFrame : public QWidget {
public:
    CellFrame(const BoardCell &cell, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Contents margins are not mirrored by Qt, so the pixel kept free for the divider is moved
        // to the right side by hand in right-to-left layouts.
        layout->setContentsMargins(rtl ? 0 : 1, 0, rtl ? 1 : 0, 0);
        layout->setSpacing(0);
        if (cell.view)
            layout->addWidget(cell.view, 0, cell.alignment);
        // The fixed width includes the divider: a width of 100 leaves 99 for the view.
        if (cell.width)
            setFixedWidth(qRound(*cell.width));
        else
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const double x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
        p.fillRect(QRectF(x, 0, 1, height()), AppThemeContext::colors(this).divider);
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            layout()->setContentsMargins(rtl ? 0 : 1, 0, rtl ? 1 : 0, 0);
        }
    }
};

} // namespace

BoardRow::BoardRow(const QColor &strip, QWidget *firstCell, std::vector<BoardCell> cells, Action onTap,
                   const QString &label, double minHeight, bool tint, bool selected, QWidget *parent)
    : Pressable(parent), m_strip(strip), m_first(firstCell), m_tint(tint), m_selected(selected)
{
    setMinimumHeight(qCeil(minHeight));
    auto *row = new QHBoxLayout(this);
    // The strip at the start, the bottom line below.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    row->addSpacing(int(stripWidth));
    auto *first = new QWidget(this);
    auto *firstLayout = new QHBoxLayout(first);
    firstLayout->setContentsMargins(14, 8, 14, 8);
    if (firstCell)
        firstLayout->addWidget(firstCell, 1, Qt::AlignVCenter);
    row->addWidget(first, 1);
    for (const BoardCell &cell : cells) {
        auto *frame = new CellFrame(cell, this);
        m_frames.push_back(frame);
        row->addWidget(frame);
    }
    setAccessibleLabel(label);
    setAction(std::move(onTap));
}

void BoardRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QColor BoardRow::fill() const
{
    const AppColors &c = AppThemeContext::colors(this);
    // The first match wins: selection hides the pressed or hovered look, and that look hides the
    // tint.
    if (m_selected)
        return c.accentSoft;
    if (pressState().highlighted())
        return c.surfaceAlt;
    if (m_tint)
        return paint::withAlpha(c.accent, 0.07);
    return Qt::transparent;
}

void BoardRow::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), fill());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The strip stops one pixel short of the bottom, where the divider runs across the full width.
    p.fillRect(QRectF(rtl ? width() - stripWidth : 0, 0, stripWidth, height() - 1), m_strip);
    p.fillRect(QRectF(0, height() - 1, width(), 1), c.divider);
}

} // namespace velmora
