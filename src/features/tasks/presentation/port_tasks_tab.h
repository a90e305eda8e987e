#pragma once

#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/tasks_api.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppTextField;
struct PortBoardInputs;
class SelectButton;
class SidePaneHost;
template <typename T> class AsyncView;

enum class PortTaskView { table, board, backlog };

// The view a port screen tab id shows: "board" and "backlog", else the table.
PortTaskView portTaskViewOf(const QString &tabId);

struct _PortData {
    PortRef port;
    QList<TaskItem> tasks;
};

struct PortTasksTabOptions {
    bool closed = false;
    PortTaskView view = PortTaskView::table;
    // Makes the port's card for the overview; none from the board screen.
    std::function<QWidget *()> info;
    std::optional<QString> taskKey;
    // Placed first in the toolbar; the tab takes it over.
    QWidget *switcher = nullptr;
};

// The toolbar's member filter: everybody, the unassigned tasks (-1) or one member's tasks.
class _MemberFilter : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 unassignedFilter = -1;
    _MemberFilter(QList<TeamMember> team, std::optional<qint64> value,
                  std::function<void(std::optional<qint64>)> onChange, QWidget *parent = nullptr);
    SelectButton *button() const { return m_button; }
    QCoro::Task<void> _pick();

private:
    QList<TeamMember> m_team;
    std::optional<qint64> m_value;
    std::function<void(std::optional<qint64>)> m_onChange;
    SelectButton *m_button;
};

// One port's tasks as a table, a board or a backlog, with the detail beside on wide windows.
// Changes of status, order and backlog state show at once and are undone, task by task, when
// the service refuses them.
class _PortTasksContent : public QWidget {
    Q_OBJECT
public:
    _PortTasksContent(TasksApi api, _PortData data, PortTasksTabOptions options, QWidget *parent = nullptr);
    ~_PortTasksContent() override;

    // A completed load: the working list becomes its tasks; filters and collapsed groups stay.
    void setData(_PortData data);
    void setView(PortTaskView view);
    void setClosed(bool closed);

    const QList<TaskItem> &tasks() const { return _tasks; }
    const PortRef &port() const { return m_data.port; }
    PortTaskView view() const { return m_options.view; }
    std::optional<qint64> memberFilter() const { return m_memberFilter; }
    void setMemberFilter(std::optional<qint64> value);
    void setSearch(const QString &text);
    const QSet<TaskGroup> &collapsed() const { return m_collapsed; }
    std::optional<qint64> openedTask() const { return m_opened; }
    std::optional<qint64> movingTask() const { return m_moving; }
    AppTextField *searchField() const { return m_search; }
    _MemberFilter *memberFilterView() const { return m_filter; }
    SidePaneHost *host() const { return m_host; }
    QWidget *body() const { return m_body; }
    // Finished actions of any kind; tests wait on it.
    int settled() const { return m_settled; }

    qint64 me() const;
    bool _writable() const;
    bool _manage() const;
    bool _canMove(const TaskItem &task) const;
    bool _filtering() const;
    bool _docked() const;
    bool _matches(const TaskItem &task) const;
    QList<TaskItem> _board() const;
    QList<TaskItem> _in(TaskGroup group) const;
    QList<TaskItem> _shown(TaskGroup group) const;
    QList<TaskItem> _backlog() const;
    QList<TaskItem> _visible() const;

    void _put(const TaskItem &task);
    void _drop(qint64 taskId);
    void _pauseOthers(qint64 taskId);
    void _open(const TaskItem &task);
    void _step(int delta);
    // Closes the docked detail.
    void _clearOpened();
    QCoro::Task<void> _create();
    QCoro::Task<void> _move(TaskItem task, TaskGroup group);
    QCoro::Task<void> _place(TaskItem task, TaskGroup group, qsizetype index);
    QCoro::Task<void> _toBoard(TaskItem task);
    QCoro::Task<void> _pickGroup(TaskItem task);
    QCoro::Task<void> _sortByPriority(TaskGroup group);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Draws again when the main area crosses a width at which the table or toolbar changes form.
    void _followWidth();
    struct Kept {
        qint64 id;
        TaskItem before;
        TaskItem after;
    };
    // Puts back the kept tasks that still show the optimistic value; later changes survive.
    void _revert(const QList<Kept> &kept);
    void _start(QCoro::Task<void> task);
    void _redraw();
    void _buildToolbar();
    QWidget *_tableBody();
    QWidget *_backlogBody();
    QWidget *_groupRows(TaskGroup group, const QList<TaskItem> &shown);
    PortBoardInputs _boardInputs();
    void _updatePane();
    std::optional<TaskItem> _task(qint64 id) const;

    TasksApi m_api;
    _PortData m_data;
    PortTasksTabOptions m_options;
    QList<TaskItem> _tasks;
    std::optional<qint64> m_moving;
    QSet<TaskGroup> m_collapsed{TaskGroup::done};
    std::optional<qint64> m_memberFilter;
    QString m_searchText;
    std::optional<qint64> m_opened;
    int m_contentWidth = 0;
    bool m_keyHandled = false;
    bool m_lastDocked = false;
    bool m_lastWide = false;
    int m_settled = 0;

    SidePaneHost *m_host = nullptr;
    QWidget *m_main = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_toolbar = nullptr;
    QHBoxLayout *m_toolbarRow = nullptr;
    QVBoxLayout *m_toolbarColumn = nullptr;
    QPointer<QWidget> m_switcher;
    AppTextField *m_search = nullptr;
    QPointer<_MemberFilter> m_filter;
    QList<QPointer<QWidget>> m_toolbarExtras;
    QPointer<QWidget> m_body;
    QScrollArea *m_scroll = nullptr;
};

// A port's tasks, loaded by uid and loaded again on every change of that port.
class PortTasksTab : public QWidget {
    Q_OBJECT
public:
    PortTasksTab(QString uid, PortTasksTabOptions options, QWidget *parent = nullptr);
    ~PortTasksTab() override;

    void setView(PortTaskView view);
    void setClosed(bool closed);
    void setInfo(std::function<QWidget *()> info);
    _PortTasksContent *content() const { return m_content; }
    AsyncView<_PortData> *asyncView() const { return m_view; }
    std::optional<qint64> portId() const { return m_portId; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<_PortData> _load();
    TasksApi &_api();

    QString m_uid;
    PortTasksTabOptions m_options;
    std::optional<TasksApi> m_api;
    std::optional<qint64> m_portId;
    AsyncView<_PortData> *m_view = nullptr;
    QPointer<_PortTasksContent> m_content;
};

} // namespace velmora
