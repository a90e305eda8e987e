#pragma once

#include "core/widgets/controls/pressable.h"
#include "core/widgets/views/display_text.h"
#include "features/tasks/data/task_item.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

class AppIconButton;
class AssigneeStack;
class TimeSpent;

// A task's card on the board: its title with the move button, then a wrapping line of its type and
// key, priority, effort, time and assignees. One widget lays out and paints the title, key and marks
// itself (a board shows many cards); the move button, the time and the assignees are its children.
class BoardCard : public Pressable {
    Q_OBJECT
public:
    using MoveAction = std::function<void(TaskGroup)>;
    static constexpr double cornerRadius = 16;

    // The title as painted.
    struct Title {
        QString text;
        QRect rect;
        bool strikeOut = false;
        QColor color;
        int maxLines = 0;
    };
    // A painted mark: where it lies and what it is read by (also its tooltip, but for the key).
    struct Mark {
        enum class Kind { type, key, priority, level };
        Kind kind;
        QRect rect;
        QString name;
    };

    BoardCard(TaskItem task, Action onTap = {}, MoveAction onMove = {}, bool allowDone = false,
              QWidget *parent = nullptr);
    ~BoardCard() override;

    const TaskItem &task() const { return m_task; }
    Title titleText() const;
    // Null without onMove.
    AppIconButton *moveButton() const { return m_move; }
    // The type, key, priority and effort in the order they read.
    QList<Mark> marks() const;
    // Null for a task never timed, and without assignees.
    TimeSpent *timeSpent() const { return m_time; }
    AssigneeStack *assignees() const { return m_assignees; }
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry;
    QCoro::Task<void> _pickGroup();
    void retext();
    // The places of everything at a width, kept until that width, the direction or a child's size changes.
    const Geometry &geometryAt(int width) const;
    QList<QSize> childSizes() const;
    void forget();
    void relayout();
    void placeChildren();

    TaskItem m_task;
    MoveAction m_onMove;
    bool m_allowDone;
    DisplayTextLayout m_titleLook;
    DisplayTextLayout m_keyLook;
    double m_keyWidth;
    AppIconButton *m_move = nullptr;
    TimeSpent *m_time = nullptr;
    AssigneeStack *m_assignees = nullptr;
    QString m_typeName, m_priorityName, m_levelName;
    mutable std::unique_ptr<Geometry> m_geometry;
    mutable QHash<int, int> m_heights;
};

} // namespace velmora
