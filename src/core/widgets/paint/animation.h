#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <chrono>
#include <functional>

class QWidget;

namespace velmora {

// One number that a control animates towards a target and reads when it paints or lays out.
// Every step repaints the owner (and calls onStep, for size changes that need a relayout). It
// jumps to the target at once while the owner is hidden or while AppMotion is switched off.
class AnimatedValue {
public:
    AnimatedValue(QWidget *owner, std::chrono::milliseconds duration, double initial = 0,
                  QEasingCurve::Type easing = QEasingCurve::Linear);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue &) = delete;
    AnimatedValue &operator=(const AnimatedValue &) = delete;

    double value() const;
    double target() const { return m_to; }
    bool isRunning() const;

    // Starts from wherever the value is now; the same target again changes nothing.
    void animateTo(double target);
    void jumpTo(double target);

    void setOnStep(std::function<void()> onStep) { m_onStep = std::move(onStep); }

private:
    QVariantAnimation &animation();
    void step();

    QPointer<QWidget> m_owner;
    std::chrono::milliseconds m_duration;
    QEasingCurve::Type m_easing;
    QPointer<QVariantAnimation> m_animation;
    double m_from;
    double m_to;
    double m_current;
    std::function<void()> m_onStep;
};

} // namespace velmora
