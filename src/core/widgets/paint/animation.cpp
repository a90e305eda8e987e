/*
 * Moves a number towards a target over time and repaints the owning widget on the way. The
 * animation object runs a plain 0 to 1 progress, which its callback maps onto the range between
 * m_from and m_to before calling step(). animateTo() falls back to jumpTo() when motion is off or
 * the owner is not visible, so the step callback then runs synchronously inside the call.
 */
#include "core/widgets/paint/animation.h"

#include "core/theme/app_motion.h"

#include <QVariantAnimation>
#include <QWidget>

namespace velmora {

AnimatedValue::AnimatedValue(QWidget *owner, std::chrono::milliseconds duration, double initial,
                             QEasingCurve::Type easing)
    : m_owner(owner), m_duration(duration), m_easing(easing), m_from(initial), m_to(initial), m_current(initial)
{
}

AnimatedValue::~AnimatedValue()
{
    delete m_animation; // before the owner's children go, so no step reaches this value
}

QVariantAnimation &AnimatedValue::animation()
{
    // Made at the first move: most values of a screen never move, and a screen holds hundreds.
    if (!m_animation) {
        m_animation = new QVariantAnimation(m_owner);
        m_animation->setDuration(int(m_duration.count()));
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(m_easing);
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, m_animation, [this](const QVariant &t) {
            // Going from 0.4 to 0, a progress of 0.5 gives 0.2.
            m_current = m_from + (m_to - m_from) * t.toDouble();
            step();
        });
    }
    return *m_animation;
}

double AnimatedValue::value() const
{
    // If motion is switched off midway, readers get the target straight away.
    return AppMotion::enabled() ? m_current : m_to;
}

bool AnimatedValue::isRunning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void AnimatedValue::animateTo(double target)
{
    if (target == m_to)
        return;
    if (!AppMotion::enabled() || !m_owner || !m_owner->isVisible()) {
        jumpTo(target);
        return;
    }
    QVariantAnimation &animation = this->animation();
    animation.stop();
    // Set before start(), since the callback interpolates between these two. A move interrupted at
    // 0.4 continues from 0.4 but takes the full duration again.
    m_from = m_current;
    m_to = target;
    animation.start();
}

void AnimatedValue::jumpTo(double target)
{
    // Stopped first, or a later step would overwrite the value just set.
    if (m_animation)
        m_animation->stop();
    m_from = m_to = m_current = target;
    step();
}

void AnimatedValue::step()
{
    // The callback must not destroy this object synchronously, as m_owner is read right after it.
    if (m_onStep)
        m_onStep();
    if (m_owner)
        m_owner->update();
}

} // namespace velmora
