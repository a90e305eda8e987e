/*
 * Wraps a child and compares a revision counter with the last value seen, running a callback when
 * the widget is shown again after the counter moved. The listener keeps m_lastSeen current while
 * m_visible is true, and both the show and hide handlers end in one method that compares first and
 * updates the flag last.
 */
#include "core/widgets/views/refresh_on_show.h"

#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

RefreshOnShow::RefreshOnShow(const Observable<qint64> &revision, std::function<void()> onShow, QWidget *child,
                             QWidget *parent)
    : QWidget(parent), m_revision(&revision), m_onShow(std::move(onShow)), m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    _listen();
}

void RefreshOnShow::setRevision(const Observable<qint64> &revision)
{
    if (&revision == m_revision)
        return;
    m_revision = &revision;
    _listen();
}

void RefreshOnShow::_listen()
{
    m_lastSeen = m_revision->value();
    m_subscription = m_revision->listen([this] {
        if (m_visible)
            m_lastSeen = m_revision->value();
    });
}

void RefreshOnShow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _visibilityMayHaveChanged();
}

void RefreshOnShow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _visibilityMayHaveChanged();
}

void RefreshOnShow::_visibilityMayHaveChanged()
{
    // Show and hide events also reach us when an ancestor is shown or hidden.
    const bool visible = isVisible();
    // m_visible still holds the state before this event, so only a change from hidden to shown
    // passes. With 3 seen and the counter at 5, one call is queued and 5 is stored.
    if (visible && !m_visible && m_revision->value() != m_lastSeen) {
        m_lastSeen = m_revision->value();
        // After the frame that shows the view, and only while it still exists.
        QTimer::singleShot(0, this, [this] {
            if (m_onShow)
                m_onShow();
        });
    }
    m_visible = visible;
}

} // namespace velmora
