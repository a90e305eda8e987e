#pragma once

#include "features/messages/application/chat_clipboard.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_images.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppModal;
class AppTextField;
class ModalActions;
class SegmentedControl;
class TextBlock;

struct TaskEditorInputs {
    TasksApi api;
    QList<PortRef> ports; // where the task may go
    qint64 me = 0;
    std::optional<TaskItem> task; // none: a new task
    std::optional<qint64> portId; // preselected when creating
    bool backlog = false;         // the place preselected for a new task
    bool lockPort = false;        // the port is fixed: named under the title, no port field
    std::function<void()> onDeleted; // given while editing: a Delete action is offered
};

// A labelled select of one value of an enumeration: a compact picker button showing the value's
// mark and label, opening a pick sheet of every value.
class _SelectFieldBase : public QWidget {
    Q_OBJECT
public:
    PickerButton *button() const { return m_button; }
    QString label() const;

protected:
    _SelectFieldBase(const QString &label, QWidget *parent);
    void showValue(const QString &valueLabel, QWidget *mark, PickerButton::Action action);

private:
    AppFormField *m_row;
    QWidget *m_holder;
    QHBoxLayout *m_holderLayout;
    PickerButton *m_button = nullptr;
};

template <typename T> class _SelectField : public _SelectFieldBase {
public:
    _SelectField(const QString &label, T value, QList<T> values, std::function<QString(T)> labelOf,
                 std::function<QWidget *(T)> markOf, std::function<void(T)> onChanged, QWidget *parent = nullptr)
        : _SelectFieldBase(label, parent), m_label(label), m_value(value), m_values(std::move(values)),
          m_labelOf(std::move(labelOf)), m_markOf(std::move(markOf)), m_onChanged(std::move(onChanged))
    {
        redraw();
    }

    T value() const { return m_value; }
    void setValue(T value)
    {
        m_value = value;
        redraw();
    }
    // The sheet of every value; a choice goes to the change action.
    QCoro::Task<void> pick()
    {
        QPointer<_SelectFieldBase> self(this);
        QList<PickOption<T>> options;
        for (const T value : m_values)
            options.append({value, m_labelOf(value), std::nullopt, [markOf = m_markOf, value] { return markOf(value); }});
        auto picking = pickOne<T>(this, options, m_label, m_value);
        const std::optional<T> chosen = co_await std::move(picking);
        if (self && chosen && m_onChanged)
            m_onChanged(*chosen);
    }

private:
    void redraw()
    {
        showValue(m_labelOf(m_value), m_markOf(m_value), [this] { pick(); });
    }

    QString m_label;
    T m_value;
    QList<T> m_values;
    std::function<QString(T)> m_labelOf;
    std::function<QWidget *(T)> m_markOf;
    std::function<void(T)> m_onChanged;
};

// The form that creates a task in a port or edits one (and, from the task detail, deletes it).
// It is the content of the modal of showTaskEditor, which answers the saved task. A save is one
// request, then the image changes one at a time; a failure among those still closes with the
// saved task and says which images were not taken.
class TaskEditor : public QWidget {
    Q_OBJECT
public:
    using Inputs = TaskEditorInputs;
    static constexpr int maxImages = TaskImages::maxImages;
    // From this body width the form has two columns, the right one this wide.
    static constexpr double twoColumnsFrom = 640;
    static constexpr double rightColumnWidth = 384;

    explicit TaskEditor(Inputs inputs, QWidget *parent = nullptr);
    ~TaskEditor() override;

    // What the saved task and the last image error are, once the images were sent.
    struct Synced {
        TaskItem task;
        std::exception_ptr error;
    };

    bool _editing() const { return m_inputs.task.has_value(); }
    bool _valid() const;
    const std::optional<PortRef> &port() const { return m_port; }
    TaskType type() const { return m_type; }
    TaskPriority priority() const { return m_priority; }
    TaskLevel level() const { return m_level; }
    bool backlog() const { return m_backlog; }
    const QList<qint64> &assignees() const { return m_assignees; }
    // The display names of the chosen people of the port's team, in team order.
    QStringList assigneeNames() const;
    const QList<TaskImage> &images() const { return m_images; }
    const QList<qint64> &removedIds() const { return m_removedIds; }
    const QStringList &pendingPaths() const { return m_pending; }
    bool isBusy() const { return m_busy; }
    bool twoColumns() const { return m_twoColumns; }

    AppTextField *titleField() const { return m_title; }
    AppTextField *descField() const { return m_desc; }
    // Null when no port field is offered.
    PickerButton *portButton() const { return m_portButton; }
    PickerButton *assigneeButton() const { return m_assigneeButton; }
    _SelectField<TaskType> *typeField() const { return m_typeField; }
    _SelectField<TaskPriority> *priorityField() const { return m_priorityField; }
    _SelectField<TaskLevel> *levelField() const { return m_levelField; }
    SegmentedControl *placeControl() const { return m_place; }
    AppFormField *placeRow() const { return m_placeRow; }
    TaskImages *imagesView() const { return m_imagesView; }
    // Null when no port is there to choose.
    TextBlock *noPortsHint() const { return m_noPortsHint; }
    AppButton *submitButton() const { return m_submit; }
    AppButton *cancelButton() const { return m_cancel; }
    // Null unless editing with a delete action.
    AppButton *deleteButton() const { return m_delete; }

    QCoro::Task<void> _pickPort();
    QCoro::Task<void> _pickAssignees();
    QCoro::Task<void> _pickImages();
    void _addImages(const QStringList &paths);
    void _paste();
    void _removeImage(const TaskImage &image);
    void _removePending(const QString &path);
    QCoro::Task<void> _submit();
    QCoro::Task<void> _delete();
    // Removals first, then uploads, one request at a time; a failing one is remembered and the
    // next one follows.
    static QCoro::Task<Synced> _syncImages(ApiClient &client, TasksApi api, TaskItem saved, QList<qint64> removedIds,
                                           QStringList pendingPaths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    std::optional<PortRef> _initialPort() const;
    QList<qint64> _initialAssignees() const;
    void redraw();
    void redrawImages();
    void relayout();
    void setBusy(bool busy);
    QWidget *buildBody();

    Inputs m_inputs;
    std::optional<PortRef> m_port;
    TaskType m_type;
    TaskPriority m_priority;
    TaskLevel m_level;
    bool m_backlog;
    QList<qint64> m_assignees;
    QList<TaskImage> m_images;
    QList<qint64> m_removedIds;
    QStringList m_pending;
    bool m_busy = false;
    bool m_saving = false;
    bool m_twoColumns = true;

    AppModal *m_modal = nullptr;
    QWidget *m_body = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_right = nullptr;
    AppTextField *m_title = nullptr;
    AppTextField *m_desc = nullptr;
    QWidget *m_imagesSlot = nullptr;
    TaskImages *m_imagesView = nullptr;
    PickerButton *m_portButton = nullptr;
    PickerButton *m_assigneeButton = nullptr;
    _SelectField<TaskType> *m_typeField = nullptr;
    _SelectField<TaskPriority> *m_priorityField = nullptr;
    _SelectField<TaskLevel> *m_levelField = nullptr;
    SegmentedControl *m_place = nullptr;
    AppFormField *m_placeRow = nullptr;
    TextBlock *m_noPortsHint = nullptr;
    ModalActions *m_actions = nullptr;
    AppButton *m_submit = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_delete = nullptr;
};

struct TaskEditorOptions {
    bool backlog = false;
    bool lockPort = false;
    std::function<void()> onDeleted;
    std::optional<qint64> portId;
    std::optional<TaskItem> task;
};

// Opens the editor in a large modal; answers the saved task, none when it was closed otherwise.
QCoro::Task<std::optional<TaskItem>> showTaskEditor(QWidget *context, TasksApi api, qint64 me, QList<PortRef> ports,
                                                    TaskEditorOptions options = {});

} // namespace velmora
