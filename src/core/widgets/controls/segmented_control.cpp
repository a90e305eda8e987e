/*
 * Lays out a row of choice segments and paints it in two layers. The control draws the box, then
 * the shadow and fill of each segment; the Segment children on top draw icon and label. Both
 * layers read segmentLook(), which starts from the geometry that place() gave the segment, so
 * place() has to run again after a change of width, style, form or direction. The toolbar follower
 * tells the regular form from the compact one and calls restyle() when that may have changed.
 * Selection and highlight are animated values held by each segment, and colours are mixed from
 * them at paint time.
 */
#include "core/widgets/controls/segmented_control.h"

#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/layout/tap_area.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/controls/toolbar_follower.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {

namespace {
constexpr double boxPadding = 4;
constexpr double compactPadding = 2;
constexpr double boxRadius = 16;
constexpr double frameRadius = 8;
constexpr double segmentBaseHeight = 42;
constexpr double iconSize = 16;
constexpr double iconStroke = 1.9;
const QColor shadowColor = QColor::fromRgba(0x14000000);
constexpr QPointF shadowOffset(0, 1);
constexpr double shadowBlur = 3;
} // namespace

QString enumText(SegmentedStyle style)
{
    return style == SegmentedStyle::raised ? QStringLiteral("SegmentedStyle.raised")
                                           : QStringLiteral("SegmentedStyle.tinted");
}

// One segment: a pressable that draws its icon and label; the control behind it draws its fill and
// shadow, which reach beyond the segment's own rectangle.
class Segment : public Pressable {
public:
    Segment(SegmentedControl *owner, int index)
        : Pressable(owner), selection(this, AppMotion::state), highlight(this, AppMotion::state), m_owner(owner),
          m_index(index)
    {
        setAttribute(Qt::WA_Hover);
        // Each step repaints the whole owner: repainting just the segment would cut the changing
        // shadow off at the segment's edges.
        selection.setOnStep([owner] { owner->update(); });
    }

    int index() const { return m_index; }

    double padding() const { return m_owner->isCompact() ? 10 : 12; }
    double iconGap() const { return m_owner->m_style == SegmentedStyle::raised ? 8 : 6; }
    QFont labelFont() const
    {
        return paint::font(AppTextStyles::small, m_owner->m_style == SegmentedStyle::raised ? 14 : 13, 600);
    }
    const ChoiceOption<QVariant> &option() const { return m_owner->options()[m_index]; }

    // The width at which the label is not elided. Regular tinted form with an icon and a 40 wide
    // label: 2 * 12 + 40 + 16 + 6 = 86.
    double naturalWidth() const
    {
        double w = 2 * padding() + paint::textWidth(labelFont(), option().label);
        if (option().icon)
            w += iconSize + iconGap();
        return w;
    }

    QSize sizeHint() const override
    {
        return {int(std::ceil(naturalWidth())), int(TapArea::areaHeight)};
    }

    AnimatedValue selection;
    AnimatedValue highlight;

protected:
    void pressStateChanged(const PressState &state) override
    {
        highlight.animateTo(state.highlighted() ? 1 : 0);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        const auto look = m_owner->segmentLook(m_index);
        // segmentLook() answers in the owner's coordinates; shifting by -pos() brings the body
        // into the segment's own.
        const QRectF body = look.body.translated(-pos());
        const QRectF inner = body.adjusted(padding(), 0, -padding(), 0);
        const QFont font = labelFont();
        // The icon keeps its size and the label gives way. With an inner width of 36 and 22 taken
        // by icon and gap, a 40 wide label is cut to 14 and the group fills the inner width
        // exactly; with less than 22 the label gets 0.
        const double label = std::min(paint::textWidth(font, option().label),
                                      std::max(0.0, inner.width() - (option().icon ? iconSize + iconGap() : 0)));
        const double total = label + (option().icon ? iconSize + iconGap() : 0);
        double x = inner.center().x() - total / 2;
        QPainter p(this);
        const QRectF bounds = rect();
        if (option().icon) {
            // Positions are worked out left to right and mirrored one by one for right-to-left
            // layouts, so x advances the same way in both.
            const QRectF r(x, body.center().y() - iconSize / 2, iconSize, iconSize);
            AppIcon::paint(p, paint::visual(layoutDirection(), bounds, r), *option().icon, iconStroke, look.foreground,
                           layoutDirection());
            x += iconSize + iconGap();
        }
        paint::elidedLine(p, paint::visual(layoutDirection(), bounds, QRectF(x, body.top(), label, body.height())),
                          option().label, font, look.foreground);
    }

private:
    SegmentedControl *m_owner;
    int m_index;
};

SegmentedControl::SegmentedControl(SegmentedStyle style, bool expand, QWidget *parent)
    : ChoiceControl(parent), m_style(style)
{
    // Created before setExpand(), since isCompact() dereferences it and the sizing and layout code
    // asks isCompact().
    m_toolbar = new ToolbarFollower(this, [this] { restyle(); });
    setExpand(expand);
}

SegmentedControl::~SegmentedControl() = default;

Segment *SegmentedControl::segment(size_t index) const
{
    // The cast holds because makeView() creates nothing but Segments.
    return static_cast<Segment *>(views()[index]);
}

Pressable *SegmentedControl::makeView(int index)
{
    auto *segment = new Segment(this, index);
    segment->setAccessibleLabel(options()[index].label);
    return segment;
}

void SegmentedControl::markChosen(Pressable *view, bool chosen)
{
    static_cast<Segment *>(view)->selection.animateTo(chosen ? 1 : 0);
}

void SegmentedControl::viewsRebuilt()
{
    for (Pressable *view : views()) {
        auto *s = static_cast<Segment *>(view);
        // Ends the animation markChosen() may have started, so that rebuilt segments appear in
        // their final look instead of fading into it.
        s->selection.jumpTo(s->selection.target());
    }
    restyle();
}

void SegmentedControl::setSegmentedStyle(SegmentedStyle style)
{
    // The style also decides font size, icon gap and segment gap, so a repaint alone would leave
    // the old widths in place.
    m_style = style;
    restyle();
}

void SegmentedControl::setExpand(bool expand)
{
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Switching between equal and natural widths moves the segments even when the control keeps
    // its size and gets no resize event.
    place();
}

bool SegmentedControl::isCompact() const
{
    return m_toolbar->inToolbar();
}

QList<Pressable *> SegmentedControl::segments() const
{
    return {views().begin(), views().end()};
}

double SegmentedControl::gap() const
{
    if (isCompact())
        return compactPadding;
    return m_style == SegmentedStyle::raised ? 4 : 2;
}

double SegmentedControl::inset() const
{
    return isCompact() ? compactPadding : boxPadding;
}

QSize SegmentedControl::sizeHint() const
{
    // The count becomes an int before the subtraction: on the unsigned size, 0 - 1 would wrap to a
    // huge number of gaps.
    double w = 2 * inset() + gap() * std::max<int>(0, int(views().size()) - 1);
    for (size_t i = 0; i < views().size(); ++i)
        w += segment(i)->naturalWidth();
    // The compact form asks for the full tap height, not the toolbar's; look() centres the lower
    // frame inside it.
    const double h = isCompact() ? TapArea::areaHeight
                                 : 2 * boxPadding + ScreenSizeContext::tap(segmentBaseHeight);
    return {int(std::ceil(w)), int(h)};
}

QSize SegmentedControl::minimumSizeHint() const
{
    // Allows 24 per segment, with labels elided as needed: three regular tinted segments give 8 +
    // 4 + 72 = 84.
    const double w = 2 * inset() + gap() * std::max<int>(0, int(views().size()) - 1) + 24.0 * views().size();
    return {int(std::ceil(w)), sizeHint().height()};
}

// For changes that touch sizes as well as colours. Segments are updated one by one because their
// font and icon gap can change while their geometry stays the same.
void SegmentedControl::restyle()
{
    updateGeometry();
    place();
    for (Pressable *view : views())
        view->update();
    update();
}

void SegmentedControl::place()
{
    if (views().empty())
        return;
    const int n = int(views().size());
    // Room left for the segments after insets and gaps. Expanded, regular, tinted, 300 wide, three
    // segments: 300 - 8 - 4 = 288, so 96 each, starting at 4, 102 and 200 and ending at 296.
    const double available = std::max(0.0, width() - 2 * inset() - gap() * (n - 1));
    std::vector<double> widths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        widths[size_t(i)] = m_expand ? available / n : segment(size_t(i))->naturalWidth();
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Natural widths shrink by one common factor: 100, 60 and 40 in a room of 150 become 75, 45
    // and 30. Spare room is not handed out; it stays after the last segment.
    if (!m_expand && total > available && total > 0) {
        for (double &w : widths)
            w *= available / total; // too narrow: every label gives way
    }
    // A compact segment covers the whole tap height, so it can be hit above and below the body
    // that is drawn.
    const double top = isCompact() ? 0 : boxPadding;
    const double h = isCompact() ? TapArea::areaHeight : ScreenSizeContext::tap(segmentBaseHeight);
    double x = inset();
    const QRectF bounds = rect();
    for (int i = 0; i < n; ++i) {
        const QRectF r(x, top, widths[size_t(i)], h);
        views()[size_t(i)]->setGeometry(paint::visual(layoutDirection(), bounds, r).toRect());
        x += widths[size_t(i)] + gap();
    }
}

SegmentedControl::Look SegmentedControl::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    if (isCompact()) {
        // The toolbar's height is dereferenced only in the compact form. A 36 high frame in a 44
        // high control starts at (44 - 36) / 2 = 4.
        const double d = *m_toolbar->height();
        const double inset = (height() - d) / 2;
        return {QRectF(0, inset, width(), d), frameRadius, Qt::transparent, c.border, 1};
    }
    return {QRectF(rect()), boxRadius, m_style == SegmentedStyle::raised ? c.surfaceAlt : c.surface, QColor(), 0};
}

SegmentedControl::SegmentLook SegmentedControl::segmentLook(int index) const
{
    const AppColors &c = AppThemeContext::colors(this);
    const Segment *s = segment(size_t(index));
    const bool compact = isCompact();
    QRectF body = QRectF(s->geometry());
    if (compact) {
        // Leaves 2 above and below inside the frame, the same as compactPadding at the sides: a 36
        // high frame holds a 32 high body.
        const double h = *m_toolbar->height() - 4;
        body = QRectF(body.left(), body.center().y() - h / 2, body.width(), h);
    }
    const double radius = compact ? 6 : (m_style == SegmentedStyle::raised ? 14 : 10);
    const QColor chosenFill = m_style == SegmentedStyle::raised && !compact ? c.surface : c.accentSoft;
    const double sel = s->selection.value();
    // Highlight is mixed first and selection over it, so a fully chosen segment shows accentText
    // whether or not the pointer is on it.
    const QColor foreground = paint::mix(paint::mix(c.textMuted, c.text, s->highlight.value()), c.accentText, sel);
    // The fill fades from its own colour at alpha 0, which changes the opacity without passing
    // through another hue.
    return {body, radius, paint::mix(paint::withAlpha(chosenFill, 0), chosenFill, sel), foreground,
            m_style == SegmentedStyle::raised && sel > 0};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    paint::box(p, l.box, l.radius, l.fill, l.border, l.borderWidth);
    for (int i = 0; i < int(views().size()); ++i) {
        const SegmentLook s = segmentLook(i);
        if (s.shadow) {
            // While the choice moves, the old and the new segment are both partly selected;
            // scaling the shadow's alpha keeps it in step with each fill.
            const double sel = segment(size_t(i))->selection.value();
            paint::shadow(p, s.body, s.radius, paint::withAlpha(shadowColor, shadowColor.alphaF() * sel), shadowOffset,
                          shadowBlur);
        }
        paint::box(p, s.body, s.radius, s.fill);
    }
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new direction mirrors the segments without resizing the control, so resizeEvent() does not
    // cover it.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

} // namespace velmora
