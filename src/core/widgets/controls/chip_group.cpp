/*
 * Lays out a set of choices as rounded chips, either wrapped over several lines or in one row that
 * scrolls sideways. ChipGroup creates a Chip for an option in makeView(), and viewsRebuilt() hands
 * the resulting list to ChipFlow, which computes positions in arrange() and applies them in
 * place(). Chips report a fixed tap height and draw their body centred in it. In the wrapping form
 * height follows width; in the single row the group has to size the flow itself, because the
 * scroll area does not.
 */
#include "core/widgets/controls/chip_group.h"

#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/layout/tap_area.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/controls/sideways_scroll_area.h"
#include "core/widgets/controls/toolbar_follower.h"

#include <QAccessible>
#include <QEvent>
#include <QAccessibleWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double chipHeight = 36;
constexpr double padding = 14;
constexpr double toolbarPadding = 12;
constexpr double radius = 18;
constexpr double toolbarRadius = 8;
constexpr double iconSize = 15;
constexpr double iconStroke = 1.8;
constexpr double innerGap = 6;
constexpr double countAlpha = 0.75;
constexpr int spacing = 6;

QFont labelFont()
{
    return AppTextStyles::body.withWeight(500).font();
}

QFont countFont()
{
    return AppTextStyles::caption.font();
}

// The whole group is announced as one group of choices.
QAccessibleInterface *groupFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("velmora::ChipGroup") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

// Lays the chips out in lines of the given width, or in one line when it does not wrap.
class ChipFlow : public QWidget {
public:
    ChipFlow(bool wrap, QWidget *parent) : QWidget(parent), m_wrap(wrap) {}

    std::vector<Chip *> chips;

    // The place of every chip for a width, and the height they need.
    double arrange(double width, std::vector<QRectF> *places) const
    {
        // A chip moves to a new line only if something already stands on the current one, so an
        // overlong chip cannot leave an empty line above it. At width 200 with hints 90, 80 and 60
        // wide and 44 high, the first two take x = 0 and 96; the third would end at 242, so it
        // goes to x = 0, y = 50, and the result is 94.
        double x = 0, y = 0, lineHeight = 0;
        for (const Chip *chip : chips) {
            const QSize hint = chip->sizeHint();
            double w = hint.width();
            if (m_wrap) {
                if (x > 0 && x + w > width) {
                    x = 0;
                    y += lineHeight + spacing;
                    lineHeight = 0;
                }
                // A chip wider than the line is cut to the line's width, but not below its own
                // minimum: hint 250, minimum 60 and width 200 give 200.
                w = std::min(w, std::max(double(chip->minimumSizeHint().width()), width));
            }
            if (places)
                places->push_back(QRectF(x, y, w, hint.height()));
            x += w + spacing;
            lineHeight = std::max(lineHeight, double(hint.height()));
        }
        return chips.empty() ? 0 : y + lineHeight;
    }

    double naturalWidth() const
    {
        double w = 0;
        for (const Chip *chip : chips)
            w += chip->sizeHint().width();
        // The max matters for an empty group, where -1 gaps would give a width of -6.
        return w + spacing * std::max<int>(0, int(chips.size()) - 1);
    }

    void place()
    {
        std::vector<QRectF> places;
        arrange(m_wrap ? width() : naturalWidth(), &places);
        const QRectF bounds = rect();
        for (size_t i = 0; i < chips.size(); ++i)
            chips[i]->setGeometry(paint::visual(layoutDirection(), bounds, places[i]).toRect());
    }

    QSize sizeHint() const override
    {
        // At its natural width a wrapping flow still fits on one line, since the last chip ends
        // exactly at the edge and only a chip beyond it wraps.
        const double h = m_wrap ? arrange(naturalWidth(), nullptr) : arrange(1e9, nullptr);
        return {int(std::ceil(naturalWidth())), int(std::ceil(h))};
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
    }

private:
    bool m_wrap;
};

// A toolbar change alters both padding and body height, so the follower's callback asks for a new
// size hint, moves the leading widget and repaints.
Chip::Chip(ChoiceOption<QVariant> option, QWidget *parent)
    : Pressable(parent), m_option(std::move(option)), m_toolbar(new ToolbarFollower(this, [this] {
          updateGeometry();
          placeLeading();
          update();
      })),
      m_selection(this, AppMotion::state), m_highlight(this, AppMotion::state)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setSelected(false);
    setAccessibleLabel(m_option.label);
}

Chip::~Chip() = default;

void Chip::setChosen(bool chosen, bool animate)
{
    setSelected(chosen);
    if (animate)
        m_selection.animateTo(chosen ? 1 : 0);
    else
        m_selection.jumpTo(chosen ? 1 : 0);
}

// The chip owns the leading widget as its parent and deletes the one it replaces; null just
// removes it. Mouse events pass through it so that a press on it reaches the chip. setParent()
// hides a widget, hence the show().
void Chip::setLeading(QWidget *leading)
{
    if (m_leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (m_leading) {
        m_leading->setParent(this);
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leading->show();
    }
    updateGeometry();
    placeLeading();
}

void Chip::setMaxLabelWidth(double width)
{
    m_maxLabelWidth = width;
    updateGeometry();
}

double Chip::labelWidth() const
{
    const double natural = paint::textWidth(labelFont(), m_option.label);
    return m_maxLabelWidth > 0 ? std::min(natural, m_maxLabelWidth) : natural;
}

void Chip::placeLeading()
{
    if (!m_leading)
        return;
    const QSize hint = m_leading->sizeHint();
    const QRectF r(padding(), (height() - hint.height()) / 2.0, hint.width(), hint.height());
    m_leading->setGeometry(paint::visual(layoutDirection(), rect(), r).toRect());
}

void Chip::resizeEvent(QResizeEvent *)
{
    placeLeading();
}

void Chip::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeLeading();
}

double Chip::bodyHeight() const
{
    if (m_toolbar->inToolbar())
        return *m_toolbar->height();
    return ScreenSizeContext::tap(chipHeight);
}

double Chip::padding() const
{
    // The member function hides the constant of the same name, so the constant needs its
    // namespace.
    return m_toolbar->inToolbar() ? toolbarPadding : velmora::padding;
}

// The width of everything but the label. paintEvent() subtracts it from the actual width to find
// the label's room, so it has to count the same parts that are drawn: outside a toolbar, an icon
// and a count 16 wide give 28 + 21 + 22 = 71.
double Chip::fixedWidth() const
{
    double w = 2 * padding();
    if (m_leading)
        w += m_leading->sizeHint().width() + innerGap;
    else if (m_option.icon)
        w += iconSize + innerGap;
    if (m_option.count)
        w += innerGap + paint::textWidth(countFont(), QString::number(*m_option.count));
    return w;
}

QSize Chip::sizeHint() const
{
    const double w = fixedWidth() + labelWidth();
    return {int(std::ceil(w)), int(TapArea::areaHeight)};
}

QSize Chip::minimumSizeHint() const
{
    if (!m_mayShrink)
        return sizeHint();
    // A chip that may shrink still keeps room for the ellipsis of its elided label.
    const double w = fixedWidth() + paint::textWidth(labelFont(), QStringLiteral("…"));
    return {int(std::ceil(w)), int(TapArea::areaHeight)};
}

Chip::Look Chip::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const double h = bodyHeight();
    const double sel = m_selection.value();
    const double hl = m_highlight.value();
    // Highlight fades in from the surface colour at zero alpha, so only the opacity changes.
    // Selection is mixed last and at 1 covers hover and press completely.
    const QColor fill = paint::mix(paint::mix(paint::withAlpha(c.surface, 0), c.surface, hl), c.accentSoft, sel);
    const QColor foreground = paint::mix(paint::mix(c.textMuted, c.text, hl), c.accentText, sel);
    return {QRectF(0, (height() - h) / 2, width(), h),
            m_toolbar->inToolbar() ? toolbarRadius : radius,
            padding(),
            fill,
            foreground,
            paint::withAlpha(foreground, foreground.alphaF() * countAlpha)};
}

void Chip::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

void Chip::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    paint::box(p, l.body, l.radius, l.fill);
    const QRectF bounds = rect();
    const double cy = l.body.center().y();
    double x = l.padding;
    if (m_leading) {
        x += m_leading->sizeHint().width() + innerGap;
    } else if (m_option.icon) {
        const QRectF r(x, cy - iconSize / 2, iconSize, iconSize);
        AppIcon::paint(p, paint::visual(layoutDirection(), bounds, r), *m_option.icon, iconStroke, l.foreground,
                       layoutDirection());
        x += iconSize + innerGap;
    }
    // Whatever the fixed parts leave. This is less than the label needs when the chip was
    // narrowed, and the text is then elided.
    const double labelWidth = std::max(0.0, width() - fixedWidth());
    paint::elidedLine(p, paint::visual(layoutDirection(), bounds, QRectF(x, l.body.top(), labelWidth, l.body.height())),
                      m_option.label, labelFont(), l.foreground);
    x += labelWidth;
    if (m_option.count) {
        const QString count = QString::number(*m_option.count);
        const QRectF r(x + innerGap, l.body.top(), paint::textWidth(countFont(), count) + 1, l.body.height());
        paint::elidedLine(p, paint::visual(layoutDirection(), bounds, r), count, countFont(), l.countColor);
    }
}

ChipGroup::ChipGroup(bool singleRow, QWidget *parent) : ChoiceControl(parent)
{
    // A function-local static installs the factory once, however many groups are created; the
    // comma expression only supplies a value to store.
    static const bool factoryInstalled = (QAccessible::installFactory(groupFactory), true);
    Q_UNUSED(factoryInstalled);
    if (singleRow) {
        m_scroll = new SidewaysScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The flow keeps its natural width and may exceed the viewport, which is what makes the
        // row scroll.
        m_scroll->setWidgetResizable(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setAutoFillBackground(false);
        m_flow = new ChipFlow(false, nullptr);
        m_scroll->setWidget(m_flow);
        // setWidget() takes ownership of the flow and turns its background filling on, so this has
        // to come after it.
        m_flow->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        m_flow = new ChipFlow(true, this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

ChipGroup::~ChipGroup() = default;

Pressable *ChipGroup::makeView(int index)
{
    auto *chip = new Chip(options()[index], m_flow);
    // A single row scrolls instead of squeezing, so its chips keep their full hint as the minimum.
    chip->setMayShrink(!isSingleRow());
    return chip;
}

void ChipGroup::markChosen(Pressable *view, bool chosen)
{
    static_cast<Chip *>(view)->setChosen(chosen);
}

void ChipGroup::viewsRebuilt()
{
    // The flow keeps plain pointers, so the old ones have to go before anything is laid out again.
    // place() is called explicitly below because a resize to the same size sends no resize event.
    m_flow->chips.clear();
    for (Pressable *view : views())
        m_flow->chips.push_back(static_cast<Chip *>(view));
    if (m_scroll)
        m_flow->resize(m_flow->sizeHint());
    m_flow->place();
    updateGeometry();
}

QList<Pressable *> ChipGroup::chips() const
{
    return {views().begin(), views().end()};
}

QSize ChipGroup::sizeHint() const
{
    const QSize flow = m_flow->sizeHint();
    return {flow.width(), m_scroll ? int(TapArea::areaHeight) : flow.height()};
}

QSize ChipGroup::minimumSizeHint() const
{
    if (m_scroll)
        return {0, int(TapArea::areaHeight)};
    // The narrowest width is that of the widest chip at its minimum, and the height follows from
    // the lines needed at that width. Without chips both are 0.
    int widest = 0;
    for (const Pressable *chip : views())
        widest = std::max(widest, chip->minimumSizeHint().width());
    return {widest, heightForWidth(widest)};
}

bool ChipGroup::hasHeightForWidth() const
{
    return !m_scroll;
}

int ChipGroup::heightForWidth(int width) const
{
    if (m_scroll)
        return int(TapArea::areaHeight);
    return int(std::ceil(m_flow->arrange(width, nullptr)));
}

void ChipGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_scroll) {
        m_scroll->setGeometry(rect());
        m_flow->resize(m_flow->sizeHint());
        m_flow->place();
    } else {
        // Setting the geometry is enough here: on a new size the flow's own resizeEvent() places
        // the chips.
        m_flow->setGeometry(rect());
    }
}

} // namespace velmora
