/*
 * Filters a control's focus events so that focus arriving with window activation is refused,
 * unless the control held focus before.
 */
#include "core/widgets/controls/activation_focus.h"

#include <QFocusEvent>
#include <QWidget>

namespace velmora {

ActivationFocusGuard::ActivationFocusGuard(QWidget *control) : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

bool ActivationFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason && !m_hadFocus) {
            m_control->clearFocus();
            return true;
        }
        m_hadFocus = true;
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Losing focus to another window or a popup keeps the mark, so the focus that returns with
        // the window is accepted.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_hadFocus = false;
    }
    return false;
}

} // namespace velmora
