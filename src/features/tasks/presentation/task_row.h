#pragma once

#include "features/tasks/data/task_item.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class AssigneeStack;
struct AppColors;
class BoardRow;
class DisplayText;
class StatusCell;
class TimeSpent;

// What a task row shows besides the task, and what it does.
struct TaskRowOptions {
    std::function<void()> onTap;
    // Shown after the key (the port's name on My tasks); none or empty: the key alone.
    std::optional<QString> subtitle;
    // The row's own action view (a play button); the row takes it over.
    QWidget *trailing = nullptr;
    bool showStatus = false;
    // Opens the move choice from the status cell.
    std::function<void()> onStatus;
    // None follows the window: the wide form from 900 of width.
    std::optional<bool> wide;
    // Keeps the action column of the wide form, empty without a trailing view, so columns line up.
    bool showAction = false;
    bool selected = false;
    // A drag handle at the start; the row takes it over.
    QWidget *handle = nullptr;
    // Built once it comes into sight (a long list's rows below the visible part are not built);
    // until then it stands in at a built row's height, and Tab still stops on it.
    bool lazy = false;
};

// One task in a table: a board row with the group's colour strip, the title with its marks, key
// and time, and the status, priority, assignee and action cells; narrow windows get a compact form
// of two lines with the status as an icon.
class TaskRow : public QWidget {
    Q_OBJECT
public:
    using Options = TaskRowOptions;
    static constexpr double wideHeight = 52;
    static constexpr double narrowHeight = 64;
    static constexpr double statusWidth = 140;
    static constexpr double priorityWidth = 110;
    static constexpr double assigneesWidth = 120;
    static constexpr double actionWidth = 56;
    static constexpr double narrowCellWidth = 48;

    explicit TaskRow(TaskItem task, Options options = {}, QWidget *parent = nullptr);
    ~TaskRow() override;

    const TaskItem &task() const { return m_task; }
    // The form drawn now.
    bool isWide() const { return m_wide; }
    BoardRow *row() const { return m_row; }
    DisplayText *titleText() const { return m_title; }
    DisplayText *keyText() const { return m_key; }
    // Null without a subtitle.
    DisplayText *subtitleText() const { return m_subtitle; }
    DisplayText *dotText() const { return m_dot; }
    StatusCell *statusCell() const { return m_status; }
    TimeSpent *timeSpent() const { return m_time; }
    // Whether the row's views are made (a lazy row's are made once it comes into sight).
    bool isBuilt() const { return m_built; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool wantsWide() const;
    bool insideHidden() const;
    bool inSight() const;
    void buildIfSeen();
    void watchWindow();
    QString formKey() const;
    void rebuild();
    QWidget *keyLine();
    QWidget *firstCell();
    StatusCell *statusCellFor(bool iconOnly);

    TaskItem m_task;
    Options m_options;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_handle;
    QPointer<QWidget> m_window;
    bool m_wide = true;
    bool m_built = false;
    // The height a row not built yet stands in at, once asked.
    mutable int m_standIn = -1;
    BoardRow *m_row = nullptr;
    DisplayText *m_title = nullptr;
    DisplayText *m_key = nullptr;
    DisplayText *m_dot = nullptr;
    DisplayText *m_subtitle = nullptr;
    StatusCell *m_status = nullptr;
    TimeSpent *m_time = nullptr;
};

// A task's title as rows and cards show it: in the given role, or faint and struck through once done.
void styleTaskTitle(DisplayText *title, const TaskItem &task, QColor AppColors::*role);

} // namespace velmora
