/*
 * Tracks which AppServices encloses a view: the event filter repeats the lookup when the view is
 * reparented, polished or shown, and the callback runs only when the result differs from the last
 * one.
 */
#include "app/shell/services_follower.h"

#include "app/app_services.h"
#include "core/layout/widget_scope.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

ServicesFollower::ServicesFollower(QWidget *view, std::function<void(AppServices *)> attached)
    : QObject(view), m_view(view), m_attached(std::move(attached))
{
    view->installEventFilter(this);
}

void ServicesFollower::refresh()
{
    AppServices *found = WidgetScope<AppServices>::find(m_view);
    if (found == m_services)
        return;
    // Stored before the callback, which may read services().
    m_services = found;
    if (m_attached)
        m_attached(found);
}

bool ServicesFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show ||
                              event->type() == QEvent::Polish))
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
