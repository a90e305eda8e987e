/*
 * Paints a pressable tile that looks like a text field and works out its size. Setters that change
 * the text go through relabel, since the text also decides the accessible label and the size hint;
 * the error flag and the icon only need a repaint. look() turns the current state into colours and
 * text, and paintEvent draws from that result.
 */
#include "core/widgets/controls/field_tile.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/paint/control_paint.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {
constexpr double paddingX = 14;
constexpr double radius = 16;
constexpr double borderWidth = 1.5;
constexpr double iconSize = 16;
constexpr double iconStroke = 1.8;
constexpr double iconGap = 8;
constexpr double disabledOpacity = 0.55;

QFont valueFont()
{
    return AppTextStyles::bodyLarge.font();
}
} // namespace

FieldTile::FieldTile(std::optional<QString> value, const QString &placeholder, Action action, AppIcons icon,
                     QWidget *parent)
    : Pressable(parent), m_value(std::move(value)), m_placeholder(placeholder), m_icon(icon)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    relabel();
    // The base constructor ran without an action, so it is this call that gives the tile its focus
    // policy and hand cursor when there is one.
    setAction(std::move(action));
}

FieldTile::~FieldTile() = default;

void FieldTile::setValue(std::optional<QString> value)
{
    m_value = std::move(value);
    relabel();
}

void FieldTile::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    relabel();
}

void FieldTile::setError(bool error)
{
    m_error = error;
    update();
}

void FieldTile::setIcon(AppIcons icon)
{
    m_icon = icon;
    update();
}

void FieldTile::relabel()
{
    // An empty string counts as no value, so the placeholder is announced, just as it is measured
    // and drawn.
    setAccessibleLabel(hasValue() ? *m_value : m_placeholder);
    updateGeometry();
    update();
}

QSize FieldTile::sizeHint() const
{
    const double text = paint::textWidth(valueFont(), hasValue() ? *m_value : m_placeholder);
    return {int(std::ceil(2 * paddingX + text + iconGap + iconSize)), int(heightOf(AppFieldSize::md))};
}

QSize FieldTile::minimumSizeHint() const
{
    // Leaves 40 for the text, which is cut beyond that: 28 + 40 + 8 + 16 = 92 wide at least.
    return {int(std::ceil(2 * paddingX + 40 + iconGap + iconSize)), int(heightOf(AppFieldSize::md))};
}

FieldTile::Look FieldTile::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const PressState s = pressState();
    // The error colour comes before the focus colour, so a focused tile with an error still shows
    // the error.
    const QColor border = m_error ? c.danger : s.focused ? c.accent : c.border;
    return {hasAction() ? 1.0 : disabledOpacity, s.highlighted() ? c.surfaceMuted : c.surfaceAlt, border,
            hasValue() ? c.text : c.textFaint, hasValue() ? *m_value : m_placeholder};
}

void FieldTile::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    p.setOpacity(l.opacity);
    // The box keeps the field height and is centred when the layout gives the tile more room.
    const QRectF box(0, (height() - heightOf(AppFieldSize::md)) / 2, width(), heightOf(AppFieldSize::md));
    paint::box(p, box, radius, l.fill, l.border, borderWidth);
    const QRectF bounds = rect();
    // What is left beside the icon: at width 200 it is 200 - 28 - 8 - 16 = 148. Below 52 it would
    // turn negative, hence the clamp.
    const double textWidth = std::max(0.0, width() - 2 * paddingX - iconGap - iconSize);
    paint::elidedLine(p, paint::visual(layoutDirection(), bounds, QRectF(paddingX, box.top(), textWidth, box.height())),
                      l.text, valueFont(), l.textColor,
                      layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // At width 200 the icon starts at 170, which is iconGap after the end of the text at 14 + 148
    // = 162.
    const QRectF icon(width() - paddingX - iconSize, box.center().y() - iconSize / 2, iconSize, iconSize);
    AppIcon::paint(p, paint::visual(layoutDirection(), bounds, icon), m_icon, iconStroke,
                   AppThemeContext::colors(this).textFaint, layoutDirection());
}

} // namespace velmora
