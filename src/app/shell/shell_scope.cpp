/*
 * Wraps one child in a layout without margins and tells, by walking up the parents, whether a
 * widget lies inside such a wrapper.
 */
#include "app/shell/shell_scope.h"

#include <QVBoxLayout>

namespace velmora {

ShellScope::ShellScope(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

bool ShellScope::contains(const QWidget *view)
{
    // Starts at view itself, so a ShellScope counts as inside.
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        if (qobject_cast<const ShellScope *>(w))
            return true;
    }
    return false;
}

} // namespace velmora
