#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora {

// The control height inside a toolbar, provided to every view below the toolbar's widget.
// Controls that find one draw at its height and put a TapArea around themselves.
class ToolbarDensity : public QObject {
    Q_OBJECT
public:
    // The toolbar row of the shell: 34 high with 6 above and below, 30 and 2 in full screen.
    static constexpr double regularHeight = 34;
    static constexpr double regularInset = 6;
    static constexpr double fullScreenHeight = 30;
    static constexpr double fullScreenInset = 2;

    ToolbarDensity(QWidget *toolbar, double height);
    ~ToolbarDensity() override;

    // The nearest density above widget (or on it); null outside every toolbar.
    static ToolbarDensity *of(const QWidget *widget);

    double height() const { return m_height; }
    // A different height (two NaNs also differ) relays out and repaints every view below.
    void setHeight(double height);

signals:
    void heightChanged(double height);

private:
    QPointer<QWidget> m_toolbar;
    double m_height;
};

} // namespace velmora
