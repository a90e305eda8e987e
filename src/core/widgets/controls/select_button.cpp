/*
 * Draws a picker button around a leading child widget: the button paints box, label and chevron,
 * and the child paints itself on top. Setters that affect size go through refresh(), which updates
 * tooltip, size hint and child position together. naturalWidth() and look() add up the same
 * paddings and gaps, one to ask for room and the other to divide what was given, so they must be
 * changed together. In a toolbar the body takes the toolbar's height while the widget keeps the
 * full tap height.
 */
#include "core/widgets/controls/select_button.h"

#include "core/icons/app_icon.h"
#include "core/layout/tap_area.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/controls/toolbar_follower.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr double regularHeight = 44;
constexpr double paddingStart = 10;
constexpr double paddingEndWithAction = 10;
constexpr double paddingEndWithout = 14;
constexpr double labelGap = 8;
constexpr double chevronGap = 6;
constexpr double chevronSize = 15;
constexpr double chevronStroke = 2;
constexpr double radius = 14;
constexpr double toolbarRadius = 8;
constexpr double borderWidth = 1.5;
constexpr double toolbarBorderWidth = 1;
constexpr double activeBorderAlpha = 0.35;

QFont labelFont()
{
    return AppTextStyles::small.withWeight(600).font();
}
} // namespace

SelectButton::SelectButton(const QString &label, Action action, QWidget *leading, QWidget *parent)
    : Pressable(parent), m_label(label), m_leading(leading),
      m_toolbar(new ToolbarFollower(this, [this] { refresh(); })), m_highlight(this, AppMotion::state),
      m_activeTint(this, AppMotion::state)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (leading) {
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents); // a picture; clicks belong to the button
        leading->installEventFilter(this);
    }
    setAccessibleLabel(label);
    // Comes last because it runs refresh(), which measures and places the leading view; that view
    // has to be a child by then.
    setAction(std::move(action));
}

SelectButton::~SelectButton() = default;

void SelectButton::setAction(Action action)
{
    Pressable::setAction(std::move(action));
    // The chevron and the end padding depend on whether there is an action, so a new action can
    // change the width.
    refresh();
}

void SelectButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleLabel(label);
    refresh();
}

void SelectButton::setActive(bool active)
{
    m_active = active;
    // Only colours depend on the active state, so animating the tint is enough and the layout
    // stays as it is.
    m_activeTint.animateTo(active ? 1 : 0);
}

void SelectButton::setIconOnly(bool iconOnly)
{
    m_iconOnly = iconOnly;
    refresh();
}

// The width must not be negative: labelWidth() is the upper bound of a std::clamp whose lower
// bound is 0.
void SelectButton::setMaxLabelWidth(double width)
{
    m_maxLabelWidth = width;
    refresh();
}

void SelectButton::refresh()
{
    // An empty text removes the tooltip again once the label itself is visible.
    setTooltip(m_iconOnly ? m_label : QString());
    updateGeometry();
    place();
    update();
}

double SelectButton::bodyHeight() const
{
    return m_toolbar->inToolbar() ? *m_toolbar->height() : regularHeight;
}

double SelectButton::labelWidth() const
{
    return std::min(paint::textWidth(labelFont(), m_label), m_maxLabelWidth);
}

// With a 24 wide leading view and an 80 wide label: 10 + 10 + 24 + 8 + 80 + 6 + 15 = 153 with an
// action, and 10 + 14 + 24 + 8 + 80 = 136 without.
double SelectButton::naturalWidth() const
{
    double w = paddingStart + (hasAction() ? paddingEndWithAction : paddingEndWithout);
    if (m_leading)
        w += m_leading->sizeHint().width();
    if (!m_iconOnly)
        w += labelGap + labelWidth();
    if (hasAction())
        w += chevronGap + chevronSize;
    return w;
}

QSize SelectButton::sizeHint() const
{
    // Rounded up, since losing a fraction of a pixel would already elide the label.
    return {int(std::ceil(naturalWidth())), int(m_toolbar->inToolbar() ? TapArea::areaHeight : bodyHeight())};
}

QSize SelectButton::minimumSizeHint() const
{
    // Only the label can shrink, down to nothing; its gap stays, as look() still adds it. The 153
    // wide button above can go down to 73.
    const double w = naturalWidth() - (m_iconOnly ? 0 : labelWidth());
    return {int(std::ceil(w)), sizeHint().height()};
}

SelectButton::Look SelectButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const bool toolbar = m_toolbar->inToolbar();
    const double h = bodyHeight();
    // The body is centred in the taller widget: 32 high in 44 leaves 6 above and below.
    const QRectF box(0, (height() - h) / 2, width(), h);
    const double hl = m_highlight.value();
    const double act = m_activeTint.value();
    // In a toolbar the button has no fill at rest; using surfaceAlt at alpha 0 lets the highlight
    // fade in without a shift of hue.
    const QColor rest = toolbar ? paint::withAlpha(c.surfaceAlt, 0) : c.surfaceAlt;
    const QColor highlighted = toolbar ? c.surfaceAlt : c.surfaceMuted;
    // The active tint lies over the highlight and hides it completely once it reaches 1.
    const QColor fill = paint::mix(paint::mix(rest, highlighted, hl), c.accentSoft, act);
    const QColor border = paint::mix(c.border, paint::withAlpha(c.accent, activeBorderAlpha), act);
    const double end = hasAction() ? paddingEndWithAction : paddingEndWithout;

    const QRectF bounds = rect();
    double x = paddingStart + (m_leading ? m_leading->sizeHint().width() : 0);
    std::optional<QRectF> label, chevron;
    if (!m_iconOnly) {
        x += labelGap;
        // What is left once the chevron and end padding are reserved. At a width of 120 with the
        // 24 wide leading view, x is 42 and the room is 120 - 42 - 10 - 21 = 47, so an 80 wide
        // label is cut to 47 and the chevron spans 95 to 110.
        const double room = width() - x - end - (hasAction() ? chevronGap + chevronSize : 0);
        const double w = std::clamp(room, 0.0, labelWidth());
        label = paint::visual(layoutDirection(), bounds, QRectF(x, box.top(), w, box.height()));
        x += w;
    }
    // The chevron follows the label, or the leading view when icon-only, rather than the far edge;
    // in a button wider than natural the spare room comes after it.
    if (hasAction())
        chevron = paint::visual(layoutDirection(), bounds,
                                QRectF(x + chevronGap, box.center().y() - chevronSize / 2, chevronSize, chevronSize));
    return {box,
            toolbar ? toolbarRadius : radius,
            paddingStart,
            end,
            fill,
            border,
            toolbar ? toolbarBorderWidth : borderWidth,
            paint::mix(c.textSecondary, c.link, act),
            paint::mix(c.textMuted, c.link, act),
            label,
            chevron};
}

void SelectButton::place()
{
    // The pointer is a QPointer, so it also turns null when the view is destroyed elsewhere.
    if (!m_leading)
        return;
    const QSize s = m_leading->sizeHint();
    const QRectF r(paddingStart, (height() - s.height()) / 2.0, s.width(), s.height());
    m_leading->setGeometry(paint::visual(layoutDirection(), rect(), r).toRect());
}

void SelectButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

void SelectButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    paint::box(p, l.box, l.radius, l.fill, l.border, l.borderWidth);
    if (l.label)
        paint::elidedLine(p, *l.label, m_label, labelFont(), l.labelColor);
    if (l.chevron)
        AppIcon::paint(p, *l.chevron, AppIcons::chevronDown, chevronStroke, l.chevronColor, layoutDirection());
}

void SelectButton::resizeEvent(QResizeEvent *event)
{
    Pressable::resizeEvent(event);
    place();
}

void SelectButton::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    // Only the child needs moving here; label and chevron positions are worked out by look() on
    // each paint.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

bool SelectButton::eventFilter(QObject *watched, QEvent *event)
{
    // The leading view gets this request when its own contents ask for a new layout, which may
    // change its size hint and so the button's width.
    if (watched == m_leading && event->type() == QEvent::LayoutRequest)
        refresh();
    return Pressable::eventFilter(watched, event);
}

} // namespace velmora
