/*
 * Draws an icon in a square or round box whose edge, highlight, focus and opacity are animated.
 * Setters that affect size or the action go through restyle(), which sets the animation targets;
 * the others only repaint. look() combines the animated values with the theme colours of the
 * variant, and paintEvent() draws the result with the icon centred on the box. The size hint
 * follows the animated edge, so the layout moves along with it.
 */
#include "core/widgets/controls/app_icon_button.h"

#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/layout/tap_area.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/controls/toolbar_follower.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {
constexpr double iconStroke = 1.8;
constexpr double ringWidth = 2;
constexpr double dotSize = 7;
constexpr double disabledOpacity = 0.4;
constexpr double toolbarExtraWidth = 6;
} // namespace

QString enumText(AppIconButtonVariant variant)
{
    // Indexed by the enum's value, so the names must stay in the order of its members.
    static const char *names[] = {"ghost", "surface", "danger"};
    return QStringLiteral("AppIconButtonVariant.") + QLatin1String(names[int(variant)]);
}

// The edge animation starts from edge(), which reads the box size and the toolbar follower; both
// must stay declared before it.
AppIconButton::AppIconButton(AppIcons icon, const QString &tooltip, Action action, AppIconButtonVariant variant,
                             QWidget *parent)
    : Pressable(parent), m_icon(icon), m_variant(variant),
      m_toolbar(new ToolbarFollower(this, [this] { restyle(); })), m_edge(this, AppMotion::state, edge()),
      m_highlight(this, AppMotion::state), m_focus(this, AppMotion::state), m_opacity(this, AppMotion::state, 1)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_edge.setOnStep([this] { updateGeometry(); });
    setTooltipText(tooltip);
    Pressable::setAction(std::move(action));
    restyle();
    // A button created without an action starts dimmed instead of fading from full opacity.
    m_opacity.jumpTo(m_opacity.target());
}

AppIconButton::~AppIconButton() = default;

void AppIconButton::setAction(Action action)
{
    Pressable::setAction(std::move(action));
    restyle();
}

void AppIconButton::setIcon(AppIcons icon)
{
    m_icon = icon;
    update();
}

void AppIconButton::setTooltipText(const QString &tooltip)
{
    setTooltip(tooltip);
    // There is no visible text, so the tooltip also serves as the name for assistive tools.
    setAccessibleLabel(tooltip);
}

void AppIconButton::setVariant(AppIconButtonVariant variant)
{
    m_variant = variant;
    update();
}

void AppIconButton::setBoxSize(double size)
{
    m_boxSize = size;
    restyle();
}

void AppIconButton::setIconSize(double size)
{
    m_iconSize = size;
    // The icon size has no part in the size hint, so the box stays and only the drawing changes.
    update();
}

void AppIconButton::setCircle(bool circle)
{
    m_circle = circle;
    update();
}

void AppIconButton::setDot(bool dot)
{
    m_dot = dot;
    update();
}

void AppIconButton::setIconColor(std::optional<QColor> color)
{
    m_iconColor = color;
    update();
}

double AppIconButton::edge() const
{
    if (m_toolbar && m_toolbar->inToolbar())
        return *m_toolbar->height();
    // The requested box size passes through the tap rule here, so the drawn edge may differ from
    // boxSize().
    return ScreenSizeContext::tap(m_boxSize);
}

void AppIconButton::restyle()
{
    m_edge.animateTo(edge());
    m_opacity.animateTo(hasAction() ? 1 : disabledOpacity);
    // Sets the highlight and focus targets from the current state, since a changed action may
    // alter how the button reacts.
    pressStateChanged(pressState());
    updateGeometry();
}

void AppIconButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    m_focus.animateTo(state.focused ? 1 : 0);
    update();
}

QSize AppIconButton::sizeHint() const
{
    const double b = m_edge.value();
    // Only the width follows the toolbar's height: an edge of 32 gives a hint 38 wide, with the
    // height of the hit area.
    if (m_toolbar->inToolbar())
        return {int(std::ceil(b + toolbarExtraWidth)), int(TapArea::areaHeight)};
    const int side = int(std::ceil(b));
    return {side, side};
}

AppIconButton::Look AppIconButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    QColor fill, fillHighlighted, icon, iconHighlighted;
    switch (m_variant) {
    case AppIconButtonVariant::ghost:
        fill = Qt::transparent, fillHighlighted = c.surfaceAlt;
        // A custom icon colour replaces only the resting colour; under highlight the icon still
        // blends to the variant's own.
        icon = m_iconColor.value_or(c.textMuted), iconHighlighted = c.text;
        break;
    case AppIconButtonVariant::surface:
        fill = c.surface, fillHighlighted = c.surfaceAlt;
        icon = m_iconColor.value_or(c.textMuted), iconHighlighted = c.text;
        break;
    case AppIconButtonVariant::danger:
        fill = Qt::transparent, fillHighlighted = c.dangerSoft;
        icon = m_iconColor.value_or(c.textFaint), iconHighlighted = c.dangerText;
        break;
    }
    const double b = m_edge.value();
    // Centred in the widget, which may be larger than the box, as it is in a toolbar.
    const QRectF box((width() - b) / 2, (height() - b) / 2, b, b);
    // Half the edge makes a circle, and it stays one while the edge is animated.
    const double radius = m_circle ? b / 2 : (m_variant == AppIconButtonVariant::surface ? 16 : 14);
    const double t = m_highlight.value();
    const double f = m_focus.value();

    std::optional<QRectF> dot;
    if (m_dot) {
        // 0.25 × b below the top and 0.27 × b from the end edge.
        const QRectF ltr(box.right() - 0.27 * b - dotSize, box.top() + 0.25 * b, dotSize, dotSize);
        dot = paint::visual(layoutDirection(), box, ltr);
    }
    return {box,
            radius,
            m_opacity.value(),
            paint::mix(fill, fillHighlighted, t),
            paint::mix(icon, iconHighlighted, t),
            f > 0 ? ringWidth : 0,
            paint::withAlpha(c.accentRing, c.accentRing.alphaF() * f),
            dot,
            c.accentText};
}

void AppIconButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    p.setOpacity(l.opacity);
    // Unlike the text button's ring, this one is painted with the box, so it needs no separate
    // update when the look changes.
    paint::box(p, l.box, l.radius, l.fill, l.ringColor, l.ringWidth);
    const QRectF iconRect(l.box.center().x() - m_iconSize / 2, l.box.center().y() - m_iconSize / 2, m_iconSize,
                          m_iconSize);
    AppIcon::paint(p, iconRect, m_icon, iconStroke, l.iconColor, layoutDirection());
    if (l.dot) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(l.dotColor);
        p.drawEllipse(*l.dot);
    }
}

} // namespace velmora
