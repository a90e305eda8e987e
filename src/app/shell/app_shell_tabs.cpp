#include "app/shell/app_shell_tabs.h"

#include "app/router.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>

#include <cmath>

namespace velmora::app_shell {

namespace {

constexpr double iconSize = 22;
constexpr double iconStroke = 1.7;
constexpr double dotSize = 9;
constexpr double dotRing = 1.5;
constexpr double dotOutset = 2;

constexpr double topRadius = 14;
struct TopMetrics {
    double height, iconOnlyWidth, padding, gap;
};
constexpr TopMetrics regularTop{36, 44, 12, 8};
constexpr TopMetrics denseTop{30, 36, 10, 6};

constexpr double pillWidth = 48;
constexpr double pillHeight = 30;
constexpr double pillRadius = 15;
constexpr double itemGap = 3;

constexpr double createRadius = 0.3 * CreateButton::size;
constexpr double createIcon = 23;
constexpr double createStroke = 2.2;
constexpr double createPressedScale = 0.94;

QFont itemFont()
{
    return AppTextStyles::micro.font();
}

int ceilInt(double v)
{
    return int(std::ceil(v));
}

} // namespace

QFont tabFont()
{
    static const TextStyle style = AppTextStyles::body.withWeight(600);
    return style.font();
}

void paintTabIcon(QPainter &painter, const QRectF &rect, const ShellTab &tab, const QColor &color,
                  const AppColors &colors, Qt::LayoutDirection direction)
{
    const QRectF icon(rect.center().x() - iconSize / 2, rect.center().y() - iconSize / 2, iconSize, iconSize);
    AppIcon::paint(painter, icon, tab.icon, iconStroke, color, direction);
    if (!tab.dot)
        return;
    const QRectF ltr(icon.right() + dotOutset - dotSize, icon.top() - dotOutset, dotSize, dotSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paint::box(painter, paint::visual(direction, icon, ltr), dotSize / 2, colors.danger, colors.surface, dotRing);
    painter.restore();
}

// --- TopTab ---

TopTab::TopTab(const ShellTab &tab, bool dense, QWidget *parent)
    : Pressable(parent), m_tab(tab), m_dense(dense), m_selected(this, AppMotion::state),
      m_highlight(this, AppMotion::state)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelected(false);
    retip();
}

void TopTab::setTab(const ShellTab &tab)
{
    if (tab == m_tab)
        return;
    const bool resized = tab.label != m_tab.label;
    m_tab = tab;
    retip();
    if (resized)
        updateGeometry();
    update();
}

void TopTab::setCurrent(bool current)
{
    m_current = current;
    setSelected(current);
    m_selected.animateTo(current ? 1 : 0);
}

void TopTab::setLabelShown(bool shown)
{
    if (shown == m_labelShown)
        return;
    m_labelShown = shown;
    retip();
    updateGeometry();
    update();
}

void TopTab::retip()
{
    setAccessibleLabel(m_tab.label);
    setTooltip(m_labelShown ? QString() : m_tab.label);
}

QSize TopTab::sizeHint() const
{
    const TopMetrics &m = m_dense ? denseTop : regularTop;
    if (!m_labelShown)
        return {ceilInt(m.iconOnlyWidth), ceilInt(m.height)};
    const double w = 2 * m.padding + iconSize + m.gap + paint::textWidth(tabFont(), m_tab.label);
    return {ceilInt(w), ceilInt(m.height)};
}

void TopTab::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

void TopTab::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    const TopMetrics &m = m_dense ? denseTop : regularTop;
    const double s = m_selected.value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, (height() - m.height) / 2, width(), m.height);
    const QColor idle = paint::mix(QColor(Qt::transparent), c.surfaceAlt, m_highlight.value());
    paint::box(p, bounds, topRadius, paint::mix(idle, c.accentSoft, s));

    const QColor iconColor = paint::mix(c.textMuted, c.link, s);
    if (!m_labelShown) {
        paintTabIcon(p, bounds, m_tab, iconColor, c, layoutDirection());
        return;
    }
    const QRectF icon(bounds.left() + m.padding, bounds.top(), iconSize, bounds.height());
    paintTabIcon(p, paint::visual(layoutDirection(), bounds, icon), m_tab, iconColor, c, layoutDirection());
    const double x = icon.right() + m.gap;
    const QRectF label(x, bounds.top(), std::max(0.0, bounds.right() - m.padding - x), bounds.height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    paint::elidedLine(p, paint::visual(layoutDirection(), bounds, label), m_tab.label, tabFont(),
                      paint::mix(c.textSecondary, c.link, s), rtl ? Qt::AlignRight : Qt::AlignLeft);
}

// --- TabItem ---

TabItem::TabItem(const ShellTab &tab, QWidget *parent)
    : Pressable(parent), m_tab(tab), m_selected(this, AppMotion::transition, 0, QEasingCurve::OutCubic)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSelected(false);
    setAccessibleLabel(tab.label);
}

void TabItem::setTab(const ShellTab &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    setAccessibleLabel(tab.label);
    update();
}

void TabItem::setCurrent(bool current)
{
    m_current = current;
    setSelected(current);
    m_selected.animateTo(current ? 1 : 0);
}

QSize TabItem::sizeHint() const
{
    return {ceilInt(pillWidth + 8), ceilInt(pillHeight + itemGap + AppTextStyles::micro.lineHeight())};
}

QSize TabItem::minimumSizeHint() const
{
    return {ceilInt(pillWidth), sizeHint().height()};
}

void TabItem::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    const double s = m_selected.value();
    const QColor color = paint::mix(c.textMuted, c.link, s);
    const double labelHeight = AppTextStyles::micro.lineHeight();
    const double top = (height() - (pillHeight + itemGap + labelHeight)) / 2;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill((width() - pillWidth) / 2, top, pillWidth, pillHeight);
    paint::box(p, pill, pillRadius, paint::mix(QColor(Qt::transparent), c.accentSoft, s));
    paintTabIcon(p, pill, m_tab, color, c, layoutDirection());
    const QRectF label(2, pill.bottom() + itemGap, width() - 4, labelHeight);
    paint::elidedLine(p, label, m_tab.label, itemFont(), color, Qt::AlignHCenter);
}

// --- CreateButton ---

CreateButton::CreateButton(QWidget *parent) : Pressable(parent), m_scale(this, AppMotion::state, 1)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The bar draws the shadow around the button, so it follows the scale too.
    m_scale.setOnStep([this] {
        if (parentWidget())
            parentWidget()->update();
    });
    setAction([this] { openCreatePort(this); });
}

void CreateButton::setLabel(const QString &label)
{
    setTooltip(label);
    setAccessibleLabel(label);
}

QSize CreateButton::sizeHint() const
{
    return {ceilInt(size), ceilInt(size)};
}

double CreateButton::scale() const
{
    return m_scale.value();
}

QRectF CreateButton::square(const QRectF &bounds, double scale)
{
    const double edge = size * scale;
    return {bounds.center().x() - edge / 2, bounds.center().y() - edge / 2, edge, edge};
}

void CreateButton::paintShadow(QPainter &painter) const
{
    const AppColors &c = AppThemeContext::colors(this);
    const double s = scale();
    const QRectF box = square(QRectF(geometry()), s);
    paint::shadow(painter, box, createRadius * s, paint::withAlpha(c.accent, 0.28), QPointF(0, 4), 12);
}

void CreateButton::pressStateChanged(const PressState &state)
{
    m_scale.animateTo(state.highlighted() ? createPressedScale : 1);
    update();
}

void CreateButton::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    const double s = scale();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = square(QRectF(rect()), s);
    paint::box(p, box, createRadius * s, c.accent);
    const double icon = createIcon * s;
    const QRectF plus(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    AppIcon::paint(p, plus, AppIcons::plus, createStroke, Qt::white, layoutDirection());
}

} // namespace velmora::app_shell
