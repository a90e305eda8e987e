/*
 * Turns a used amount and a limit into a share and paints it as a rounded bar. The widget keeps
 * the clamped share and a colour role rather than a colour, so each repaint looks the role up in
 * the current theme and passes both to the free painting function.
 */
#include "features/settings/presentation/share_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

void paintShareBar(QPainter &p, const QRectF &bounds, const QRectF &track, double radius, double share,
                   const QColor &fill, const QColor &trackColor, Qt::LayoutDirection direction)
{
    paint::box(p, track, radius, trackColor);
    if (share <= 0)
        return;
    // The fill is at least as wide as its two rounded ends: with a radius of 3 on a track 100
    // wide, a share of 0.01 paints 6 instead of 1. A share above 1 stops at the track's width.
    const QRectF filled(track.left(), track.top(), std::max(radius * 2, track.width() * std::min(share, 1.0)), track.height());
    paint::box(p, paint::visual(direction, bounds, filled), radius, fill);
}

ShareBar::ShareBar(double height, double radius, QWidget *parent) : QWidget(parent), m_height(height), m_radius(radius)
{
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double ShareBar::shareOf(qint64 used, std::optional<qint64> limit)
{
    if (!limit || *limit <= 0)
        return 0;
    return std::clamp(double(used) / double(*limit), 0.0, 1.0);
}

void ShareBar::set(double share, QColor AppColors::*fill)
{
    m_share = std::clamp(share, 0.0, 1.0);
    m_fill = fill;
    update();
}

QSize ShareBar::sizeHint() const
{
    return QSize(120, int(std::ceil(m_height)));
}

void ShareBar::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), m_height);
    paintShareBar(p, bounds, bounds, m_radius, m_share, colors.*m_fill, colors.surfaceMuted, layoutDirection());
}

} // namespace velmora
