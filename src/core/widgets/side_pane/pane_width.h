#pragma once

#include "core/widgets/paint/animation.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class PrefsKeyValueStore;

// The width of a side pane, shared by SidePaneHost and the side sheet: one remembered preference,
// fitted to the room there is whenever it is shown or stored.
class PaneWidth {
public:
    static constexpr const char *key = "velmora.side_pane.width";
    static constexpr double defaultWidth = 420;
    static constexpr double minWidth = 340;
    static constexpr double maxWidth = 760;
    // What is left to the rest while the available width allows it.
    static constexpr double restWidth = 520;

    explicit PaneWidth(PrefsKeyValueStore &store) : m_store(store) {}

    // Never narrower than 340, never wider than 760, leaving 520 to the rest while possible.
    static double fit(double width, double available);
    // The stored text as a number; 420 when it is absent or not a finite number.
    static double read(const PrefsKeyValueStore &store);

    // The wanted width (unfitted), read from the store on first use.
    double wanted();
    double shown(double available) { return fit(wanted(), available); }
    // One movement of a drag: away from the pane widens it, in either text direction.
    void drag(double delta, Qt::LayoutDirection direction, double available);
    // Writes the fitted, rounded width; the write is not awaited.
    void save(double available);
    // Back to 420, then saved.
    void reset(double available);

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

private:
    PrefsKeyValueStore &m_store;
    std::optional<double> m_width;
    bool m_active = false;
};

// The strip at the start edge of a pane that resizes it: 10 wide, the column-resize pointer,
// a line in the accent colour while it is hovered or dragged; a double click resets.
class PaneResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr double stripWidth = 10;
    static constexpr double lineWidth = 3;

    struct Actions {
        std::function<void(bool)> setActive;
        std::function<void(double)> drag;
        std::function<void()> dragEnd;
        std::function<void()> doubleTap;
    };

    PaneResizeHandle(Actions actions, QWidget *parent);

    void setLineShown(bool shown);
    // The width of the line as drawn now (animated).
    double lineShown() const { return m_line.value(); }
    bool isDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void endDrag();

    Actions m_actions;
    AnimatedValue m_line;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
    double m_lastX = 0;
};

} // namespace velmora
