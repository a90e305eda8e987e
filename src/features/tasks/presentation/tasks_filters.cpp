/*
 * Builds the selectable controls for filtering tasks. The chip only sets up its base class, while
 * the side item sizes and paints itself: press changes drive m_highlight, which fill() blends into
 * the background, and being selected overrides that with the accent colour. Positions are worked
 * out from left to right and mirrored just before use, so the painted parts and the leading child
 * view follow the layout direction together.
 */
#include "features/tasks/presentation/tasks_filters.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double itemHeight = 44;
constexpr double itemPadding = 12;
constexpr double itemRadius = 10;
constexpr double itemIcon = 18;
constexpr double itemGap = 10;

QFont itemFont()
{
    return AppTextStyles::body.withWeight(600).font();
}

double markWidth(const QWidget *mark)
{
    return mark ? mark->sizeHint().width() : 0;
}

} // namespace

// --- _FilterChip

_FilterChip::_FilterChip(const QString &label, bool selected, Action onTap, QWidget *mark, QWidget *parent)
    : Chip(ChoiceOption<QVariant>{QVariant(), label}, parent)
{
    setMayShrink(false);
    setMaxLabelWidth(maxLabel);
    setLeading(mark);
    setChosen(selected, false);
    setAction(std::move(onTap));
}

// --- _SideItem

_SideItem::_SideItem(std::optional<AppIcons> icon, QWidget *leading, const QString &label, bool selected, Action onTap,
                     QWidget *parent)
    : Pressable(parent), m_icon(icon), m_leading(leading), m_label(label), m_highlight(this, AppMotion::state)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelected(selected);
    setAccessibleLabel(label);
    // The row takes the view over and lets mouse events pass through it, so hovering or clicking
    // the mark counts for the row.
    if (m_leading) {
        m_leading->setParent(this);
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setAction(std::move(onTap));
}

_SideItem::~_SideItem() = default;

QColor _SideItem::fill() const
{
    const AppColors &c = AppThemeContext::colors(this);
    if (isOn())
        return c.accentSoft;
    // The blend starts from the same colour at zero alpha, so the highlight fades in without
    // passing through another hue.
    return paint::mix(paint::withAlpha(c.surfaceAlt, 0), c.surfaceAlt, m_highlight.value());
}

QColor _SideItem::labelColor() const
{
    const AppColors &c = AppThemeContext::colors(this);
    return isOn() ? c.link : c.textSecondary;
}

// With an icon and a label 80.4 wide this is 24 + 18 + 10 + 80.4 + 1 = 133.4, rounded up to 134,
// so the label is not cut for a fraction of a pixel.
QSize _SideItem::sizeHint() const
{
    const double lead = m_leading ? markWidth(m_leading) : itemIcon;
    return {int(std::ceil(2 * itemPadding + lead + itemGap + paint::textWidth(itemFont(), m_label) + 1)),
            int(itemHeight)};
}

// Leaves no room for the label, 24 + 18 + 10 = 52, as the label can be elided.
QSize _SideItem::minimumSizeHint() const
{
    return {int(2 * itemPadding + itemIcon + itemGap), int(itemHeight)};
}

// Centres the leading view in the height: one 20 high in a row of 44 starts at 12.
void _SideItem::place()
{
    if (!m_leading)
        return;
    const QSize hint = m_leading->sizeHint();
    const QRectF r(itemPadding, (height() - hint.height()) / 2.0, hint.width(), hint.height());
    m_leading->setGeometry(paint::visual(layoutDirection(), rect(), r).toRect());
}

void _SideItem::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

void _SideItem::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    paint::box(p, QRectF(rect()), itemRadius, fill());
    double x = itemPadding;
    if (m_leading) {
        x += markWidth(m_leading);
    } else if (m_icon) {
        const QRectF r(x, (height() - itemIcon) / 2, itemIcon, itemIcon);
        AppIcon::paint(p, paint::visual(layoutDirection(), rect(), r), *m_icon, 1.9, isOn() ? c.link : c.textMuted,
                       layoutDirection());
        x += itemIcon;
    }
    x += itemGap;
    // In a row 200 wide with an icon the label starts at 40 and gets 148. The lower bound keeps
    // the width from going negative in a very narrow row.
    const QRectF label(x, 0, std::max(0.0, width() - x - itemPadding), height());
    paint::elidedLine(p, paint::visual(layoutDirection(), rect(), label), m_label, itemFont(), labelColor());
}

void _SideItem::resizeEvent(QResizeEvent *)
{
    place();
}

void _SideItem::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    // A change of direction brings no resize, so the leading view has to be moved to the other
    // side here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

} // namespace velmora
