/*
 * Lays out child views in wrapping lines without a QLayout. One routine, flow(), both measures and
 * places, so the height reported by heightForWidth() follows the same line breaks as the
 * placement. It walks the views in list order and buffers the current line, because a view can be
 * centred only once the tallest one on its line is known. Adding a view, resizing, a layout
 * request and a change of direction each run it again.
 */
#include "core/widgets/views/wrap_row.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A view hidden on purpose takes no room; one not shown yet only because the row is not does.
bool takesRoom(const QWidget *view)
{
    return !(view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// The size hint held within the view's own bounds (a fixed-size view may give no hint).
QSize preferred(const QWidget *view)
{
    // A plain QWidget hints (-1, -1); the bounds and the final floor keep the size from going
    // negative.
    return view->sizeHint().expandedTo(view->minimumSize()).boundedTo(view->maximumSize()).expandedTo(QSize(0, 0));
}

} // namespace

WrapRow::WrapRow(double spacing, double runSpacing, QWidget *parent)
    : QWidget(parent), m_spacing(spacing), m_runSpacing(runSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget *view)
{
    // setParent() hides a widget, so a view that is already a child is left as it is.
    if (view->parentWidget() != this)
        view->setParent(this);
    m_views.append(view);
    // Shown with the row; one added to a row on screen has to be shown itself.
    if (isVisible())
        view->show();
    updateGeometry();
    flow(width(), true);
}

void WrapRow::setViews(const QList<QWidget *> &views)
{
    // The row deletes the views that are left out. They are hidden at once because deleteLater()
    // waits for the event loop.
    for (QWidget *old : std::as_const(m_views)) {
        if (!views.contains(old)) {
            old->hide();
            old->deleteLater();
        }
    }
    // Kept views are added again as well, so the list takes on the new order.
    m_views.clear();
    for (QWidget *view : views)
        addWidget(view);
}

double WrapRow::flow(double width, bool place) const
{
    const QMargins m = contentsMargins();
    const double inner = std::max(0.0, width - m.left() - m.right());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    struct Placed {
        QWidget *view;
        double x, w, h;
    };
    QList<Placed> line;
    double x = 0, y = m.top(), lineHeight = 0;
    bool any = false;
    const auto close = [&] {
        for (const Placed &p : line) {
            // p.x counts from the leading edge. At width 200 without margins, a view 50 wide at x
            // 10 lands at 10, or at 200 - 10 - 50 = 140 in right-to-left text.
            const double left = rtl ? width - m.right() - p.x - p.w : m.left() + p.x;
            p.view->setGeometry(int(std::round(left)), int(std::round(y + (lineHeight - p.h) / 2)), int(p.w),
                                int(p.h));
        }
        line.clear();
    };
    for (QWidget *view : m_views) {
        if (!takesRoom(view))
            continue;
        const QSize size = preferred(view);
        const double w = std::min(double(size.width()), inner);
        const double h = view->hasHeightForWidth() ? view->heightForWidth(int(w)) : size.height();
        // With 100 inside and spacing 8, two views 50 wide do not share a line: the second would
        // end at 58 + 50 = 108. The 0.01 absorbs floating-point error.
        if (any && x > 0 && x + w > inner + 0.01) {
            if (place)
                close();
            x = 0;
            y += lineHeight + m_runSpacing;
            lineHeight = 0;
        }
        if (place)
            line.append({view, x, w, h});
        lineHeight = std::max(lineHeight, h);
        x += w + m_spacing;
        any = true;
    }
    // The loop places a line only when the next one starts, so the last line is still waiting
    // here.
    if (place)
        close();
    // y is the top of the last line and already includes the top margin and the lines before it.
    return any ? y + lineHeight + m.bottom() : m.top() + m.bottom();
}

int WrapRow::heightForWidth(int width) const
{
    return int(std::ceil(flow(width, false)));
}

QSize WrapRow::sizeHint() const
{
    const QMargins m = contentsMargins();
    double w = 0;
    int shown = 0;
    for (QWidget *view : m_views) {
        if (!takesRoom(view))
            continue;
        w += preferred(view).width();
        ++shown;
    }
    // Three views have two gaps; the max keeps an empty row from subtracting one.
    w += m_spacing * std::max(0, shown - 1) + m.left() + m.right();
    return {int(std::ceil(w)), heightForWidth(int(std::ceil(w)))};
}

QSize WrapRow::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    int widest = 0;
    for (QWidget *view : m_views)
        if (takesRoom(view))
            widest = std::max(widest, view->minimumSizeHint().width());
    // Each view can stand on a line of its own, so the widest minimum is enough.
    return {widest + m.left() + m.right(), 0};
}

bool WrapRow::event(QEvent *event)
{
    // With no QLayout to react to a child's changed size hint, the row places its views again
    // itself and then reports its own new size.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange) {
        flow(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

void WrapRow::resizeEvent(QResizeEvent *)
{
    flow(width(), true);
}

} // namespace velmora
