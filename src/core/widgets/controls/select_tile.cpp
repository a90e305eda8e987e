/*
 * Draws a selectable tile with an optional icon, a title, an optional subtitle and an optional
 * trailing child widget. Height follows width: textWidth() finds what the text may use,
 * textHeight() and contentHeight() turn that into a height, and both heightForWidth() and look()
 * build on them, so measuring and painting agree. The tile keeps its own copy of the action and
 * hands it to Pressable only while enabled. Selection and highlight are animated values that
 * look() mixes into colours.
 */
#include "core/widgets/controls/select_tile.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/text_block.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr double paddingX = 14;
constexpr double paddingY = 12;
constexpr double radius = 16;
constexpr double borderWidth = 1.5;
constexpr double iconSize = 18;
constexpr double iconStroke = 1.8;
constexpr double iconGap = 12;
constexpr double subtitleGap = 2;
constexpr double trailingGap = 8;
constexpr double disabledOpacity = 0.55;

TextLayoutSpec titleSpec(bool oneLine)
{
    const TextStyle style = AppTextStyles::body.withWeight(600);
    return {style.font(), style.lineHeight(), oneLine};
}

TextLayoutSpec subtitleSpec(bool oneLine)
{
    TextStyle style = AppTextStyles::caption;
    // Changed on a copy and before lineHeight() is read, so the shared caption style keeps its own
    // value.
    style.height = 1.45;
    return {style.font(), style.lineHeight(), oneLine};
}
} // namespace

SelectTile::SelectTile(const QString &title, Action action, QWidget *parent)
    : Pressable(parent), m_title(title), m_action(std::move(action)), m_selection(this, AppMotion::state),
      m_highlight(this, AppMotion::state)
{
    setAttribute(Qt::WA_Hover);
    setAccessibleLabel(title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and wrapped text would not make
    // the tile taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Gives the tile a selected state from the start; left unset, Pressable takes it for a control
    // that has none.
    setSelected(false);
    passAction();
}

SelectTile::~SelectTile() = default;

void SelectTile::setAction(Action action)
{
    m_action = std::move(action);
    passAction();
}

// Disabling gives the base an empty action, which turns off clicks and focus, while m_action
// survives for enabling again. The dimmed look follows m_enabled alone, so an enabled tile without
// an action is drawn at full opacity.
void SelectTile::passAction()
{
    Pressable::setAction(m_enabled ? m_action : Action());
    dimTrailing();
    update();
}

void SelectTile::dimTrailing()
{
    // The trailing view is a widget of its own, which the tile's painter does not reach.
    if (!m_trailing)
        return;
    // Found by type, so repeated calls reuse the effect already set and an effect of another kind
    // is left alone while the tile is enabled.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_trailing->graphicsEffect());
    if (m_enabled) {
        if (effect)
            m_trailing->setGraphicsEffect(nullptr);
    } else if (!effect) {
        effect = new QGraphicsOpacityEffect;
        effect->setOpacity(disabledOpacity);
        // The view owns the effect from here on; setting nullptr above deletes it.
        m_trailing->setGraphicsEffect(effect);
    }
}

void SelectTile::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleLabel(title);
    updateGeometry();
    update();
}

void SelectTile::setSubtitle(std::optional<QString> subtitle)
{
    m_subtitle = std::move(subtitle);
    updateGeometry();
    update();
}

void SelectTile::setIcon(std::optional<AppIcons> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void SelectTile::setTrailing(QWidget *view)
{
    // Needed before the delete below, which would otherwise destroy the very view being set.
    if (m_trailing == view)
        return;
    delete m_trailing;
    m_trailing = view;
    if (view) {
        view->setParent(this);
        view->installEventFilter(this);
        // setParent() leaves a widget hidden. If the tile itself is not visible yet, the view
        // appears together with it.
        if (isVisible())
            view->show();
    }
    // A view set on a disabled tile has not been dimmed yet.
    dimTrailing();
    updateGeometry();
    place();
}

void SelectTile::setChosen(bool selected)
{
    m_selected = selected;
    // Passes the state to the base class, while the animated value below drives the colours.
    setSelected(selected);
    m_selection.animateTo(selected ? 1 : 0);
}

void SelectTile::setTileEnabled(bool enabled)
{
    m_enabled = enabled;
    passAction();
}

void SelectTile::setOneLine(bool oneLine)
{
    m_oneLine = oneLine;
    updateGeometry();
    update();
}

// Text width inside a tile of the given width. At 300 with an icon and a 40 wide trailing view:
// 300 - 28 - 30 - 48 = 194. A tile too narrow for its fixed parts gives 0, not a negative width.
double SelectTile::textWidth(double width) const
{
    double w = width - 2 * paddingX;
    if (m_icon)
        w -= iconSize + iconGap;
    if (m_trailing)
        w -= trailingGap + m_trailing->sizeHint().width();
    return std::max(0.0, w);
}

double SelectTile::textHeight(double textWidth) const
{
    double h = titleSpec(m_oneLine).height(m_title, textWidth);
    if (m_subtitle)
        h += subtitleGap + subtitleSpec(m_oneLine).height(*m_subtitle, textWidth);
    return h;
}

// The tallest of text, icon and trailing view decides, without the vertical padding. A 40 high
// text beside a 24 high view gives 40, and heightForWidth() makes it 64.
double SelectTile::contentHeight(double width) const
{
    double h = textHeight(textWidth(width));
    if (m_icon)
        h = std::max(h, iconSize);
    if (m_trailing)
        h = std::max(h, double(m_trailing->sizeHint().height()));
    return h;
}

int SelectTile::heightForWidth(int width) const
{
    return int(std::ceil(contentHeight(width) + 2 * paddingY));
}

QSize SelectTile::sizeHint() const
{
    // Measured as single lines even when the text may wrap, so the preferred width is the one that
    // needs no wrapping. A 120 wide title over a 150 wide subtitle gives 28 + 150 = 178, or 208
    // with an icon.
    double w = 2 * paddingX + titleSpec(true).naturalWidth(m_title);
    if (m_subtitle)
        w = std::max(w, 2 * paddingX + subtitleSpec(true).naturalWidth(*m_subtitle));
    if (m_icon)
        w += iconSize + iconGap;
    if (m_trailing)
        w += trailingGap + m_trailing->sizeHint().width();
    const int width = int(std::ceil(w));
    return {width, heightForWidth(width)};
}

QSize SelectTile::minimumSizeHint() const
{
    // Keeps 40 for the text beside the fixed parts. The height is taken at this narrow width, so
    // with wrapping text it can exceed the height in sizeHint().
    const int w = int(std::ceil(2 * paddingX + (m_icon ? iconSize + iconGap : 0)
                                + (m_trailing ? trailingGap + m_trailing->sizeHint().width() : 0) + 40));
    return {w, heightForWidth(w)};
}

SelectTile::Look SelectTile::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const double sel = m_selection.value();
    const QColor fill = paint::mix(paint::mix(c.surfaceAlt, c.surfaceMuted, m_highlight.value()), c.accentSoft, sel);
    const QColor border = paint::mix(paint::withAlpha(c.accent, 0), c.accent, sel);
    const QColor iconColor = paint::mix(c.textMuted, c.accentText, sel);

    const QRectF bounds = rect();
    const double tw = textWidth(width());
    const double content = contentHeight(width());
    // Centres the content in whatever height the tile got: at a height of 80 and content of 40,
    // top is 12 + (80 - 24 - 40) / 2 = 20. In a tile that is too low, the content overflows
    // equally above and below.
    const double top = paddingY + (height() - 2 * paddingY - content) / 2;
    double x = paddingX;
    std::optional<QRectF> icon;
    if (m_icon) {
        icon = paint::visual(layoutDirection(), bounds, QRectF(x, top + (content - iconSize) / 2, iconSize, iconSize));
        x += iconSize + iconGap;
    }
    const double th = textHeight(tw);
    // Icon and text are centred separately within the content. With the numbers above, the icon
    // starts at 20 + (40 - 18) / 2 = 31.
    const double textTop = top + (content - th) / 2;
    const double titleHeight = titleSpec(m_oneLine).height(m_title, tw);
    const QRectF title = paint::visual(layoutDirection(), bounds, QRectF(x, textTop, tw, titleHeight));
    std::optional<QRectF> subtitle;
    if (m_subtitle) {
        const double sh = subtitleSpec(m_oneLine).height(*m_subtitle, tw);
        // The gap matches the one in textHeight(). A 22 high title and a 16 high subtitle fill
        // those 40: the title starts at 20, the subtitle at 44.
        subtitle = paint::visual(layoutDirection(), bounds, QRectF(x, textTop + titleHeight + subtitleGap, tw, sh));
    }
    return {m_enabled ? 1.0 : disabledOpacity, fill, border, iconColor, title, subtitle, icon};
}

void SelectTile::place()
{
    if (!m_trailing)
        return;
    const QSize s = m_trailing->sizeHint();
    // Sits against the end padding: in the 300 wide tile a 40 wide view starts at 246, which is
    // trailingGap past the text's end at 238.
    const QRectF r(width() - paddingX - s.width(), (height() - s.height()) / 2.0, s.width(), s.height());
    m_trailing->setGeometry(paint::visual(layoutDirection(), rect(), r).toRect());
}

void SelectTile::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

void SelectTile::paintEvent(QPaintEvent *)
{
    const Look l = look();
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.setOpacity(l.opacity);
    paint::box(p, rect(), radius, l.fill, l.border, borderWidth);
    // look() sets the icon rectangle only when m_icon has a value, so dereferencing it is covered
    // by this check; the subtitle below works the same way.
    if (l.icon)
        AppIcon::paint(p, *l.icon, *m_icon, iconStroke, l.iconColor, layoutDirection());
    titleSpec(m_oneLine).paint(p, l.title, m_title, c.text, layoutDirection());
    if (l.subtitle)
        subtitleSpec(m_oneLine).paint(p, *l.subtitle, *m_subtitle, c.textSubtle, layoutDirection());
}

void SelectTile::resizeEvent(QResizeEvent *event)
{
    Pressable::resizeEvent(event);
    place();
}

void SelectTile::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    // Icon and text are mirrored at paint time, but the trailing view keeps its old geometry until
    // it is placed again.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

bool SelectTile::eventFilter(QObject *watched, QEvent *event)
{
    // The trailing view's contents want a new layout: its width takes room from the text, so the
    // tile's height may change as well as the view's place.
    if (watched == m_trailing && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return Pressable::eventFilter(watched, event);
}

} // namespace velmora
