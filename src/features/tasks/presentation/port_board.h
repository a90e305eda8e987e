#pragma once

#include "features/tasks/data/task_item.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QScrollArea;
class QHBoxLayout;

namespace velmora {

class BoardCard;

// What the board shows and what it may do.
struct PortBoardInputs {
    // The shown tasks of each group, indexed by TaskGroup, in board order.
    std::array<QList<TaskItem>, 4> columns;
    std::array<QString, 4> emptyText;
    std::function<bool(const TaskItem &)> canMove;
    // Drops keep their place in the column; without it a drop goes to the end.
    bool reorder = false;
    // Offers done in the status menu and accepts drops on done.
    bool manage = false;
    std::function<void(const TaskItem &)> onOpen;
    std::function<void(const TaskItem &, TaskGroup)> onMove;
    std::function<void(const TaskItem &, TaskGroup, qsizetype)> onDrop;
    std::function<void(TaskGroup)> onSort;
};

// The card that hangs under the pointer while a task is dragged: drawn over the page, tilted.
class _Feedback : public QWidget {
    Q_OBJECT
public:
    static constexpr double tilt = 0.03;
    static constexpr double lift = 32;
    _Feedback(const QPixmap &card, QWidget *parent);
    // Hangs the card under the point, given in the parent's coordinates.
    void follow(QPoint point);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_card;
};

// The board's drag state: which task, over which column and at which slot.
struct _PortBoardState {
    static constexpr double slotHeight = 96;
    std::optional<TaskItem> dragged;
    std::optional<TaskGroup> hovered;
    qsizetype slot = 0;
    double draggedHeight = slotHeight;
    QPoint pointer; // in the board's coordinates
};

class _BoardColumnCards;

// Four status columns of task cards side by side. A card is dragged inside the window: the
// mouse is grabbed past the drag distance, the card hangs under the pointer and a slot shows
// where it lands; near an edge the row of columns, or the column under the pointer, scrolls
// towards that edge. A column builds only the cards in view and a screen around it; the others
// count with the estimated height until they are built. New inputs keep a running drag.
class PortBoard : public QWidget {
    Q_OBJECT
public:
    using Inputs = PortBoardInputs;
    static constexpr double minColumnWidth = 280;
    static constexpr int scrollStep = 14;
    static constexpr int scrollEvery = 16;
    static constexpr int edge = 72;
    static constexpr int cardGap = 8;
    explicit PortBoard(Inputs inputs, QWidget *parent = nullptr);
    ~PortBoard() override;

    // New tasks or rights; a drag runs on while its task is still shown and movable.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }
    const _PortBoardState &state() const { return m_state; }
    QScrollArea *scroller() const { return m_scroll; }
    QScrollArea *columnScroller(TaskGroup group) const { return m_columnScrolls[std::size_t(group)]; }
    QWidget *column(TaskGroup group) const { return m_columns[std::size_t(group)]; }
    // The cards built in a column, in order.
    QList<BoardCard *> _cardsOf(TaskGroup group) const;
    _Feedback *feedback() const { return m_feedback; }
    bool autoScrolling() const { return m_scrollTimer.isActive(); }
    double columnWidth() const { return m_columnWidth; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class _BoardColumnCards;
    QWidget *_column(TaskGroup group);
    void _fillHeads();
    BoardCard *_card(const TaskItem &task, QWidget *parent);
    void _start(BoardCard *card, QPoint global);
    void _hover(QPoint global);
    void _autoScroll();
    void _nudge();
    void _end(bool drop);
    void _placeSlot();
    void _sizeColumns();

    Inputs m_inputs;
    _PortBoardState m_state;
    QScrollArea *m_scroll = nullptr;
    std::array<QWidget *, 4> m_columns{};
    std::array<QWidget *, 4> m_heads{};
    std::array<_BoardColumnCards *, 4> m_cards{};
    std::array<QScrollArea *, 4> m_columnScrolls{};
    QPointer<BoardCard> m_pressed;
    QPoint m_pressAt;
    QPointer<_Feedback> m_feedback;
    QTimer m_scrollTimer;
    QPoint m_across; // the auto-scroll direction: x for the row, y for the hovered column
    double m_columnWidth = minColumnWidth;
};

} // namespace velmora
