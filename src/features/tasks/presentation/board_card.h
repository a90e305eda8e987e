#pragma once

#include "core/widgets/controls/pressable.h"
#include "features/tasks/data/task_item.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

class AppIconButton;
class DisplayText;
class WrapRow;

// A task's card on the board: its title with the move button, then a wrapping line of its type and
// key, priority, effort, time and assignees.
class BoardCard : public Pressable {
    Q_OBJECT
public:
    using MoveAction = std::function<void(TaskGroup)>;
    static constexpr double cornerRadius = 16;

    BoardCard(TaskItem task, Action onTap = {}, MoveAction onMove = {}, bool allowDone = false,
              QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    DisplayText *titleText() const { return m_title; }
    // Null without onMove.
    AppIconButton *moveButton() const { return m_move; }
    WrapRow *marks() const { return m_marks; }
    QColor fill() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _pickGroup();
    void build();

    TaskItem m_task;
    MoveAction m_onMove;
    bool m_allowDone;
    bool m_built = false;
    DisplayText *m_title = nullptr;
    AppIconButton *m_move = nullptr;
    WrapRow *m_marks = nullptr;
};

} // namespace velmora
