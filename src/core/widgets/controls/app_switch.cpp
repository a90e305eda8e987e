/*
 * Draws a toggle and turns its activation into a request for the opposite value. Activation does
 * not touch m_value: the owner has to answer the callback with setValue(), which updates the
 * selected state and starts both animations. look() turns the animated values into geometry and
 * colours, and paintEvent() draws those from back to front.
 */
#include "core/widgets/controls/app_switch.h"

#include "core/layout/screen_size.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>

namespace velmora {

namespace {
constexpr double trackWidth = 40;
constexpr double trackHeight = 24;
constexpr double trackPadding = 3;
constexpr double trackRadius = 12;
constexpr double thumbSize = 18;
constexpr double focusSpread = 2;
constexpr double disabledOpacity = 0.55;
const QColor white = QColor::fromRgba(0xFFFFFFFF);
const QColor thumbShadow = QColor::fromRgba(0x33000000);
} // namespace

AppSwitch::AppSwitch(bool value, OnChanged onChanged, const QString &label, QWidget *parent)
    : Pressable(parent), m_value(value), m_on(this, AppMotion::state, value ? 1 : 0),
      m_thumb(this, AppMotion::state, value ? 1 : 0, QEasingCurve::OutCubic)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleLabel(label);
    setSelected(value);
    setOnChanged(std::move(onChanged));
}

AppSwitch::~AppSwitch() = default;

void AppSwitch::setValue(bool value)
{
    m_value = value;
    setSelected(value);
    m_on.animateTo(value ? 1 : 0);
    m_thumb.animateTo(value ? 1 : 0);
}

void AppSwitch::setOnChanged(OnChanged onChanged)
{
    // The action reads m_value when it runs, so it stays right after setValue() without being
    // installed again. An empty callback clears the action, and look() then dims the switch
    // because hasAction() is false.
    m_onChanged = std::move(onChanged);
    if (m_onChanged)
        setAction([this] { m_onChanged(!m_value); });
    else
        setAction({});
}

QSize AppSwitch::sizeHint() const
{
    return {int(ScreenSizeContext::tap(trackWidth, 52)), int(ScreenSizeContext::tap(trackHeight))};
}

AppSwitch::Look AppSwitch::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const QRectF track((width() - trackWidth) / 2, (height() - trackHeight) / 2, trackWidth, trackHeight);
    // The free space is 40 - 2 * 3 - 18 = 16, so the thumb's left edge runs from 3 to 19 inside
    // the track.
    const double travel = trackWidth - 2 * trackPadding - thumbSize;
    const QRectF thumb(track.left() + trackPadding + travel * m_thumb.value(), track.top() + trackPadding, thumbSize,
                       thumbSize);
    const bool focused = pressState().focused;
    // The track is centred and so looks the same in both layout directions; only the thumb goes
    // through paint::visual.
    return {hasAction() ? 1.0 : disabledOpacity, track, paint::mix(c.track, c.accent, m_on.value()),
            paint::visual(layoutDirection(), rect(), thumb), focused ? focusSpread : 0, c.accentSoft};
}

void AppSwitch::pressStateChanged(const PressState &)
{
    update(); // only focus shows
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    p.setOpacity(l.opacity);
    if (l.focusSpread > 0) {
        const double s = l.focusSpread;
        paint::box(p, l.track.adjusted(-s, -s, s, s), trackRadius + s, l.focusColor);
    }
    paint::box(p, l.track, trackRadius, l.trackColor);
    paint::shadow(p, l.thumb, thumbSize / 2, thumbShadow, QPointF(0, 1), 3);
    paint::box(p, l.thumb, thumbSize / 2, white);
}

} // namespace velmora
