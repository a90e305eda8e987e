/*
 * Draws a text button from animated values and keeps its size, focus ring and spinner in step with
 * them. Setters store the new state; those that change geometry, opacity or the action go through
 * restyle(), which sets new animation targets, while colour changes only repaint. look() turns the
 * current animation values and theme colours into a box, and content() lays out the icon, label
 * and trailing icon inside that box; painting uses both. The given action is kept apart from the
 * one handed to the base class, so loading can withhold it and give it back.
 */
#include "core/widgets/controls/app_button.h"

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

constexpr double gap = 8;
constexpr double spinnerSize = 16;
constexpr double spinnerStroke = 2;
constexpr double iconStroke = 2;
constexpr double toolbarPadding = 12;
constexpr double toolbarRadius = 8;
constexpr double ringWidth = 2;
constexpr double disabledOpacity = 0.5;
const QColor white = QColor::fromRgba(0xFFFFFFFF);

struct VariantColors {
    QColor fill, fillHighlighted, foreground, foregroundHighlighted;
};

// Resting and highlighted colours of a variant; look() blends between the two of each pair by the
// highlight value.
VariantColors colorsOf(AppButtonVariant variant, const AppColors &c)
{
    switch (variant) {
    case AppButtonVariant::primary:
        return {c.accent, c.accentHover, white, white};
    case AppButtonVariant::secondary:
        return {c.surfaceAlt, c.surfaceMuted, c.textSecondary, c.text};
    case AppButtonVariant::ghost:
        return {Qt::transparent, c.surfaceAlt, c.textMuted, c.text};
    case AppButtonVariant::danger:
        return {c.danger, paint::mix(c.danger, QColor::fromRgba(0xFF000000), 0.06), white, white};
    case AppButtonVariant::dangerSoft:
        return {c.dangerSoft, c.danger, c.dangerText, white};
    }
    return {};
}

} // namespace

QString enumText(AppButtonVariant variant)
{
    // Indexed by the enum's value, so the names must stay in the order of its members.
    static const char *names[] = {"primary", "secondary", "ghost", "danger", "dangerSoft"};
    return QStringLiteral("AppButtonVariant.") + QLatin1String(names[int(variant)]);
}

QString enumText(AppButtonSize size)
{
    static const char *names[] = {"sm", "md", "lg"};
    return QStringLiteral("AppButtonSize.") + QLatin1String(names[int(size)]);
}

const AppButtonMetrics &AppButtonMetrics::of(AppButtonSize size)
{
    // One row per size in enum order, with columns in the field order of the struct. For sm,
    // height() picks the larger of 34 and 44, so the button is drawn 44 high; for lg it is 56.
    static const AppButtonMetrics table[] = {
        {34, 44, 12, 13, 10, 16},
        {42, 48, 16, 14, 14, 18},
        {52, 56, 22, 16, 18, 20},
    };
    return table[int(size)];
}

// The initialisers follow the order of the member declarations: targetHeight() reads the size and
// the toolbar follower, so both must stay declared before the height animation.
AppButton::AppButton(const QString &label, Action action, AppButtonVariant variant, AppButtonSize size, QWidget *parent)
    : Pressable(parent), m_label(label), m_action(std::move(action)), m_variant(variant), m_size(size),
      m_toolbar(new ToolbarFollower(this, [this] { restyle(); })),
      m_height(this, AppMotion::state, targetHeight()), m_padding(this, AppMotion::state),
      m_radius(this, AppMotion::state), m_highlight(this, AppMotion::state), m_focus(this, AppMotion::state),
      m_opacity(this, AppMotion::state, 1), m_ring(this)
{
    setAccessibleLabel(label);
    setAttribute(Qt::WA_Hover);
    // Height and padding feed sizeHint(), so the layout has to ask again at each step of their
    // animations.
    m_height.setOnStep([this] { updateGeometry(); });
    m_padding.setOnStep([this] { updateGeometry(); });
    m_focus.setOnStep([this] { updateRing(); });
    m_spinTimer.setInterval(16);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] { update(); });
    passAction();
    restyle();
    // The first restyle() only set targets. Jumping to them lets a new button start at its final
    // size, radius and opacity instead of growing or fading into place.
    m_height.jumpTo(m_height.target());
    m_padding.jumpTo(m_padding.target());
    m_radius.jumpTo(m_radius.target());
    m_opacity.jumpTo(m_opacity.target());
}

AppButton::~AppButton() = default;

void AppButton::setAction(Action action)
{
    m_action = std::move(action);
    passAction();
}

void AppButton::passAction()
{
    // A loading button blocks its action without looking disabled.
    Pressable::setAction(m_loading ? Action() : m_action);
    // Opacity follows the given action, not the one passed on, so this dims a button without an
    // action but leaves a loading one at full strength.
    restyle();
}

void AppButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleLabel(label);
    updateGeometry();
    update();
}

void AppButton::setVariant(AppButtonVariant variant)
{
    m_variant = variant;
    // The variant selects colours only, so a repaint is enough and the size stays as it is.
    update();
}

void AppButton::setButtonSize(AppButtonSize size)
{
    m_size = size;
    restyle();
}

void AppButton::setLeadingIcon(std::optional<AppIcons> icon)
{
    m_leading = icon;
    updateGeometry();
    update();
}

void AppButton::setTrailingIcon(std::optional<AppIcons> icon)
{
    m_trailing = icon;
    updateGeometry();
    update();
}

void AppButton::setExpand(bool expand)
{
    m_expand = expand;
    restyle();
}

void AppButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    // Uses the new loading flag, so it must come after the assignment: an empty action goes to the
    // base class while loading, and the stored one returns afterwards.
    passAction();
    updateSpinner();
    // The spinner takes the leading icon's place at 16 wide, whatever the icon's size, and adds a
    // lead where there was none, so the width can change.
    updateGeometry();
}

double AppButton::targetHeight() const
{
    if (m_toolbar && m_toolbar->inToolbar())
        return *m_toolbar->height();
    return AppButtonMetrics::of(m_size).height();
}

void AppButton::restyle()
{
    const auto &m = AppButtonMetrics::of(m_size);
    const bool toolbar = m_toolbar->inToolbar();
    m_height.animateTo(targetHeight());
    m_padding.animateTo(toolbar ? toolbarPadding : m.paddingX);
    m_radius.animateTo(toolbar ? toolbarRadius : m.radius);
    m_opacity.animateTo(m_action ? 1 : disabledOpacity);
    const PressState s = pressState();
    m_highlight.animateTo(s.highlighted() ? 1 : 0);
    m_focus.animateTo(s.focused ? 1 : 0);
    // Maximum stops a layout from stretching the button beyond its size hint; Expanding lets it
    // take the spare width. The height is fixed in both cases.
    setSizePolicy(m_expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void AppButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    m_focus.animateTo(state.focused ? 1 : 0);
    updateRing();
    update();
}

QFont AppButton::labelFont() const
{
    return paint::font(AppTextStyles::body, AppButtonMetrics::of(m_size).fontSize, 600);
}

double AppButton::leadSize() const
{
    if (m_loading)
        return spinnerSize;
    return m_leading ? AppButtonMetrics::of(m_size).iconSize : 0;
}

// Width of the row without padding; a gap is counted only beside an icon that is present. For md
// with both icons and a label 60 wide: 18 + 8 + 60 + 8 + 18 = 112.
double AppButton::contentWidth(double labelWidth) const
{
    const double icon = AppButtonMetrics::of(m_size).iconSize;
    double w = labelWidth;
    if (const double lead = leadSize(); lead > 0)
        w += lead + gap;
    if (m_trailing)
        w += gap + icon;
    return w;
}

QSize AppButton::sizeHint() const
{
    const double w = contentWidth(paint::textWidth(labelFont(), m_label)) + 2 * m_padding.value();
    // In a toolbar the widget claims the whole hit area, although the box is drawn at the
    // toolbar's own height.
    const double h = m_toolbar->inToolbar() ? TapArea::areaHeight : m_height.value();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize AppButton::minimumSizeHint() const
{
    // The label may shrink to its ellipsis; the icons keep their size.
    const QFontMetricsF metrics(labelFont());
    const double w = contentWidth(metrics.horizontalAdvance(QStringLiteral("…"))) + 2 * m_padding.value();
    return {int(std::ceil(w)), sizeHint().height()};
}

AppButton::Look AppButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const VariantColors v = colorsOf(m_variant, c);
    const double h = m_height.value();
    // The box is centred in the taller hit area: drawn 32 high in a widget of 44, it starts at 6.
    const double top = m_toolbar->inToolbar() ? (height() - h) / 2 : 0;
    const double t = m_highlight.value();
    const double f = m_focus.value();
    return {QRectF(0, top, width(), h),
            m_radius.value(),
            m_padding.value(),
            m_opacity.value(),
            paint::mix(v.fill, v.fillHighlighted, t),
            paint::mix(v.foreground, v.foregroundHighlighted, t),
            f > 0 ? ringWidth : 0,
            paint::withAlpha(c.accentRing, c.accentRing.alphaF() * f)};
}

// Centres the icons and label as one group between the paddings. For md, 200 wide, with a leading
// icon and a label of 60: inner is 168 and fixed 26, so the group of 86 starts at 16 + 41 = 57 and
// the label at 83.
AppButton::Content AppButton::content() const
{
    const Look l = look();
    const double icon = AppButtonMetrics::of(m_size).iconSize;
    const double inner = std::max(0.0, l.box.width() - 2 * l.padding);
    const double labelNatural = paint::textWidth(labelFont(), m_label);
    const double fixed = contentWidth(0);
    // Only the label gives way when space is short, down to zero. If the icons alone exceed the
    // inner width, the offset below turns negative and the group spreads evenly into both
    // paddings.
    const double labelWidth = std::clamp(inner - fixed, 0.0, labelNatural);
    const double total = fixed + labelWidth;
    double x = l.box.left() + l.padding + (inner - total) / 2;
    const double cy = l.box.center().y();

    Content out;
    out.spinner = m_loading;
    const QRectF bounds = rect();
    if (const double lead = leadSize(); lead > 0) {
        // Positions are worked out from left to right, and each finished rectangle is then
        // converted for the layout direction, so x can advance the same way in both.
        out.lead = paint::visual(layoutDirection(), bounds, QRectF(x, cy - lead / 2, lead, lead));
        x += lead + gap;
    }
    out.label = paint::visual(layoutDirection(), bounds, QRectF(x, l.box.top(), labelWidth, l.box.height()));
    x += labelWidth;
    if (m_trailing)
        out.trail = paint::visual(layoutDirection(), bounds, QRectF(x + gap, cy - icon / 2, icon, icon));
    return out;
}

void AppButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    const Content content = this->content();
    QPainter p(this);
    p.setOpacity(l.opacity);
    paint::box(p, l.box, l.radius, l.fill);
    if (content.lead) {
        // The clock is first started by updateSpinner(); a paint before that shows the spinner at
        // time zero.
        if (content.spinner)
            paint::spinner(p, *content.lead, l.foreground, spinnerStroke, m_spinClock.isValid() ? m_spinClock.elapsed() : 0);
        else
            AppIcon::paint(p, *content.lead, *m_leading, iconStroke, l.foreground, layoutDirection());
    }
    paint::elidedLine(p, content.label, m_label, labelFont(), l.foreground);
    if (content.trail)
        AppIcon::paint(p, *content.trail, *m_trailing, iconStroke, l.foreground, layoutDirection());
}

void AppButton::updateRing()
{
    if (!ThemeScope::of(this))
        return; // not placed under a theme yet
    const Look l = look();
    // The ring is kept up by its own object and not drawn in paintEvent(), so each change of box,
    // radius or focus has to be passed to it here.
    m_ring.set(l.box, l.radius, l.ringWidth, l.ringColor);
}

void AppButton::resizeEvent(QResizeEvent *event)
{
    Pressable::resizeEvent(event);
    updateRing();
}

void AppButton::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateRing();
    else if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        update();
}

// The timer runs only while the button is both loading and visible, so a hidden one causes no
// repaints. The clock is started once and never reset, so a spinner that is shown again continues
// by elapsed time.
void AppButton::updateSpinner()
{
    if (m_loading && isVisible()) {
        if (!m_spinClock.isValid())
            m_spinClock.start();
        m_spinTimer.start();
    } else {
        m_spinTimer.stop();
    }
    update();
}

void AppButton::showEvent(QShowEvent *event)
{
    Pressable::showEvent(event);
    updateSpinner();
}

void AppButton::hideEvent(QHideEvent *event)
{
    Pressable::hideEvent(event);
    updateSpinner();
}

} // namespace velmora
