#pragma once

#include "core/observable.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

// Shows its child unchanged and asks for a refresh when the child is shown again after the
// revision counter moved while it was hidden (a kept-alive section of the shell is hidden, not
// destroyed). A visible view follows changes itself, so changes while shown are only noted.
// Each hidden period ends with at most one call, run after the frame that showed the view.
class RefreshOnShow : public QWidget {
    Q_OBJECT
public:
    RefreshOnShow(const Observable<qint64> &revision, std::function<void()> onShow, QWidget *child,
                  QWidget *parent = nullptr);

    // Follows another counter; its value is taken as seen, without a call.
    void setRevision(const Observable<qint64> &revision);
    QWidget *child() const { return m_child; }
    qint64 lastSeenRevision() const { return m_lastSeen; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _listen();
    void _visibilityMayHaveChanged();

    const Observable<qint64> *m_revision;
    std::function<void()> m_onShow;
    QPointer<QWidget> m_child;
    Subscription m_subscription;
    qint64 m_lastSeen = 0;
    bool m_visible = true;
};

} // namespace velmora
