#pragma once

#include <QList>
#include <QWidget>

namespace velmora {

// Views side by side in lines that wrap: `spacing` between views, `runSpacing` between lines, each
// view at its preferred size (no wider than the row) and centred on its line; the lines start at
// the leading edge, the right in right-to-left text. Hidden views take no room.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    WrapRow(double spacing, double runSpacing, QWidget *parent = nullptr);

    void addWidget(QWidget *view);
    // Replaces the views: those left out go, those kept keep their state.
    void setViews(const QList<QWidget *> &views);
    const QList<QWidget *> &views() const { return m_views; }
    double spacing() const { return m_spacing; }
    double runSpacing() const { return m_runSpacing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the views at width (when place) and answers the height they take.
    double flow(double width, bool place) const;

    QList<QWidget *> m_views;
    double m_spacing;
    double m_runSpacing;
};

} // namespace velmora
