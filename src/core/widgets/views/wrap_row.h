#pragma once

#include <QList>
#include <QWidget>

namespace velmora {

// Views side by side at their natural width from the leading edge, going on to the next line
// where a line is full; mirrored in right-to-left layouts.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(double spacing = 8, QWidget *parent = nullptr);

    void add(QWidget *view);
    const QList<QWidget *> &views() const { return m_views; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The place of every view (left to right) for a width; answers the height they take.
    double arrange(double width, QList<QRect> *places) const;
    void place();

    double m_spacing;
    QList<QWidget *> m_views;
};

} // namespace velmora
