#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class ToolbarDensity;

// Keeps a control informed about the toolbar density above it: looked up again when the control
// moves to another parent or is shown, and reported whenever the height it sees changes.
class ToolbarFollower : public QObject {
public:
    ToolbarFollower(QWidget *control, std::function<void()> changed);

    // The density's height; none outside every toolbar.
    std::optional<double> height() const { return m_height; }
    bool inToolbar() const { return m_height.has_value(); }

    // Looks the density up now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    QPointer<ToolbarDensity> m_density;
    QMetaObject::Connection m_connection;
    std::optional<double> m_height;
    std::function<void()> m_changed;
};

} // namespace velmora
