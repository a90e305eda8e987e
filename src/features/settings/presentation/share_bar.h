#pragma once

#include "core/theme/app_colors.h"

#include <QWidget>

class QPainter;

#include <optional>

namespace velmora {

// Paints a share bar into `track` (a part of `bounds`): the track colour, and the share filled
// from the start edge of the direction.
void paintShareBar(QPainter &painter, const QRectF &bounds, const QRectF &track, double radius, double share,
                   const QColor &fill, const QColor &trackColor, Qt::LayoutDirection direction);

// A thin bar of a share: the track and the filled part from the start edge.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double height, double radius, QWidget *parent = nullptr);

    // used / limit clamped to 0..1; 0 without a limit or with a limit of 0.
    static double shareOf(qint64 used, std::optional<qint64> limit);

    double share() const { return m_share; }
    QColor AppColors::*fillRole() const { return m_fill; }
    void set(double share, QColor AppColors::*fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_height;
    double m_radius;
    double m_share = 0;
    QColor AppColors::*m_fill = &AppColors::accent;
};

} // namespace velmora
