/*
 * Lays out the strip at the top of a page and turns mouse input on its empty parts into window
 * calls. The caption places its content by hand, without a layout: setters, resizes and direction
 * changes all lead back to contentRect(). The drag area keeps one flag between events, set by a
 * left press and used up by the first move. Its window calls run unawaited, with failures logged.
 */
#include "app/shell/window_caption.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/layout/widget_scope.h"
#include "core/platform/window_mode.h"

#include <QEvent>
#include <QMouseEvent>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

// Window calls nobody waits for: a failure goes to the debug log.
QCoro::Task<void> logged(QCoro::Task<void> task)
{
    try {
        // An exception inside the task is held until it is awaited, so this is where it comes out
        // and can be caught.
        co_await std::move(task);
    } catch (const std::exception &error) {
        logFailure("WindowDragArea", error);
    }
}

} // namespace

WindowControls *windowControlsOf(const QWidget *view)
{
    AppServices *services = WidgetScope<AppServices>::find(view);
    return services ? services->windowMode().controls() : nullptr;
}

CaptionStyle captionStyleOf(const QWidget *)
{
    // The system's own title bar carries the window buttons and the drag.
    return CaptionStyle::none;
}

WindowCaption::WindowCaption(double height, double sidePadding, std::optional<double> startInset, QWidget *content,
                             QWidget *parent)
    : QWidget(parent), m_height(height), m_sidePadding(sidePadding), m_startInset(startInset), m_content(content)
{
    // The caption becomes the content's parent and so deletes it along with itself.
    if (m_content)
        m_content->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    relayout();
}

void WindowCaption::setCaptionHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    relayout();
}

void WindowCaption::setSidePadding(double padding)
{
    // Without a start inset this padding also serves as the leading space, so a change moves both
    // ends.
    if (padding == m_sidePadding)
        return;
    m_sidePadding = padding;
    relayout();
}

void WindowCaption::setStartInset(std::optional<double> inset)
{
    if (inset == m_startInset)
        return;
    m_startInset = inset;
    relayout();
}

QRect WindowCaption::contentRect() const
{
    const int start = qRound(leading());
    const int end = qRound(m_sidePadding);
    // At width 800 with start inset 80 and side padding 16 the content is 704 wide, at x = 80 left
    // to right and x = 16 right to left. At width 50 the difference is negative and the width
    // becomes 0.
    const int w = std::max(0, width() - start - end);
    const int x = layoutDirection() == Qt::RightToLeft ? end : start;
    return QRect(x, 0, w, height());
}

QSize WindowCaption::sizeHint() const
{
    if (!m_content)
        return QSize(0, 0);
    const int w = qCeil(leading() + m_sidePadding) + m_content->sizeHint().width();
    return QSize(w, qRound(m_height));
}

QSize WindowCaption::minimumSizeHint() const
{
    if (!m_content)
        return QSize(0, 0);
    // A plain widget without a layout reports a minimum width of -1, which must not be taken off
    // the padding.
    const int w = qCeil(leading() + m_sidePadding) + std::max(0, m_content->minimumSizeHint().width());
    return QSize(w, qRound(m_height));
}

void WindowCaption::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(contentRect());
}

void WindowCaption::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A direction change swaps the two ends without a resize, so the content has to be moved here.
    if (event->type() == QEvent::LayoutDirectionChange && m_content)
        m_content->setGeometry(contentRect());
}

void WindowCaption::relayout()
{
    // Without content the caption is only the window's caption area, which the system draws here.
    setFixedHeight(m_content ? qRound(m_height) : 0);
    // The parent layout has to ask for the size hints again. The content is then placed directly,
    // since new padding at an unchanged size brings no resize event.
    updateGeometry();
    if (m_content)
        m_content->setGeometry(contentRect());
}

// The controls are not owned and the pointer is never cleared, so they must outlive this area;
// null makes it swallow mouse events without acting.
WindowDragArea::WindowDragArea(WindowControls *controls, QWidget *parent) : QWidget(parent), m_controls(controls) {}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_controls)
        return;
    if (event->button() == Qt::LeftButton) {
        // A press only arms the drag; starting it on the first move leaves plain clicks and double
        // clicks free.
        m_pressed = true;
    } else if (event->button() == Qt::RightButton) {
        auto menu = logged(m_controls->showSystemMenu());
        Q_UNUSED(menu);
    }
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Once the flag is used up, further moves do nothing until the next left press, so one press
    // starts at most one drag.
    if (!m_pressed || !m_controls)
        return;
    // The system takes the drag over from here.
    m_pressed = false;
    auto drag = logged(m_controls->startDragging());
    Q_UNUSED(drag);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Release of whichever button disarms the drag.
    m_pressed = false;
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // The double click arrives in place of a second press; with the flag off, moving while the
    // button is still held starts no drag.
    m_pressed = false;
    if (m_controls && event->button() == Qt::LeftButton) {
        auto toggle = logged(m_controls->toggleMaximize());
        Q_UNUSED(toggle);
    }
}

} // namespace velmora
