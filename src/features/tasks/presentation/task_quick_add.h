#pragma once

#include "core/widgets/controls/pressable.h"
#include "features/tasks/data/tasks_api.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class AppIconButton;
class AppLocalizations;
class AppTextField;
class LoadingSpinner;
class ScreenSizeWatcher;

struct TaskQuickAddInputs {
    TasksApi api;
    QList<PortRef> ports;
    std::optional<qint64> portId; // where new tasks go
    std::function<void(const TaskItem &)> onCreated;
    // Given: the port control is offered, and the caller shows the quick add again with the
    // picked port.
    std::function<void(qint64 portId)> onPortPicked;
    bool backlog = false;
};

// One control at the end of the quick add: 34 high, at least 34 wide, in a hit area of at
// least 38 by 44; filled while hovered, pressed or active.
class _QuickPick : public Pressable {
    Q_OBJECT
public:
    _QuickPick(QWidget *leading, Action action, bool active, const QString &tooltip, QWidget *parent = nullptr);

    QWidget *leading() const { return m_leading; }
    void setLeading(QWidget *leading);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setText(const QString &tooltip);
    // The drawn box and whether it is filled.
    QRectF box() const;
    bool filled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_leading;
    bool m_active;
};

// A task from its title alone: Enter (or the arrow) creates it in the current port with the
// chosen assignees; the title is taken as typed, trimmed, and nothing in it is read.
class TaskQuickAdd : public QWidget {
    Q_OBJECT
public:
    using Inputs = TaskQuickAddInputs;
    explicit TaskQuickAdd(Inputs inputs, QWidget *parent = nullptr);
    ~TaskQuickAdd() override;

    // The caller shows the quick add again (another port, the backlog): chosen people who are
    // not in the new port's team are dropped.
    void setInputs(Inputs inputs);

    AppTextField *field() const { return m_field; }
    // Null while the port control is not offered.
    _QuickPick *portPick() const;
    _QuickPick *assigneePick() const { return m_assignees; }
    AppIconButton *createButton() const { return m_create; }
    LoadingSpinner *spinner() const { return m_spinner; }
    bool isBusy() const { return m_busy; }
    const QList<qint64> &chosenIds() const { return m_chosenIds; }
    // Whether the port and assignee controls are shown now.
    bool picksShown() const;

    std::optional<PortRef> _port() const;
    QList<Person> _people() const;
    QList<Person> _chosen() const;
    QCoro::Task<void> _submit();
    QCoro::Task<void> _pickPort();
    QCoro::Task<void> _pickAssignees();
    void _refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _picks(const std::optional<PortRef> &port);
    _QuickPick *_pick(QWidget *leading, Pressable::Action action, bool active, const QString &tooltip);
    void retext();
    const AppLocalizations *catalogue() const;

    Inputs m_inputs;
    QList<qint64> m_chosenIds;
    bool m_busy = false;
    AppTextField *m_field;
    QWidget *m_end;
    _QuickPick *m_port = nullptr;
    _QuickPick *m_assignees = nullptr;
    QWidget *m_divider = nullptr;
    AppIconButton *m_create = nullptr;
    LoadingSpinner *m_spinner = nullptr;
    ScreenSizeWatcher *m_screen;
};

} // namespace velmora
