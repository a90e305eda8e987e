/*
 * Hands the builder the current time, first when the widget is polished and then on each tick
 * while it runs. Each timer callback arms the next one, so the chain goes on until setUp drops the
 * subscription.
 */
#include "features/tasks/presentation/live_clock.h"

#include "app/app_services.h"
#include "core/debug_log.h"

#include <QEvent>

namespace velmora {

LiveClock::LiveClock(Builder builder, bool running, QWidget *parent)
    : QWidget(parent), m_builder(std::move(builder)), m_running(running), m_now(QDateTime::currentDateTime())
{
}

LiveClock::~LiveClock() = default;

QDateTime LiveClock::read() const
{
    return AppServicesScope::of(this).now();
}

bool LiveClock::event(QEvent *event)
{
    // Placed under the root view, the clock reads the services' time and starts its tick.
    if (event->type() == QEvent::Polish && !m_placed) {
        m_placed = true;
        try {
            m_now = read();
            setUp();
        } catch (const std::exception &error) {
            logFailure("LiveClock", error);
        }
        if (m_builder)
            m_builder(m_now);
    }
    return QWidget::event(event);
}

// Stopping leaves m_now alone, so the rebuild shows the last time read; starting reads it afresh.
void LiveClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (m_placed)
        setUp();
    rebuild();
}

void LiveClock::setUp()
{
    m_tick = {};
    m_ticking = false;
    if (m_running)
        arm();
}

void LiveClock::arm()
{
    m_ticking = true;
    m_tick = AppServicesScope::of(this).startTimer()(tick, [this] {
        try {
            // Armed before the rebuild, so a builder that throws does not end the ticking.
            arm();
            rebuild();
        } catch (const std::exception &error) {
            logFailure("LiveClock", error);
        }
    });
}

void LiveClock::rebuild()
{
    if (m_running && m_placed)
        m_now = read();
    if (m_builder)
        m_builder(m_now);
}

} // namespace velmora
