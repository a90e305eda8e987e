/*
 * Caches the toolbar height that a control sees and calls back when it changes. Events of the
 * control and the density's heightChanged signal both lead to refresh, which compares the new
 * height with the cached one. The constructor stores the first height without calling back.
 */
#include "core/widgets/controls/toolbar_follower.h"

#include "core/layout/toolbar_density.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

ToolbarFollower::ToolbarFollower(QWidget *control, std::function<void()> changed)
    : QObject(control), m_control(control), m_changed(std::move(changed))
{
    control->installEventFilter(this);
    ToolbarDensity *density = ToolbarDensity::of(control);
    m_density = density;
    if (density) {
        m_height = density->height();
        m_connection = connect(density, &ToolbarDensity::heightChanged, this, [this] { refresh(); });
    }
}

void ToolbarFollower::refresh()
{
    ToolbarDensity *density = ToolbarDensity::of(m_control);
    if (density != m_density) {
        // Drops the old connection, so that a toolbar the control has left no longer triggers
        // refreshes.
        disconnect(m_connection);
        m_density = density;
        if (density)
            m_connection = connect(density, &ToolbarDensity::heightChanged, this, [this] { refresh(); });
    }
    const std::optional<double> height = density ? std::optional(density->height()) : std::nullopt;
    // Two heights that are not numbers count as different, as the density itself counts them.
    if (height.has_value() == m_height.has_value() && (!height || *height == *m_height))
        return;
    // Stored before the callback, so height() already gives the new value inside it.
    m_height = height;
    if (m_changed)
        m_changed();
}

bool ToolbarFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
