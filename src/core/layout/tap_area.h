#pragma once

#include <QWidget>

class QMouseEvent;

#include <optional>

namespace velmora {

// A 44-high hit area with a compact control centred in it: presses beside the control reach
// the control, so it stays easy to hit while drawn 30 or 34 high.
class TapArea : public QWidget {
    Q_OBJECT
public:
    static constexpr double areaHeight = 44;

    // Without a width the area is as wide as the child.
    explicit TapArea(QWidget *child, std::optional<double> width = std::nullopt, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void forward(QMouseEvent *mouse);

    QWidget *m_child;
    std::optional<double> m_width;
    bool m_tracking = false;   // a press beside the child was handed on; its moves and release follow
    bool m_forwarding = false; // an unhandled forwarded event coming back up
};

} // namespace velmora
