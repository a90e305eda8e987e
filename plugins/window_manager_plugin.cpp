#include "window_manager_plugin.h"

namespace velmora::plugins {

void WindowManagerPlugin::show()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
}

void WindowManagerPlugin::hide()
{
    if (m_window)
        m_window->hide();
}

void WindowManagerPlugin::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

bool WindowManagerPlugin::isVisible() const
{
    return m_window && m_window->isVisible();
}

} // namespace velmora::plugins
