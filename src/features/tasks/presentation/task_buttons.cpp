/*
 * Draws and sizes the task controls: the sort button, the timer's start and pause button, the
 * picker field and the "new task" button. The three painted classes share one scheme: setAction
 * and pressStateChanged set targets for animated values, look() turns the current values and the
 * widget's size into colours and rectangles, and paintEvent draws that result. Geometry is worked
 * out from the leading edge and then passed through paint::visual with the layout direction. A
 * missing action shows as reduced opacity, which each constructor applies at once instead of
 * fading to it.
 */
#include "features/tasks/presentation/task_buttons.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Height of the sort button and its least width, and both sides of the play button. The visible
// play box is smaller and sits centred within it.
constexpr double hitSize = 44;
constexpr double hoverRadius = 10;

// --- Sort by priority
constexpr double sortPadding = 14;
constexpr double sortMark = 16;
constexpr double sortGap = 6;
constexpr double sortDisabledOpacity = 0.5;

QFont sortFont()
{
    return AppTextStyles::small.withWeight(600).font();
}

// --- Play
constexpr double playBox = 36;
constexpr double playRadius = 9;
constexpr double playIcon = 14;
constexpr double playStroke = 2;
constexpr double playBorderAlpha = 0.45;
constexpr double playDisabledOpacity = 0.5;

// --- Picker
constexpr double pickerRadius = 12;
constexpr double pickerPadding = 12;
constexpr double pickerCompactPadding = 10;
constexpr double pickerCompactHeight = 36;
constexpr double pickerIcon = 18;
constexpr double pickerIconStroke = 1.8;
constexpr double pickerGap = 10;
constexpr double chevronSize = 16;
constexpr double chevronStroke = 2;
constexpr double chevronGap = 8;
constexpr double pickerBorder = 1;
constexpr double pickerFocusBorder = 1.5;
constexpr double pickerDisabledOpacity = 0.55;

QFont pickerFont(bool compact)
{
    return (compact ? AppTextStyles::small : AppTextStyles::body).font();
}

// Text alignment for the painted labels: they begin at the right edge in right-to-left layouts,
// matching the mirrored rectangles from look().
Qt::Alignment startOf(const QWidget *w)
{
    return w->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace

// --- SortByPriorityButton ----------------------------------------------------------------

SortByPriorityButton::SortByPriorityButton(Action action, bool showLabel, QWidget *parent)
    : Pressable(parent), m_showLabel(showLabel), m_highlight(this, AppMotion::state),
      m_opacity(this, AppMotion::state, 1)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction(std::move(action));
    // setAction has just started a fade towards its target. Jumping there makes a button created
    // without an action appear dimmed from its first paint.
    m_opacity.jumpTo(m_opacity.target());
}

void SortByPriorityButton::setAction(Action action)
{
    Pressable::setAction(std::move(action));
    m_opacity.animateTo(hasAction() ? 1 : sortDisabledOpacity);
    // Having an action or not may change what counts as highlighted, so the current press state is
    // applied again.
    pressStateChanged(pressState());
}

// Fetches the label from the catalogue. It runs on polish and on language change, because the
// constructor may run before the button has a parent that leads to a catalogue; in that case the
// old label stays as it is.
void SortByPriorityButton::retext()
{
    try {
        m_label = L10nContext::l10n(this).taskSortByPriority();
    } catch (const std::logic_error &) {
        return; // not yet under a catalogue
    }
    setAccessibleLabel(m_label);
    // The tooltip would only repeat a visible label, so it is left empty when the label is shown.
    setTooltip(m_showLabel ? QString() : m_label);
    // The width depends on the label's length, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

bool SortByPriorityButton::event(QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)
        retext();
    return Pressable::event(event);
}

void SortByPriorityButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

QSize SortByPriorityButton::sizeHint() const
{
    // Without a label this gives 14 + 16 + 14 = 44, exactly the hit size. A label 90 wide adds 6 +
    // 90, which makes 140.
    double width = sortPadding * 2 + sortMark;
    if (m_showLabel && !m_label.isEmpty())
        width += sortGap + paint::textWidth(sortFont(), m_label);
    return {int(std::ceil(std::max(width, hitSize))), int(hitSize)};
}

SortByPriorityButton::Look SortByPriorityButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const QRectF bounds = rect();
    Look l;
    l.opacity = m_opacity.value();
    l.fill = paint::withAlpha(c.surfaceAlt, m_highlight.value());
    const double content = sortMark + (m_showLabel ? sortGap + paint::textWidth(sortFont(), m_label) : 0);
    // Centres the mark and label as one group. At 140 wide with a 90 wide label the content is
    // 112, so the mark starts at 14 and the label at 36. A button narrower than its content starts
    // at 0 instead of a negative position.
    const double start = std::max(0.0, (bounds.width() - content) / 2);
    l.mark = paint::visual(layoutDirection(), bounds,
                           QRectF(start, (bounds.height() - sortMark) / 2, sortMark, sortMark));
    if (m_showLabel && !m_label.isEmpty()) {
        const double x = start + sortMark + sortGap;
        l.label = paint::visual(layoutDirection(), bounds, QRectF(x, 0, bounds.width() - x, bounds.height()));
    }
    return l;
}

void SortByPriorityButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look l = look();
    const AppColors &c = AppThemeContext::colors(this);
    painter.setOpacity(l.opacity);
    paint::box(painter, rect(), hoverRadius, l.fill);
    _PolylinePainter(priorityLines(TaskPriority::high), priorityColor(c, TaskPriority::high)).paint(painter, l.mark);
    // look() sets the label rectangle only when there is text to show, so its presence decides
    // whether text is drawn.
    if (l.label)
        paint::elidedLine(painter, *l.label, m_label, sortFont(), c.textSecondary, startOf(this));
}

// --- TaskPlayButton ----------------------------------------------------------------------

TaskPlayButton::TaskPlayButton(const QString &text, Action action, bool running, QWidget *parent)
    : Pressable(parent), m_running(running), m_highlight(this, AppMotion::state),
      m_run(this, AppMotion::state, running ? 1 : 0), m_opacity(this, AppMotion::state, 1)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
    setAction(std::move(action));
    // As in the sort button, this skips the opening fade. The run value needs no jump, since it
    // was already created at its end state.
    m_opacity.jumpTo(m_opacity.target());
}

void TaskPlayButton::setAction(Action action)
{
    Pressable::setAction(std::move(action));
    m_opacity.animateTo(hasAction() ? 1 : playDisabledOpacity);
    pressStateChanged(pressState());
}

// The text is never painted; it serves only as the tooltip and the accessible name.
void TaskPlayButton::setText(const QString &text)
{
    m_text = text;
    setTooltip(text);
    setAccessibleLabel(text);
}

// The colours glide to the new state through m_run, while look() picks the icon from m_running, so
// the icon changes at once.
void TaskPlayButton::setRunning(bool running)
{
    m_running = running;
    m_run.animateTo(running ? 1 : 0);
    update();
}

void TaskPlayButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    update();
}

QSize TaskPlayButton::sizeHint() const
{
    return {int(hitSize), int(hitSize)};
}

TaskPlayButton::Look TaskPlayButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const double run = m_run.value();
    const QColor stopped = paint::mix(c.surface, c.surfaceAlt, m_highlight.value());
    const QRectF bounds = rect();
    return {m_opacity.value(),
            QRectF(bounds.center() - QPointF(playBox / 2, playBox / 2), QSizeF(playBox, playBox)),
            playRadius,
            paint::mix(stopped, c.accentSoft, run),
            paint::mix(c.border, paint::withAlpha(c.accent, playBorderAlpha), run),
            m_running ? AppIcons::pause : AppIcons::play,
            paint::mix(c.textSecondary, c.link, run)};
}

void TaskPlayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look l = look();
    painter.setOpacity(l.opacity);
    paint::box(painter, l.box, l.radius, l.fill, l.border, 1);
    // The icon is centred on the box: with the box at 4 to 40 it spans 15 to 29.
    const QRectF icon(l.box.center() - QPointF(playIcon / 2, playIcon / 2), QSizeF(playIcon, playIcon));
    AppIcon::paint(painter, icon, l.icon, playStroke, l.iconColor, layoutDirection());
}

// --- PickerButton ------------------------------------------------------------------------

PickerButton::PickerButton(const QString &label, Action action, Options options, QWidget *parent)
    : Pressable(parent), m_label(label), m_options(options), m_leading(options.leading),
      m_highlight(this, AppMotion::state), m_focus(this, AppMotion::state), m_opacity(this, AppMotion::state, 1)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The view now lives only in m_leading, a QPointer that turns null if the widget is destroyed
    // elsewhere, so no second, plain pointer can go stale.
    m_options.leading = nullptr;
    if (m_leading) {
        m_leading->setParent(this);
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents); // a picture; clicks belong to the button
    }
    setAccessibleLabel(label);
    // Comes after the leading view has been adopted, because setAction also dims that view.
    setAction(std::move(action));
    m_opacity.jumpTo(m_opacity.target());
}

PickerButton::~PickerButton() = default;

void PickerButton::setAction(Action action)
{
    Pressable::setAction(std::move(action));
    m_opacity.animateTo(hasAction() ? 1 : pickerDisabledOpacity);
    // The leading view is a widget of its own, which the button's painter does not reach.
    if (m_leading) {
        if (hasAction()) {
            // Qt deletes the installed effect when null is set, and setGraphicsEffect takes
            // ownership of a new one, so nothing is freed by hand. Unlike the button's own
            // opacity, this change is not animated.
            m_leading->setGraphicsEffect(nullptr);
        } else {
            auto *effect = new QGraphicsOpacityEffect;
            effect->setOpacity(pickerDisabledOpacity);
            m_leading->setGraphicsEffect(effect);
        }
    }
    pressStateChanged(pressState());
}

void PickerButton::setLabel(const QString &label, bool placeholder)
{
    m_label = label;
    m_options.placeholder = placeholder;
    setAccessibleLabel(label);
    updateGeometry();
    update();
}

void PickerButton::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() ? 1 : 0);
    m_focus.animateTo(state.focused ? 1 : 0);
    update();
}

double PickerButton::boxHeight() const
{
    // Compact mode caps the height but never raises it: 44 becomes 36, while 30 stays 30.
    return m_options.compact ? std::min(m_options.height, pickerCompactHeight) : m_options.height;
}

QSize PickerButton::sizeHint() const
{
    const double padding = m_options.compact ? pickerCompactPadding : pickerPadding;
    // A normal picker with a label 100 wide needs 24 + 100 + 8 + 16 = 148, and an icon adds 18 +
    // 10 for a total of 176.
    double width = padding * 2 + paint::textWidth(pickerFont(m_options.compact), m_label) + chevronGap + chevronSize;
    if (m_leading)
        width += m_leading->sizeHint().width() + pickerGap;
    else if (m_options.icon)
        width += pickerIcon + pickerGap;
    return {int(std::ceil(width)), int(std::ceil(boxHeight()))};
}

QSize PickerButton::minimumSizeHint() const
{
    const double padding = m_options.compact ? pickerCompactPadding : pickerPadding;
    // Only the padding, the chevron and its gap are counted, 48 or 44 when compact, so a layout
    // may squeeze the label and let it be elided.
    return {int(std::ceil(padding * 2 + chevronSize + chevronGap)), int(std::ceil(boxHeight()))};
}

PickerButton::Look PickerButton::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const QRectF bounds = rect();
    const double padding = m_options.compact ? pickerCompactPadding : pickerPadding;
    Look l;
    l.opacity = m_opacity.value();
    l.fill = paint::mix(c.surface, c.surfaceAlt, m_highlight.value());
    l.border = paint::mix(c.border, c.accent, m_focus.value());
    l.labelColor = m_options.placeholder ? c.textFaint : c.text;
    l.box = bounds;
    // x is the running leading edge. At 200 wide with an icon, the icon spans 12 to 30 and x moves
    // to 40; the chevron starts at 172, which leaves the label 124.
    double x = padding;
    if (m_leading) {
        const QSizeF size = m_leading->sizeHint();
        l.icon = paint::visual(layoutDirection(), bounds,
                               QRectF(x, (bounds.height() - size.height()) / 2, size.width(), size.height()));
        x += size.width() + pickerGap;
    } else if (m_options.icon) {
        l.icon = paint::visual(layoutDirection(), bounds,
                               QRectF(x, (bounds.height() - pickerIcon) / 2, pickerIcon, pickerIcon));
        x += pickerIcon + pickerGap;
    }
    const double chevronStart = bounds.width() - padding - chevronSize;
    l.chevron = paint::visual(layoutDirection(), bounds,
                              QRectF(chevronStart, (bounds.height() - chevronSize) / 2, chevronSize, chevronSize));
    // The label takes what remains between the icon and the chevron, held at zero when the button
    // is too narrow for both.
    l.label = paint::visual(layoutDirection(), bounds,
                            QRectF(x, 0, std::max(0.0, chevronStart - chevronGap - x), bounds.height()));
    return l;
}

void PickerButton::place()
{
    // look() fills the icon rectangle whenever a leading view exists, so reading it here is valid.
    // toAlignedRect rounds outwards to whole pixels, so the view is not cut.
    if (m_leading)
        m_leading->setGeometry(look().icon->toAlignedRect());
}

void PickerButton::resizeEvent(QResizeEvent *)
{
    place();
}

void PickerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look l = look();
    const AppColors &c = AppThemeContext::colors(this);
    painter.setOpacity(l.opacity);
    // The border thickens together with the focus colour: 1 at rest, 1.25 halfway and 1.5 when
    // focused.
    const double border = pickerBorder + (pickerFocusBorder - pickerBorder) * m_focus.value();
    paint::box(painter, l.box, pickerRadius, l.fill, l.border, border);
    // With a leading view the icon rectangle is that widget's place, and the widget paints itself.
    // Otherwise the rectangle is set only if an icon was given, so the icon can be read here.
    if (!m_leading && l.icon)
        AppIcon::paint(painter, *l.icon, *m_options.icon, pickerIconStroke, c.textFaint, layoutDirection());
    paint::elidedLine(painter, l.label, m_label, pickerFont(m_options.compact), l.labelColor, startOf(this));
    AppIcon::paint(painter, l.chevron, AppIcons::chevronDown, chevronStroke, c.textMuted, layoutDirection());
}

// The button is returned without a parent, so the caller has to place it. Its text, and the link
// colour of the plus, are read once from the context at this call.
QWidget *newTaskButton(const QWidget *context, bool wide, Pressable::Action create)
{
    const AppLocalizations &l10n = L10nContext::l10n(context);
    QWidget *button = nullptr;
    if (wide) {
        auto *labelled = new AppButton(l10n.commonNewTask(), std::move(create), AppButtonVariant::primary,
                                       AppButtonSize::md);
        labelled->setLeadingIcon(AppIcons::plus);
        button = labelled;
    } else {
        auto *plus = new AppIconButton(AppIcons::plus, l10n.commonNewTask(), std::move(create));
        plus->setBoxSize(44);
        plus->setIconSize(19);
        plus->setIconColor(AppThemeContext::colors(context).link);
        button = plus;
    }
    // Both forms carry the same object name, so a lookup by name works at either width.
    button->setObjectName(QStringLiteral("newTask"));
    return button;
}

} // namespace velmora
