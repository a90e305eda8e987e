/*
 * Turns mouse, keyboard and accessibility input into one action call and one press state. Event
 * handlers store raw hover, press and focus flags through setState, which reports to
 * pressStateChanged and stateChanged when the state from pressState differs. Clicks, activation
 * keys and assistive tools all end in activate. Having an action is what enables a control, apart
 * from Qt's own enabled flag. A shared application-wide event filter decides whether focus is
 * visible, and its changes reach the controls through a signal.
 */
#include "core/widgets/controls/pressable.h"

#include "core/debug_log.h"
#include "core/widgets/controls/activation_focus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>

namespace velmora {

namespace {

// Describes the control to assistive tools as a button. Without an action the widget is still
// enabled for Qt, so state() has to add the disabled flag itself.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(Pressable *pressable) : QAccessibleWidget(pressable, QAccessible::Button) {}

    Pressable *pressable() const { return static_cast<Pressable *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!pressable()->hasAction()) {
            s.disabled = true;
            s.focusable = false;
        }
        // No value means a plain button without a selection; false means a selectable one that is
        // not selected.
        if (const auto selected = pressable()->selected()) {
            s.selectable = true;
            s.selected = *selected;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        return pressable()->hasAction() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            pressable()->activate();
    }
};

// Qt tries the class names from the object's own up through its base classes, so subclasses arrive
// here under the name of Pressable. Null lets the search go on.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("velmora::Pressable") && object && object->isWidgetType())
        return new PressableAccessible(static_cast<Pressable *>(object));
    return nullptr;
}

bool isActivateKey(const QKeyEvent *event)
{
    // The Enter key of the number pad carries KeypadModifier, which must not count; Ctrl+Enter or
    // Shift+Space is left to others.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space
           || event->key() == Qt::Key_Select;
}

} // namespace

FocusHighlight &FocusHighlight::instance()
{
    static FocusHighlight *tracker = new FocusHighlight; // lives as long as the application
    return *tracker;
}

FocusHighlight::FocusHighlight()
{
    // Installed once, in the constructor of the single instance, so the first use must come after
    // the application object exists.
    if (qApp)
        qApp->installEventFilter(this);
}

void FocusHighlight::set(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit changed(visible);
}

bool FocusHighlight::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    // Sent ahead of the key press, also for keys that a shortcut then takes, so shortcuts count as
    // keyboard use too.
    case QEvent::ShortcutOverride:
        set(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        set(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

Pressable::Pressable(QWidget *parent) : QWidget(parent), m_focusGuard(new ActivationFocusGuard(this))
{
    // A static initialiser runs once, so the factory is not installed again for further controls.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    connect(&FocusHighlight::instance(), &FocusHighlight::changed, this, [this] { updateFocusHighlight(); });
    // Still without an action, so the control starts unfocusable. Inside this constructor the
    // virtual pressStateChanged is Pressable's own; an override is not reached before its members
    // exist.
    applyEnabled();
}

Pressable::~Pressable() = default;

void Pressable::setAction(Action action)
{
    m_action = std::move(action);
    applyEnabled();
}

void Pressable::applyEnabled()
{
    // Only the control's own input and focus: Qt's enabled flag would also disable every child
    // (a cell with a tap of its own inside a row without one).
    const bool enabled = bool(m_action);
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!enabled) {
        // Dropping the action in the middle of a press ends that press: the release that follows
        // is no click, even if a new action has been set by then.
        m_tracking = false;
        m_pressed = false;
        // Focus moves on, as from a disabled widget (inside a modal it stays in the modal).
        if (hasFocus() && !focusNextChild())
            clearFocus();
    }
    // Reported even if nothing differs, since the flags above were written without setState.
    const PressState now = pressState();
    pressStateChanged(now);
    emit stateChanged(now);
}

void Pressable::setTooltip(const QString &text)
{
    m_tooltip = text;
    // Tooltips show plain text (a name from the service may look like markup): the toolkit reads
    // text that might be rich as markup, so such text goes in escaped.
    setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text);
}

void Pressable::setSelected(std::optional<bool> selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (QAccessible::isActive()) {
        // These bits name what changed, not the new value; the tool reads that from state().
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    pressStateChanged(pressState());
}

PressState Pressable::pressState() const
{
    // The raw flags are masked, not cleared: a pointer resting on a control without an action
    // gives hovered false, and hover shows as soon as an action is set.
    const bool enabled = hasAction() && isEnabled();
    return {m_hovered && enabled, m_pressed && enabled, m_focused && enabled, enabled};
}

// True means that the action was called, even if it threw. Only exceptions derived from
// std::exception are caught here. Nothing after the call may touch a member, because the control
// may be gone.
bool Pressable::activate()
{
    if (!hasAction() || !isEnabled())
        return false;
    const Action action = m_action; // the action may replace itself or delete this control
    try {
        action();
    } catch (const std::exception &error) {
        logFailure("Pressable", error);
    }
    return true;
}

void Pressable::pressStateChanged(const PressState &)
{
    update();
}

// An argument without a value leaves its flag as it is. The raw flags are stored even when the
// masked state stays the same: entering a control without an action sets m_hovered but reports
// nothing.
void Pressable::setState(std::optional<bool> hovered, std::optional<bool> pressed, std::optional<bool> focused)
{
    const PressState before = pressState();
    const bool rawBefore[] = {m_hovered, m_pressed, m_focused};
    m_hovered = hovered.value_or(m_hovered);
    m_pressed = pressed.value_or(m_pressed);
    m_focused = focused.value_or(m_focused);
    if (rawBefore[0] == m_hovered && rawBefore[1] == m_pressed && rawBefore[2] == m_focused)
        return;
    const PressState now = pressState();
    if (now == before)
        return;
    pressStateChanged(now);
    emit stateChanged(now);
}

void Pressable::updateFocusHighlight()
{
    setState(std::nullopt, std::nullopt, hasFocus() && FocusHighlight::instance().visible());
}

bool Pressable::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        setState(true, std::nullopt, std::nullopt);
        break;
    case QEvent::Leave:
        setState(false, std::nullopt, std::nullopt);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Pressable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressState().enabled) {
        // An ignored press goes on to the parent, so a tappable row still gets a click on a child
        // without an action.
        event->ignore();
        return;
    }
    m_tracking = true;
    setState(std::nullopt, true, std::nullopt);
}

void Pressable::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event); // the second click of a quick pair is a click of its own
}

void Pressable::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracking && !rect().contains(event->position().toPoint())) {
        // Leaving the control cancels the press; coming back does not renew it.
        m_tracking = false;
        setState(std::nullopt, false, std::nullopt);
    }
}

void Pressable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read before m_tracking is reset. The pressed look is also cleared first, and activate comes
    // last because the action may delete this control.
    const bool click = m_tracking && rect().contains(event->position().toPoint());
    m_tracking = false;
    setState(std::nullopt, false, std::nullopt);
    if (click)
        activate();
}

void Pressable::keyPressEvent(QKeyEvent *event)
{
    if (isActivateKey(event) && pressState().enabled) {
        // A held key runs the action once; its repeats are swallowed here and do not reach the
        // parent.
        if (!event->isAutoRepeat())
            activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Pressable::focusInEvent(QFocusEvent *event)
{
    if (!hasAction()) {
        // Focus asked for in code does not stick to a control without an action either.
        clearFocus();
        return;
    }
    QWidget::focusInEvent(event);
    updateFocusHighlight();
}

void Pressable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    setState(std::nullopt, std::nullopt, false);
}

void Pressable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Happens once per control. If it is shown while disabled, m_autofocusDone stays false and a
    // later show tries again.
    if (m_autofocus && !m_autofocusDone && pressState().enabled) {
        m_autofocusDone = true;
        // Must come before setFocus, which can deliver the focus event at once.
        m_focusGuard->expectFocus();
        setFocus(Qt::OtherFocusReason);
    }
}

void Pressable::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A control hidden under the pointer may not see the release, so a press in progress is
    // dropped here. The focus flag is left to focusOutEvent.
    m_tracking = false;
    setState(false, false, std::nullopt);
}

void Pressable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            m_tracking = false;
        // Hover is read afresh from the pointer, since enter and leave events may have been missed
        // while disabled. Press starts over, and focus is worked out again by
        // updateFocusHighlight.
        m_hovered = isEnabled() && underMouse();
        m_pressed = false;
        m_focused = false;
        updateFocusHighlight();
        // The flags were written directly, so setState could not compare them with the old state;
        // the report is therefore made in any case, and overrides must cope with an unchanged
        // state.
        pressStateChanged(pressState());
        emit stateChanged(pressState());
    }
}

} // namespace velmora
