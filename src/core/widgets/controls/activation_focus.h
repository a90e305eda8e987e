#pragma once

#include <QObject>

class QWidget;

namespace velmora {

// Qt gives keyboard focus to the first control of a window when the window becomes active; here
// focus comes only from the keyboard, a click into a text field or an explicit request. The guard
// refuses that automatic focus, but lets a control take focus back that it had before the window
// went to the background.
class ActivationFocusGuard : public QObject {
public:
    explicit ActivationFocusGuard(QWidget *control);

    // Marks focus that is asked for on purpose (autofocus) before the window is active.
    void expectFocus() { m_hadFocus = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    bool m_hadFocus = false;
};

} // namespace velmora
