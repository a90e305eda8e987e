/*
 * Paints a pill whose colours follow one animated number, m_tint, from 0 at rest to 1 when chosen
 * or highlighted. Changes of selection or press state end in retint, which sets the target; look()
 * mixes the colours for the current value and paintEvent draws them. The size depends only on the
 * label and the icon, so their setters also update the geometry.
 */
#include "core/widgets/controls/preset_button.h"

#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr double baseHeight = 34;
constexpr double minWidth = 48;
constexpr double paddingX = 12;
constexpr double radius = 10;
constexpr double iconSize = 14;
constexpr double iconStroke = 2;
constexpr double iconGap = 6;
} // namespace

// m_tint starts at its final value, so a pill made selected appears tinted at once instead of
// fading in.
PresetButton::PresetButton(const QString &label, Action action, bool selected, std::optional<AppIcons> icon,
                           QWidget *parent)
    : Pressable(parent), m_label(label), m_icon(icon), m_tint(this, AppMotion::state, selected ? 1 : 0)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleLabel(label);
    setSelected(selected);
    setAction(std::move(action));
}

PresetButton::~PresetButton() = default;

void PresetButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleLabel(label);
    updateGeometry();
    update();
}

void PresetButton::setChosen(bool selected)
{
    // A real change already retints through pressStateChanged; the call after it then asks for the
    // same target again.
    setSelected(selected);
    retint();
}

void PresetButton::setIcon(std::optional<AppIcons> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

QFont PresetButton::labelFont() const
{
    return AppTextStyles::small.withWeight(600).font();
}

void PresetButton::retint()
{
    // Selected counts as highlighted, as do hover and press of an enabled pill.
    m_tint.animateTo(isChosen() || pressState().highlighted() ? 1 : 0);
}

void PresetButton::pressStateChanged(const PressState &)
{
    retint();
    update();
}

QSize PresetButton::sizeHint() const
{
    // A label 20 wide needs 24 + 20 = 44 and is raised to minWidth, 48; with an icon it needs 64
    // and keeps that.
    double w = 2 * paddingX + paint::textWidth(labelFont(), m_label);
    if (m_icon)
        w += iconSize + iconGap;
    return {int(std::ceil(std::max(w, minWidth))), int(ScreenSizeContext::tap(baseHeight))};
}

PresetButton::Look PresetButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const double t = m_tint.value();
    return {QRectF(rect()), radius, paint::mix(c.surfaceAlt, c.accentSoft, t), paint::mix(c.textSecondary, c.accentText, t)};
}

void PresetButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    paint::box(p, l.box, l.radius, l.fill);
    const QFont font = labelFont();
    // The label gets its natural width or what the padding and icon leave, and is cut beyond that.
    // At width 48 with an icon, 48 - 24 - 20 = 4 remain.
    const double label = std::min(paint::textWidth(font, m_label), std::max(0.0, width() - 2 * paddingX - (m_icon ? iconSize + iconGap : 0)));
    const double total = label + (m_icon ? iconSize + iconGap : 0);
    // Icon and label are centred as one group: at width 100 with a label of 40 and an icon the
    // total is 60, so the icon starts at 20 and the label at 40.
    double x = (width() - total) / 2;
    const QRectF bounds = rect();
    if (m_icon) {
        const QRectF r(x, (height() - iconSize) / 2, iconSize, iconSize);
        AppIcon::paint(p, paint::visual(layoutDirection(), bounds, r), *m_icon, iconStroke, l.foreground, layoutDirection());
        x += iconSize + iconGap;
    }
    paint::elidedLine(p, paint::visual(layoutDirection(), bounds, QRectF(x, 0, label, height())), m_label, font,
                      l.foreground);
}

} // namespace velmora
