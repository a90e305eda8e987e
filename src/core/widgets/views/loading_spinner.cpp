/*
 * Draws a spinner whose phase comes from a clock, while a timer merely asks for repaints; late
 * ticks therefore cost smoothness, not speed. Showing restarts both and hiding stops the timer.
 */
#include "core/widgets/views/loading_spinner.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>
#include <QtMath>

namespace velmora {

LoadingSpinner::LoadingSpinner(double size, double stroke, QWidget *parent)
    : QWidget(parent), m_size(size), m_stroke(stroke)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize LoadingSpinner::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void LoadingSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clock.start();
    m_timer.start();
}

void LoadingSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void LoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centred in the widget: size 24 in 100 by 40 starts at (38, 8).
    const QRectF box(QPointF(width() - m_size, height() - m_size) / 2, QSizeF(m_size, m_size));
    // The clock is invalid until the first show, so a paint before that draws the phase at 0.
    paint::spinner(painter, box, AppThemeContext::colors(this).accent, m_stroke, m_clock.isValid() ? m_clock.elapsed() : 0);
}

} // namespace velmora
