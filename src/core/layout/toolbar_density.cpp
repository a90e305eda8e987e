/*
 * Publishes a toolbar's control height through WidgetScope, where widgets below look it up by
 * walking their parents, and makes them lay out and paint again when it changes.
 */
#include "core/layout/toolbar_density.h"

#include "core/layout/widget_scope.h"

#include <QWidget>

namespace velmora {

ToolbarDensity::ToolbarDensity(QWidget *toolbar, double height) : QObject(toolbar), m_toolbar(toolbar), m_height(height)
{
    WidgetScope<ToolbarDensity>::provide(toolbar, this);
}

ToolbarDensity::~ToolbarDensity()
{
    WidgetScope<ToolbarDensity>::withdraw(m_toolbar, this);
}

ToolbarDensity *ToolbarDensity::of(const QWidget *widget)
{
    return WidgetScope<ToolbarDensity>::find(widget);
}

void ToolbarDensity::setHeight(double height)
{
    if (height == m_height) // false for NaN, so NaN to NaN notifies
        return;
    // Stored before the widgets are told, so that size hints asked for from here on use the new
    // height.
    m_height = height;
    if (m_toolbar) {
        // The search is recursive, so controls nested in containers are reached too.
        const auto below = m_toolbar->findChildren<QWidget *>();
        for (QWidget *w : below) {
            w->updateGeometry();
            w->update();
        }
        m_toolbar->updateGeometry();
    }
    emit heightChanged(height);
}

} // namespace velmora
