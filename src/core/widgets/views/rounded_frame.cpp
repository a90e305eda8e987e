/*
 * Paints a rounded fill behind one child, cuts the whole widget to the rounded shape with a mask,
 * and draws the border in an overlay child. The overlay is needed because a widget paints beneath
 * its children. Colours are kept as pointers to AppColors members and resolved at each paint.
 */
#include "core/widgets/views/rounded_frame.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

class RoundedFrame::Rim : public QWidget {
public:
    Rim(double radius, QColor AppColors::*border, QWidget *parent)
        : QWidget(parent), m_radius(radius), m_border(border)
    {
        // The rim covers the whole frame, so without this it would take the clicks meant for the
        // child.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_border)
            return; // a frame without a rim
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppThemeContext::colors(this).*m_border, 1));
        p.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so path and radius both move in by 0.5: radius 12
        // is drawn at 11.5 and its outer edge lands on 12.
        p.drawPath(AppRadius::all(m_radius - 0.5).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    double m_radius;
    QColor AppColors::*m_border;
};

RoundedFrame::RoundedFrame(QWidget *child, double radius, QColor AppColors::*fill, QColor AppColors::*border,
                           QWidget *parent)
    : QWidget(parent), m_child(child), m_radius(radius), m_fill(fill), m_rim(new Rim(radius, border, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // The rim was created before the child was added, so it has to be lifted above it.
    m_rim->raise();
}

void RoundedFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QPainterPath shape = AppRadius::all(m_radius).path(QRectF(rect()));
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    m_rim->setGeometry(rect());
    m_rim->raise();
}

void RoundedFrame::paintEvent(QPaintEvent *)
{
    if (!m_fill)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(AppRadius::all(m_radius).path(QRectF(rect())), AppThemeContext::colors(this).*m_fill);
}

} // namespace velmora
