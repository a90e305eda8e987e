/*
 * Frames a toolbar row with a padding and a density that both depend on full screen. The follower
 * reports the services around the widget, attach() then subscribes to the window controls, and
 * follow() turns their state into the density height and the layout margins.
 */
#include "app/shell/toolbar_scope.h"

#include "app/shell/services_follower.h"
#include "app/shell/window_caption.h"
#include "core/layout/toolbar_density.h"
#include "core/platform/window_mode.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmora {

ToolbarScope::ToolbarScope(ToolbarPadding padding, QWidget *row, QWidget *parent)
    : QWidget(parent), m_padding(padding), m_row(row)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    if (m_row)
        m_layout->addWidget(m_row);
    m_density = new ToolbarDensity(this, ToolbarDensity::regularHeight);
    m_services = new ServicesFollower(this, [this](AppServices *services) { attach(services); });
    m_services->refresh();
    // refresh() calls back only when it finds services, so the state without them is set here.
    follow();
}

ToolbarScope::~ToolbarScope()
{
    m_controls.reset();
}

QMargins ToolbarScope::margins() const
{
    const double inset = m_fullScreen ? ToolbarDensity::fullScreenInset : ToolbarDensity::regularInset;
    // QMargins are physical, so the sides are swapped by hand: start 16 and end 8 give left 8 and
    // right 16 when mirrored.
    const bool mirrored = m_padding.directional && layoutDirection() == Qt::RightToLeft;
    const double left = mirrored ? m_padding.end : m_padding.start;
    const double right = mirrored ? m_padding.start : m_padding.end;
    return QMargins(qRound(left), qRound(m_padding.top + inset), qRound(right), qRound(m_padding.bottom + inset));
}

void ToolbarScope::attach(AppServices *)
{
    m_controls.reset();
    if (WindowControls *controls = windowControlsOf(this))
        m_controls = controls->addListener([this] { follow(); });
    follow();
}

void ToolbarScope::follow()
{
    const WindowControls *controls = windowControlsOf(this);
    m_fullScreen = controls && controls->fullscreen();
    m_density->setHeight(m_fullScreen ? ToolbarDensity::fullScreenHeight : ToolbarDensity::regularHeight);
    m_layout->setContentsMargins(margins());
}

void ToolbarScope::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The margins hold the swapped sides and have to be computed again.
    if (event->type() == QEvent::LayoutDirectionChange)
        m_layout->setContentsMargins(margins());
}

} // namespace velmora
