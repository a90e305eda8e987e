#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace velmora {

class AppServices;

// Finds the services above a view once the view is placed in the view tree, and again whenever it
// moves, so a view built before it has a parent still follows the services' values.
class ServicesFollower : public QObject {
public:
    // attached is called with the services (null when there are none) whenever they differ.
    ServicesFollower(QWidget *view, std::function<void(AppServices *services)> attached);

    AppServices *services() const { return m_services; }
    // Looks the services up now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    AppServices *m_services = nullptr;
    std::function<void(AppServices *)> m_attached;
};

} // namespace velmora
