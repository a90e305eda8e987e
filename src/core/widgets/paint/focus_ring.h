#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointer>

class QWidget;

namespace velmora {

// A ring drawn just outside a control's box, beyond its own rectangle, which a widget cannot paint
// into itself. It exists only while the ring shows, so unfocused controls paint directly.
class OutsideRing {
public:
    explicit OutsideRing(QWidget *control) : m_control(control) {}

    // Shows the ring (alpha > 0) around box, or takes it away.
    void set(const QRectF &box, double radius, double width, const QColor &color);
    bool isShown() const;

private:
    QWidget *m_control;
    QPointer<QGraphicsEffect> m_effect;
};

} // namespace velmora
