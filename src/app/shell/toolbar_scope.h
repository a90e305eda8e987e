#pragma once

#include "core/observable.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class AppServices;
class ServicesFollower;
class ToolbarDensity;

// The outer padding of a toolbar row. Start and end follow the reading direction unless the
// padding is absolute, where start is the left and end the right.
struct ToolbarPadding {
    double start = 0;
    double top = 0;
    double end = 0;
    double bottom = 0;
    bool directional = true;

    static ToolbarPadding symmetric(double horizontal, double vertical = 0)
    {
        return {horizontal, vertical, horizontal, vertical, true};
    }
    static ToolbarPadding absolute(double left, double top, double right, double bottom)
    {
        return {left, top, right, bottom, false};
    }
};

// The frame of a toolbar row under a top bar: its controls take the toolbar density (34, or 30 in
// full screen) and the row gets 6 more above and below (2 in full screen).
class ToolbarScope : public QWidget {
    Q_OBJECT
public:
    ToolbarScope(ToolbarPadding padding, QWidget *row, QWidget *parent = nullptr);
    ~ToolbarScope() override;

    QWidget *row() const { return m_row; }
    ToolbarPadding padding() const { return m_padding; }
    ToolbarDensity *density() const { return m_density; }
    bool isFullScreen() const { return m_fullScreen; }
    // The padding around the row now, in left-to-right order.
    QMargins margins() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void attach(AppServices *services);
    void follow();

    ToolbarPadding m_padding;
    QWidget *m_row;
    QVBoxLayout *m_layout;
    ToolbarDensity *m_density;
    ServicesFollower *m_services = nullptr;
    Subscription m_controls;
    bool m_fullScreen = false;
};

} // namespace velmora
