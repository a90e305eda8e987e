#pragma once

#include <QRectF>
#include <QWidget>

#include <utility>
#include <vector>

namespace velmora {

// The loading placeholder of a board: a caption bar and six rows of shorter and longer bars.
class BoardSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit BoardSkeleton(QWidget *parent = nullptr);

    // The bar of placeholder row i as a fraction of the row's inner width.
    static double barFraction(int row) { return 0.34 + 0.14 * (row % 3); }
    // The placeholder rows' rectangles and their bars, in order.
    std::vector<std::pair<QRectF, QRectF>> rows() const;
    QRectF captionBar() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
