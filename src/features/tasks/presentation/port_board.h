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
class QVBoxLayout;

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

// Four status columns of task cards side by side. A card is dragged inside the window: the
// mouse is grabbed past the drag distance, the card hangs under the pointer and a slot shows
// where it lands; near a side edge the row of columns scrolls towards that edge.
class PortBoard : public QWidget {
    Q_OBJECT
public:
    using Inputs = PortBoardInputs;
    static constexpr double columnWidth = 300;
    static constexpr int scrollStep = 14;
    static constexpr int scrollEvery = 16;
    static constexpr int edge = 48;
    explicit PortBoard(Inputs inputs, QWidget *parent = nullptr);
    ~PortBoard() override;

    const Inputs &inputs() const { return m_inputs; }
    const _PortBoardState &state() const { return m_state; }
    QScrollArea *scroller() const { return m_scroll; }
    QWidget *column(TaskGroup group) const { return m_columns[std::size_t(group)]; }
    // The cards shown in a column, in order.
    QList<BoardCard *> _cardsOf(TaskGroup group) const;
    _Feedback *feedback() const { return m_feedback; }
    bool autoScrolling() const { return m_scrollTimer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_column(TaskGroup group);
    void _start(BoardCard *card, QPoint global);
    void _hover(QPoint global);
    void _autoScroll();
    void _nudge();
    void _end(bool drop);
    void _placeSlot();

    Inputs m_inputs;
    _PortBoardState m_state;
    QScrollArea *m_scroll = nullptr;
    std::array<QWidget *, 4> m_columns{};
    std::array<QVBoxLayout *, 4> m_cardLayouts{};
    std::array<QScrollArea *, 4> m_columnScrolls{};
    QPointer<BoardCard> m_pressed;
    QPoint m_pressAt;
    QPointer<BoardCard> m_draggedCard;
    QPointer<_Feedback> m_feedback;
    QPointer<QWidget> m_slot;
    QTimer m_scrollTimer;
    int m_scrollDirection = 0; // −1 towards the left edge, +1 towards the right, 0 none
};

} // namespace velmora
