/*
 * Draws a ring around the outside of a control by means of a graphics effect, which may paint
 * beyond the widget's own rectangle. set() installs the effect on first use, updates it afterwards
 * and removes it when the colour is fully transparent or the width is not positive.
 */
#include "core/widgets/paint/focus_ring.h"

#include "core/theme/app_radius.h"

#include <QPainter>
#include <QWidget>

namespace velmora {

namespace {

class RingEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setRing(const QRectF &box, double radius, double width, const QColor &color)
    {
        const bool grows = width != m_width;
        m_box = box;
        m_radius = radius;
        m_width = width;
        m_color = color;
        // Any change of width, narrower included, alters boundingRectFor(), so the cached bounds
        // must be renewed; a new colour or radius needs just a repaint.
        if (grows)
            updateBoundingRect();
        update();
    }

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-m_width, -m_width, m_width, m_width);
    }

protected:
    void draw(QPainter *painter) override
    {
        // The ring first: drawing the source narrows the clip to the control's own rectangle.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_color, m_width));
        painter->setBrush(Qt::NoBrush);
        const double half = m_width / 2;
        // The pen straddles its path, so the path lies half a width outside the box: width 2 and
        // radius 8 give a path 1 px out with radius 9, and the stroke covers 0 to 2 px outside.
        painter->drawPath(AppRadius::all(m_radius + half).path(m_box.adjusted(-half, -half, half, half)));
        painter->restore();
        drawSource(painter);
    }

private:
    QRectF m_box;
    double m_radius = 0;
    double m_width = 0;
    QColor m_color;
};

} // namespace

void OutsideRing::set(const QRectF &box, double radius, double width, const QColor &color)
{
    if (color.alpha() == 0 || width <= 0) {
        if (m_effect)
            m_control->setGraphicsEffect(nullptr); // deletes it
        return;
    }
    auto *effect = static_cast<RingEffect *>(m_effect.data());
    if (!effect) {
        effect = new RingEffect;
        m_effect = effect;
        // A widget holds one graphics effect, and installing this one deletes whichever the
        // control had before.
        m_control->setGraphicsEffect(effect);
    }
    effect->setRing(box, radius, width, color);
}

bool OutsideRing::isShown() const
{
    // set() does not reset m_effect when removing the ring; this relies on the pointer turning
    // null once the effect is deleted.
    return !m_effect.isNull();
}

} // namespace velmora
