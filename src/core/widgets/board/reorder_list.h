#pragma once

#include "core/widgets/paint/animation.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace velmora {

// The grip that starts a row's reorder: a vertical grip icon centred in a 28 by 44 box.
class ReorderHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxWidth = 28;
    static constexpr int boxHeight = 44;
    explicit ReorderHandle(const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A picture of a row lifted off the page: on the surface colour with a soft shadow that grows in.
class LiftedRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double elevation = 6;
    LiftedRow(const QPixmap &picture, QWidget *parent);
    // Places the row's top-left corner, given in the parent's coordinates.
    void place(QPoint topLeft);
    // 0 flat, 1 fully lifted.
    double lift() const { return m_lift.value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int margin() const;
    QPixmap m_picture;
    AnimatedValue m_lift;
};

// Rows that are reordered by dragging their handles inside the window: past the drag distance the
// row lifts over the page and follows the pointer up and down, the other rows make room where it
// would land, and the release reports the move. Near the top or bottom of the scrolling view that
// holds the list, that view scrolls.
class ReorderList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QWidget *view;
        QWidget *handle; // inside view
    };
    // from: the lifted row's index; to: its new index among the other rows.
    using OnReorder = std::function<void(int from, int to)>;
    static constexpr int scrollStep = 14;
    static constexpr int scrollEvery = 16;
    static constexpr int scrollEdge = 48;

    ReorderList(std::vector<Row> rows, OnReorder onReorder, QWidget *parent = nullptr);
    ~ReorderList() override;

    int rowCount() const { return int(m_rows.size()); }
    QWidget *rowAt(int index) const { return m_rows[std::size_t(index)].view; }
    QWidget *handleAt(int index) const { return m_rows[std::size_t(index)].handle; }
    // The lifted row's index and where it would land, while a row is lifted.
    std::optional<int> liftedIndex() const { return m_lifted; }
    int target() const { return m_target; }
    LiftedRow *liftedView() const { return m_picture; }
    bool autoScrolling() const { return m_scrollTimer.isActive(); }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _lift(int index, QPoint global);
    void _follow(QPoint global);
    void _placeGap();
    void _arrange();
    int _gapTop() const;
    int _rowHeight(int index, int width) const;
    void _scrollStep();
    void _end(bool commit);

    std::vector<Row> m_rows;
    OnReorder m_onReorder;
    std::optional<int> m_pressed;
    QPoint m_pressAt;
    std::optional<int> m_lifted;
    int m_target = 0;
    int m_grabOffset = 0; // the pointer's height within the lifted row
    int m_rowHeight = 0;
    QPoint m_pointer; // global
    QPointer<LiftedRow> m_picture;
    QPointer<QWidget> m_gap;
    QPointer<QAbstractScrollArea> m_scroller;
    QTimer m_scrollTimer;
    int m_scrollDirection = 0;
};

} // namespace velmora
