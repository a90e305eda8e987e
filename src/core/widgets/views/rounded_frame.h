#pragma once

#include "core/theme/app_colors.h"

#include <QWidget>

namespace velmora {

// A child on a filled, bordered box with rounded corners, the child cut to the rounded shape. The
// cut itself is hard-edged; the border, drawn over the child, smooths it.
class RoundedFrame : public QWidget {
    Q_OBJECT
public:
    RoundedFrame(QWidget *child, double radius, QColor AppColors::*fill, QColor AppColors::*border,
                 QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Rim;
    QWidget *m_child;
    double m_radius;
    QColor AppColors::*m_fill;
    Rim *m_rim;
};

} // namespace velmora
