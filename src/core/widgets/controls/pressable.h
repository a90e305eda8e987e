#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class ActivationFocusGuard;

// What a clickable control draws from.
struct PressState {
    bool hovered = false; // the pointer rests over the control and it is enabled
    bool pressed = false; // a mouse button is down on it
    bool focused = false; // it has keyboard focus while focus highlights show
    bool enabled = false; // it has an action

    // Enabled and hovered or pressed: the look that answers the pointer.
    bool highlighted() const { return enabled && (hovered || pressed); }

    bool operator==(const PressState &) const = default;
};

// The base of every clickable control. It draws nothing itself: it tracks hover, press and keyboard
// focus, calls the action on a click, Enter or Space, sets the cursor, adds the tooltip and tells
// accessibility it is a button. A control without an action is disabled: it cannot be focused or
// clicked and shows the basic cursor. A click never moves keyboard focus; focus comes from Tab or
// autofocus, and `focused` holds only while the keyboard is in use.
class Pressable : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit Pressable(QWidget *parent = nullptr);
    ~Pressable() override;

    // No action disables the control.
    virtual void setAction(Action action);
    bool hasAction() const { return bool(m_action); }

    // An empty text gives no tooltip at all.
    void setTooltip(const QString &text);
    QString tooltip() const { return m_tooltip; }

    void setAccessibleLabel(const QString &label) { setAccessibleName(label); }

    // None: the control has no selected state (most buttons).
    void setSelected(std::optional<bool> selected);
    std::optional<bool> selected() const { return m_selected; }

    // Asks for keyboard focus when first shown.
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    bool autofocus() const { return m_autofocus; }

    PressState pressState() const;

    // Calls the action as a click would; false when there is none.
    bool activate();

signals:
    // After every change of hover, press or focus; views made of child widgets restyle on it.
    void stateChanged(const velmora::PressState &state);

protected:
    // Called on every change of the state; repaints by default.
    virtual void pressStateChanged(const PressState &state);

    // The one state update; what is not given keeps its value.
    void setState(std::optional<bool> hovered, std::optional<bool> pressed, std::optional<bool> focused);

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateFocusHighlight();
    void applyEnabled();

    Action m_action;
    ActivationFocusGuard *m_focusGuard;
    QString m_tooltip;
    std::optional<bool> m_selected;
    bool m_autofocus = false;
    bool m_autofocusDone = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_tracking = false; // a press is under way and has not left the control
};

// Whether the toolkit shows focus highlights now: after a key press, until the next mouse or
// touch press (and at start, as desktop toolkits do).
class FocusHighlight : public QObject {
    Q_OBJECT
public:
    static FocusHighlight &instance();
    bool visible() const { return m_visible; }

signals:
    void changed(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusHighlight();
    void set(bool visible);

    bool m_visible = true;
};

} // namespace velmora
