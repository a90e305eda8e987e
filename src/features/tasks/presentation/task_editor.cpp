/*
 * Builds the form that creates or edits one task, and carries it through picking, saving and
 * deleting. Most values live in members: the controls write to them and redraw() pushes them back,
 * while the title and description stay in their text fields. The pickers, the save and the delete
 * are coroutines that hold a QPointer to the editor and test it after the wait, since the modal
 * may close meanwhile. A save works on a snapshot, sends the task before its image changes, and
 * closes the modal with the resulting task. Files of pasted bitmaps must be released once by
 * whoever drops them last: the list edits, the image sync, a failed save or the destructor.
 */
#include "features/tasks/presentation/task_editor.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/network/error_text.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/text_block.h"
#include "features/tasks/presentation/task_images.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

namespace {

constexpr double markSize = 15;
constexpr int formSpacing = 16;
constexpr int columnGap = 24;
constexpr int selectGap = 8;
// The description is tall while the right column stands beside it and short once the columns are
// stacked; relayout() switches between the two.
constexpr int wideDescriptionLines = 10;
constexpr int narrowDescriptionLines = 3;

// What a save left behind: the task once the service took it, the image error, and whether it ran.
struct SaveState {
    // Written twice: the service's answer as soon as it arrives, then the same task with the
    // images as they stand after the sync.
    std::optional<TaskItem> saved;
    // Set while `saved` is set too: a failed image does not undo the task.
    std::exception_ptr imageError;
};

QVBoxLayout *column(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(formSpacing);
    return layout;
}

// The request and the image changes after it, as one action; what came back goes to `state`.
QCoro::Task<void> saveInto(ApiClient *client, TasksApi api, std::optional<qint64> taskId, TaskDraft draft,
                           QList<qint64> removedIds, QStringList pendingPaths, std::shared_ptr<SaveState> state)
{
    // Each request is started apart from its co_await: the compiler mishandles temporaries there.
    std::optional<TaskItem> saved;
    // An id means an existing task is updated with the draft's body; without one the whole draft
    // goes to create().
    if (taskId) {
        auto updating = api.update(*taskId, draft.body());
        saved = co_await std::move(updating);
    } else {
        auto creating = api.create(draft);
        saved = co_await std::move(creating);
    }
    // Stored before the images are touched, so that if anything throws from here on, _submit()
    // still sees that the task exists and closes instead of offering to create it again.
    state->saved = saved;
    auto syncing = TaskEditor::_syncImages(*client, api, *saved, std::move(removedIds), std::move(pendingPaths));
    TaskEditor::Synced synced = co_await std::move(syncing);
    state->saved = std::move(synced.task);
    state->imageError = synced.error;
}

} // namespace

// --- _SelectField ----------------------------------------------------------------------

_SelectFieldBase::_SelectFieldBase(const QString &label, QWidget *parent) : QWidget(parent)
{
    // The holder keeps the place inside the form field, so the button in it can be swapped without
    // touching the field.
    m_holder = new QWidget;
    m_holderLayout = new QHBoxLayout(m_holder);
    m_holderLayout->setContentsMargins(0, 0, 0, 0);
    m_row = new AppFormField(label, m_holder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
}

QString _SelectFieldBase::label() const
{
    return m_row->label();
}

// The button is not updated but built anew for each value, then put where the old one was.
void _SelectFieldBase::showValue(const QString &valueLabel, QWidget *mark, PickerButton::Action action)
{
    PickerButtonOptions options;
    options.compact = true;
    options.leading = mark;
    auto *button = new PickerButton(valueLabel, std::move(action), options);
    if (m_button) {
        // Read before the old button goes, so a disabled field stays disabled when its value
        // changes.
        const bool enabled = m_button->isEnabled();
        delete m_holderLayout->replaceWidget(m_button, button); // the old item is ours
        delete m_button;
        button->setEnabled(enabled);
    } else {
        m_holderLayout->addWidget(button);
    }
    m_button = button;
}

// --- TaskEditor -------------------------------------------------------------------------

TaskEditor::TaskEditor(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_type(TaskType::task), m_priority(TaskPriority::medium),
      m_level(TaskLevel::normal), m_backlog(m_inputs.backlog)
{
    // The editor itself must be able to take focus: showEvent() gives it focus for an existing
    // task, and key presses then arrive with the editor as their target.
    setFocusPolicy(Qt::StrongFocus);
    // The port comes first, because _initialAssignees() looks the user up in its team.
    m_port = _initialPort();
    m_assignees = _initialAssignees();
    // An existing task overrides the defaults, including the backlog flag from the inputs. This
    // has to happen before build(), where the select fields take their first values from these
    // members.
    if (const auto &task = m_inputs.task) {
        m_type = task->type;
        m_priority = task->priority;
        m_level = task->level;
        m_backlog = task->backlog;
        m_images = task->images;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    // Installed on the application so that the paste keys are seen before the focused text field
    // handles them. Done here and not in build(), which runs again on a language change.
    qApp->installEventFilter(this);
    redraw();
}

// Makes the controls and the modal from the current members. It runs once from the constructor and
// again for each language change, and redraw() must follow it to set the actions and labels that
// depend on state.
void TaskEditor::build()
{
    const AppLocalizations &l10n = L10nContext::l10n(parentWidget() ? parentWidget() : this);
    QWidget *body = buildBody();

    m_cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    // Starts without an action; redraw() gives it one while the form is valid.
    m_submit = new AppButton(_editing() ? l10n.save() : l10n.taskCreate(), {});
    m_delete = nullptr;
    // Deleting is offered only for an existing task and only when the caller wants to hear of it.
    if (_editing() && m_inputs.onDeleted) {
        m_delete = new AppButton(l10n.deleteLabel(), [this] { _delete(); }, AppButtonVariant::dangerSoft);
        m_delete->setLeadingIcon(AppIcons::trash);
    }
    m_actions = new ModalActions({m_cancel, m_submit}, m_delete);

    AppModalOptions modal;
    modal.title = _editing() ? l10n.taskEditTitle() : l10n.commonNewTask();
    // With a locked port buildBody() leaves out the port row, so the subtitle is where the port's
    // name appears.
    if (m_inputs.lockPort && m_port)
        modal.subtitle = m_port->name;
    modal.body = body;
    modal.actions = m_actions;
    modal.scroll = true;
    // Built as a child so that it finds the modal and the scopes above it.
    m_modal = new AppModal(modal, this);
    layout()->addWidget(m_modal);
}

void TaskEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_modal)
        return;
    // Every text comes from the catalogue: the form is built again around the state it holds.
    const QString title = m_title->text();
    // The title and the description are held by their fields alone, so both are read before the
    // old form is given up.
    const QString desc = m_desc->text();
    m_modal->hide();
    m_modal->deleteLater(); // a control of it may be mid-click
    // These point into the old modal. The image view would otherwise be looked up in the new slot,
    // and the other two are assigned only under conditions, so a stale pointer could survive
    // build().
    m_imagesView = nullptr;
    m_portButton = nullptr;
    m_noPortsHint = nullptr;
    m_twoColumns = true;
    build();
    // buildBody() has just filled the fields from the task again; the unsaved text goes back over
    // it.
    m_title->setText(title);
    m_desc->setText(desc);
    // The rebuilt actions know nothing of a request still running, so the busy state is handed to
    // them again.
    m_actions->setBusy(m_busy);
    redraw();
}

TaskEditor::~TaskEditor()
{
    // Pasted bitmaps nobody will send; a running save sends and removes its own copies.
    if (!m_saving)
        for (const QString &path : std::as_const(m_pending))
            releasePasted(path);
}

QWidget *TaskEditor::buildBody()
{
    const AppLocalizations &l10n = L10nContext::l10n(parentWidget() ? parentWidget() : this);
    m_body = new QWidget;
    // Resizes of the body reach eventFilter() this way, which then chooses between one and two
    // columns.
    m_body->installEventFilter(this);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, m_body);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(columnGap);

    auto *left = new QWidget;
    auto *leftLayout = column(left);
    AppTextFieldOptions titleOptions;
    titleOptions.hint = l10n.taskTitleHint();
    titleOptions.capitalization = TextCapitalization::sentences;
    titleOptions.inputAction = TextInputAction::next;
    // A new task starts with typing its title; for an existing one showEvent() puts the focus on
    // the editor instead.
    titleOptions.autofocus = !_editing();
    m_title = new AppTextField(titleOptions);
    if (m_inputs.task)
        m_title->setText(m_inputs.task->title);
    // Each edit redraws because the submit button depends on the title. Connected after the text
    // is set, since redraw() uses controls that are created further down.
    connect(m_title, &AppTextField::changed, this, [this] { redraw(); });
    auto *titleRow = new AppFormField(l10n.commonTitle(), m_title);
    titleRow->setRequired(true);
    leftLayout->addWidget(titleRow);

    AppTextFieldOptions descOptions;
    descOptions.hint = l10n.taskDescriptionHint();
    descOptions.capitalization = TextCapitalization::sentences;
    descOptions.maxLines = wideDescriptionLines;
    m_desc = new AppTextField(descOptions);
    if (m_inputs.task)
        m_desc->setText(m_inputs.task->desc);
    leftLayout->addWidget(new AppFormField(l10n.commonDescription(), m_desc));

    // An empty place for now: redrawImages() puts the image view in and later swaps it.
    m_imagesSlot = new QWidget;
    auto *slotLayout = new QVBoxLayout(m_imagesSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    auto *imagesRow = new AppFormField(l10n.chatImages(), m_imagesSlot);
    imagesRow->setHelp(l10n.taskImagesHint(QString::number(maxImages)));
    leftLayout->addWidget(imagesRow);
    leftLayout->addStretch();

    m_right = new QWidget;
    auto *rightLayout = column(m_right);
    // The port can be chosen only for a new task whose port is not locked. Otherwise m_portButton
    // stays null, which redraw() checks.
    if (!_editing() && !m_inputs.lockPort) {
        PickerButtonOptions options;
        options.placeholder = !m_port;
        m_portButton = new PickerButton(m_port ? m_port->name : l10n.taskNoPorts(), {}, options);
        rightLayout->addWidget(new AppFormField(l10n.commonPort(), m_portButton));
    }

    auto *selects = new QWidget;
    auto *selectsLayout = new QHBoxLayout(selects);
    selectsLayout->setContentsMargins(0, 0, 0, 0);
    selectsLayout->setSpacing(selectGap);
    // The label callbacks outlive this function, so they capture a pointer to the catalogue and
    // not the local reference. A language change builds the fields again with a fresh one.
    const auto *catalogue = &l10n;
    m_typeField = new _SelectField<TaskType>(
        l10n.commonType(), m_type, {TaskType::story, TaskType::task, TaskType::bug},
        [catalogue](TaskType v) { return TaskLabels::typeLabel(*catalogue, v); },
        [](TaskType v) -> QWidget * { return new TypeMark(v, markSize); },
        [this](TaskType v) {
            m_type = v;
            redraw();
        });
    m_priorityField = new _SelectField<TaskPriority>(
        l10n.commonPriority(), m_priority, {TaskPriority::high, TaskPriority::medium, TaskPriority::low},
        [catalogue](TaskPriority v) { return TaskLabels::priorityLabel(*catalogue, v); },
        [](TaskPriority v) -> QWidget * { return new PriorityMark(v, markSize, false); },
        [this](TaskPriority v) {
            m_priority = v;
            redraw();
        });
    m_levelField = new _SelectField<TaskLevel>(
        l10n.taskFieldLevel(), m_level, {TaskLevel::easy, TaskLevel::normal, TaskLevel::hard},
        [catalogue](TaskLevel v) { return TaskLabels::levelLabel(*catalogue, v); },
        [](TaskLevel v) -> QWidget * { return new LevelMark(v, markSize, false); },
        [this](TaskLevel v) {
            m_level = v;
            redraw();
        });
    // Each as wide as its value asks; the room left is shared out.
    selectsLayout->addWidget(m_typeField);
    selectsLayout->addWidget(m_priorityField);
    selectsLayout->addWidget(m_levelField);
    rightLayout->addWidget(selects);

    PickerButtonOptions assigneeOptions;
    assigneeOptions.icon = AppIcons::users;
    m_assigneeButton = new PickerButton(l10n.taskUnassigned(), {}, assigneeOptions);
    rightLayout->addWidget(new AppFormField(l10n.taskFieldAssignees(), m_assigneeButton));

    // The control's value is the backlog flag itself: false is the board, true the backlog.
    m_place = new SegmentedControl(QList<ChoiceOption<bool>>{{false, l10n.navTasks(), AppIcons::columns},
                                                             {true, l10n.commonBacklog(), AppIcons::list}},
                                   m_backlog,
                                   [this](const bool &backlog) {
                                       m_backlog = backlog;
                                       redraw();
                                   },
                                   SegmentedStyle::raised, true);
    m_placeRow = new AppFormField(l10n.taskFieldPlace(), m_place);
    rightLayout->addWidget(m_placeRow);

    // Without a port the form can never become valid, so the reason is spelled out.
    if (!_editing() && m_inputs.ports.isEmpty()) {
        m_noPortsHint = new TextBlock(AppTextStyles::small, &AppColors::textMuted);
        m_noPortsHint->setText(l10n.taskNoPortsHint());
        rightLayout->addWidget(m_noPortsHint);
    }
    rightLayout->addStretch();

    // The left column takes all the spare width; the right one gets only what it asks for.
    m_columns->addWidget(left, 1);
    m_columns->addWidget(m_right, 0);
    // Needs m_right and m_desc, so it comes after both columns are filled.
    relayout();
    return m_body;
}

// The task's own port is wanted first, then the port id from the inputs. An id that is not in the
// list falls back to the first port: with ports 4 and 7, a wanted 7 gives 7, while 9 or no id
// gives 4. No ports gives none.
std::optional<PortRef> TaskEditor::_initialPort() const
{
    if (m_inputs.ports.isEmpty())
        return std::nullopt;
    const std::optional<qint64> wanted = m_inputs.task ? std::optional<qint64>(m_inputs.task->portId) : m_inputs.portId;
    if (wanted)
        for (const PortRef &port : m_inputs.ports)
            if (port.id == *wanted)
                return port;
    return m_inputs.ports.first();
}

// An existing task keeps its assignees. A new one starts with the user if they belong to the
// port's team, and with nobody otherwise.
QList<qint64> TaskEditor::_initialAssignees() const
{
    if (m_inputs.task) {
        QList<qint64> ids;
        for (const Person &person : m_inputs.task->assignees)
            ids.append(person.id);
        return ids;
    }
    if (m_port && m_port->member(m_inputs.me))
        return {m_inputs.me};
    return {};
}

// A title of spaces alone counts as empty, because _submit() sends it trimmed.
bool TaskEditor::_valid() const
{
    return !m_title->text().trimmed().isEmpty() && m_port.has_value();
}

// The names follow the order of the team, not of the picks: with team 5, 8, 9 and assignees 9, 5
// the result is the name of 5, then of 9. An id outside the team yields no name.
QStringList TaskEditor::assigneeNames() const
{
    QStringList names;
    if (m_port)
        for (const TeamMember &member : m_port->team)
            if (m_assignees.contains(member.user.id))
                names.append(member.user.displayName());
    return names;
}

// Brings the controls in line with the members. It can be called at any time after build(), and
// every change of a member or of the busy flag ends here.
void TaskEditor::redraw()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    if (m_portButton) {
        m_portButton->setLabel(m_port ? m_port->name : l10n.taskNoPorts(), !m_port);
        // With a single port there is nothing to choose, and during a request nothing may change;
        // in both cases the button gets an empty action.
        m_portButton->setAction(m_inputs.ports.size() > 1 && !m_busy ? PickerButton::Action([this] { _pickPort(); })
                                                                     : PickerButton::Action());
    }
    const QStringList names = assigneeNames();
    m_assigneeButton->setLabel(names.isEmpty() ? l10n.taskUnassigned() : names.join(QStringLiteral(", ")), names.isEmpty());
    m_assigneeButton->setAction(m_port && !m_busy ? PickerButton::Action([this] { _pickAssignees(); })
                                                  : PickerButton::Action());
    // Set only on a difference, so the redraw that follows each typed letter leaves the select
    // fields alone.
    if (m_typeField->value() != m_type)
        m_typeField->setValue(m_type);
    if (m_priorityField->value() != m_priority)
        m_priorityField->setValue(m_priority);
    if (m_levelField->value() != m_level)
        m_levelField->setValue(m_level);
    m_place->setValue(m_backlog);
    m_placeRow->setHelp(m_backlog ? l10n.taskPlaceBacklogHint() : l10n.taskPlaceBoardHint());
    // An empty action while the form is invalid. The busy flag is not part of this test; _submit()
    // checks it itself.
    m_submit->setAction(_valid() ? AppButton::Action([this] { _submit(); }) : AppButton::Action());
    redrawImages();
}

// The image view is built anew whenever the images, the pending paths or the busy flag differ from
// what it shows, and kept otherwise, so typing a title does not rebuild it.
void TaskEditor::redrawImages()
{
    if (m_imagesView && m_imagesView->images() == m_images && m_imagesView->pending() == m_pending
        && m_imagesView->property("busy").toBool() == m_busy)
        return;
    TaskImages::Options options;
    options.onAdd = [this] { _pickImages(); };
    options.onRemove = [this](const TaskImage &image) { _removeImage(image); };
    options.onRemovePending = [this](const QString &path) { _removePending(path); };
    options.busy = m_busy;
    auto *view = new TaskImages(m_images, m_pending, options);
    // Remembered on the view as a dynamic property, only for the comparison at the top of the next
    // call.
    view->setProperty("busy", m_busy);
    if (m_imagesView) {
        delete m_imagesSlot->layout()->replaceWidget(m_imagesView, view); // the old item is ours
        // Deleted later, because a click on a remove button inside this view can be what led here.
        m_imagesView->deleteLater();
        m_imagesView->hide();
    } else {
        m_imagesSlot->layout()->addWidget(view);
    }
    m_imagesView = view;
}

// Runs on every resize of the body and returns early while the number of columns stays the same.
void TaskEditor::relayout()
{
    const bool two = m_body->width() >= twoColumnsFrom;
    if (two == m_twoColumns && m_columns->direction() == (two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_twoColumns = two;
    m_columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (two) {
        m_right->setFixedWidth(int(rightColumnWidth));
    } else {
        // setFixedWidth() set both the minimum and the maximum, so both have to be lifted for the
        // stacked column to fill the width.
        m_right->setMinimumWidth(0);
        m_right->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_desc->setLineCount(two ? wideDescriptionLines : narrowDescriptionLines);
}

void TaskEditor::setBusy(bool busy)
{
    // Set before redraw(), which reads it to withhold the pickers and to rebuild the image view.
    m_busy = busy;
    m_actions->setBusy(busy);
    redraw();
}

// Sees the events of the whole application, so each branch first checks that the event concerns
// this editor.
bool TaskEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        relayout();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, and the rest must match exactly: Ctrl+V is taken,
        // Ctrl+Shift+V passes through.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        auto *target = qobject_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_V && (mods == Qt::ControlModifier || mods == Qt::MetaModifier) && target
            && (target == this || isAncestorOf(target))) {
            // The key is swallowed even when _paste() does nothing, so the focused field never
            // pastes on its own; _paste() inserts plain text for it.
            _paste();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TaskEditor::showEvent(QShowEvent *event)
{
    // No field of an existing task asks for focus, so the editor takes it unless something inside
    // already has it. Pasting an image then works without a click first.
    QWidget::showEvent(event);
    if (_editing() && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> TaskEditor::_pickPort()
{
    QPointer<TaskEditor> self(this);
    try {
        const QList<PickOption<qint64>> options = portOptions(m_inputs.ports);
        auto picking = pickOne<qint64>(this, options, L10nContext::l10n(this).commonPort(),
                                       m_port ? std::optional<qint64>(m_port->id) : std::nullopt);
        const std::optional<qint64> picked = co_await std::move(picking);
        // Either the editor is gone or the picker was dismissed; both leave everything as it was.
        if (!self || !picked)
            co_return;
        for (const PortRef &port : std::as_const(m_inputs.ports)) {
            if (port.id != *picked)
                continue;
            m_port = port;
            // Only assignees who are also in the new port's team stay. If 3 and 5 were assigned
            // and the team has just 5, then 5 stays; if nobody is left, the user steps in when
            // they are a member.
            QList<qint64> kept;
            for (const qint64 id : std::as_const(m_assignees))
                if (port.member(id))
                    kept.append(id);
            if (kept.isEmpty() && port.member(m_inputs.me))
                kept.append(m_inputs.me);
            m_assignees = kept;
            break;
        }
        redraw();
    } catch (const std::exception &error) {
        logFailure("TaskEditor", error);
    }
}

QCoro::Task<void> TaskEditor::_pickAssignees()
{
    if (!m_port)
        co_return;
    QPointer<TaskEditor> self(this);
    try {
        const QList<PickOption<qint64>> options = teamOptions(*m_port);
        auto picking = pickMany<qint64>(this, options, m_assignees, L10nContext::l10n(this).taskFieldAssignees());
        const std::optional<QList<qint64>> answer = co_await std::move(picking);
        // No answer keeps the assignees, whereas an answered empty list clears them.
        if (!self || !answer)
            co_return;
        m_assignees = *answer;
        redraw();
    } catch (const std::exception &error) {
        logFailure("TaskEditor", error);
    }
}

QCoro::Task<void> TaskEditor::_pickImages()
{
    if (m_busy)
        co_return;
    QPointer<TaskEditor> self(this);
    try {
        const QString label = L10nContext::l10n(this).chatImages();
        engine::FilePickerOptions options;
        options.title = label;
        options.filters = {imageTypeGroup(label)};
        options.multiple = true;
        auto picking = AppServicesScope::of(this).filePicker().pick(options);
        const QStringList paths = co_await std::move(picking);
        if (!self || paths.isEmpty())
            co_return;
        _addImages(paths);
    } catch (const std::exception &error) {
        logFailure("TaskEditor", error);
    }
}

// Takes over the given paths: each fresh one either becomes pending or has its file released.
void TaskEditor::_addImages(const QStringList &paths)
{
    // Repeated and already pending paths do not count against the room.
    QStringList fresh;
    for (const QString &path : paths)
        if (!m_pending.contains(path) && !fresh.contains(path))
            fresh.append(path);
    // Saved and pending images share one limit. The floor of zero covers a task that already holds
    // more than the limit.
    const qsizetype room = std::max<qsizetype>(0, maxImages - m_images.size() - m_pending.size());
    if (room < fresh.size())
        showToast(this, L10nContext::l10n(this).taskImagesLimit(QString::number(maxImages)), ToastTone::error);
    // The earlier paths win: with room for 2 and 3 fresh paths, the first two become pending and
    // the third is released.
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (i < room)
            m_pending.append(fresh[i]);
        else
            releasePasted(fresh[i]);
    }
    redraw();
}

void TaskEditor::_paste()
{
    if (m_busy)
        return;
    engine::Clipboard &clipboard = AppServicesScope::of(this).clipboard();
    const ClipboardContent content = readClipboard(clipboard);
    // A copied selection can carry a bitmap and text at once, so the text is looked up only when
    // the image came from a bitmap.
    const QString text = content.fromBitmap ? clipboard.text() : QString();
    if (!content.images.isEmpty() && text.isEmpty()) {
        _addImages(content.images);
        return;
    }
    if (content.fromBitmap)
        releasePasted(content.images.first()); // the text wins; the bitmap's file is not needed
    // Files were copied, but no image was taken from them.
    if (!content.files.isEmpty()) {
        showToast(this, L10nContext::l10n(this).taskImagesOnly(), ToastTone::error);
        return;
    }
    const QString plain = clipboard.text();
    if (plain.isEmpty())
        return;
    // The filter has swallowed the key, so the text is put in by hand, replacing a selection as a
    // normal paste would. Read-only fields and fields outside the editor are left alone.
    QWidget *focused = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focused); line && isAncestorOf(line) && !line->isReadOnly())
        line->insert(plain);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(focused); edit && isAncestorOf(edit) && !edit->isReadOnly())
        edit->insertPlainText(plain);
}

// Only the form forgets the image here. Its id is noted, and the service is asked to delete it
// during the save, so closing without saving keeps it.
void TaskEditor::_removeImage(const TaskImage &image)
{
    if (m_busy)
        return;
    m_images.removeIf([&](const TaskImage &kept) { return kept.id == image.id; });
    m_removedIds.append(image.id);
    redraw();
}

// A pending image was never sent, so dropping the path and releasing its file is all there is to
// undo.
void TaskEditor::_removePending(const QString &path)
{
    if (m_busy)
        return;
    m_pending.removeAll(path);
    releasePasted(path);
    redraw();
}

// Removes first, then adds, and goes on after a failure, keeping the last error. The returned task
// lists what really holds: with images 1 and 2, a failed removal of 1 and one successful upload
// give 1, 2 and the new one, plus the error.
QCoro::Task<TaskEditor::Synced> TaskEditor::_syncImages(ApiClient &client, TasksApi api, TaskItem saved,
                                                        QList<qint64> removedIds, QStringList pendingPaths)
{
    QList<TaskImage> images = saved.images;
    std::exception_ptr error;
    for (const qint64 id : removedIds) {
        try {
            auto removing = client.del(QStringLiteral("/ports/tasks/%1/images/%2/").arg(saved.id).arg(id));
            co_await std::move(removing);
            // Reached only after the service confirmed the removal.
            images.removeIf([id](const TaskImage &image) { return image.id == id; });
        } catch (const std::exception &) {
            error = std::current_exception();
        }
    }
    for (const QString &path : pendingPaths) {
        try {
            auto adding = api.addImage(saved.id, path);
            images.append(co_await std::move(adding));
        } catch (const std::exception &) {
            // An unreadable answer counts as a failed image too: the task itself is saved.
            error = std::current_exception();
        }
        // Released whether or not the upload worked. From here on nobody else may release these
        // paths, which is why _submit() does so only when no task was saved.
        releasePasted(path);
    }
    co_return Synced{saved.withImages(images), error};
}

QCoro::Task<void> TaskEditor::_submit()
{
    if (!_valid() || m_busy || !m_port)
        co_return;
    QPointer<TaskEditor> self(this);
    // The save works on its own copies: closing the editor meanwhile changes nothing of it.
    TaskDraft draft;
    draft.port = m_port->id;
    draft.title = m_title->text().trimmed();
    draft.desc = m_desc->text().trimmed();
    draft.type = m_type;
    draft.priority = m_priority;
    draft.level = m_level;
    draft.assigneeIds = m_assignees;
    draft.backlog = m_backlog;
    const std::optional<qint64> taskId = m_inputs.task ? std::optional<qint64>(m_inputs.task->id) : std::nullopt;
    const QStringList pending = m_pending;
    // Shared, because the request writes to it while this coroutine waits, and it must stay
    // readable after the editor is gone.
    auto state = std::make_shared<SaveState>();
    // Fetched before the wait: the services are found through the editor, which may not exist
    // afterwards.
    ApiClient *client = &AppServicesScope::of(this).api();
    try {
        setBusy(true);
        // Tells the destructor to leave the pending files alone, as the save still needs them.
        m_saving = true;
        auto saving = runAction(this, [client, api = m_inputs.api, taskId, draft, removed = m_removedIds, pending, state] {
            return saveInto(client, api, taskId, draft, removed, pending, state);
        });
        const bool done = co_await std::move(saving);
        // The editor was closed during the save and its destructor skipped the files. If no task
        // was saved, the image sync never ran either, so they are released here.
        if (!self) {
            if (!state->saved)
                for (const QString &path : pending)
                    releasePasted(path);
            co_return;
        }
        m_saving = false;
        // The form opens again with its values and pending images intact for another try, and the
        // files belong to the editor again.
        if (!done || !state->saved) {
            setBusy(false);
            co_return;
        }
        const AppLocalizations &l10n = L10nContext::l10n(this);
        // A failed image does not hold the editor open: the task exists, so the message says
        // whether it was saved or created and the modal closes all the same.
        if (state->imageError) {
            const QString error = errorText(l10n, state->imageError);
            showToast(this,
                      taskId ? l10n.taskSavedImagesFailed(error)
                             : l10n.taskCreatedImagesFailed(isolated(state->saved->key), error),
                      ToastTone::error);
        }
        // The task handed over here becomes the result of showTaskEditor().
        closeModal(this, *state->saved);
    } catch (const std::exception &error) {
        logFailure("TaskEditor", error);
        if (self) {
            m_saving = false;
            // Once the service has the task, a later exception still closes with it; staying open
            // would invite a second create.
            if (state->saved)
                closeModal(this, *state->saved);
            else
                setBusy(false);
        } else if (!state->saved) {
            for (const QString &path : pending)
                releasePasted(path);
        }
    }
}

QCoro::Task<void> TaskEditor::_delete()
{
    if (!m_inputs.task || m_busy)
        co_return;
    QPointer<TaskEditor> self(this);
    try {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        ConfirmOptions confirm;
        confirm.danger = true;
        confirm.math = true;
        auto asking = showConfirm(this, l10n.taskDeleteTitle(isolated(m_inputs.task->key)), l10n.taskDeleteMessage(),
                                  l10n.deleteLabel(), l10n.cancel(), confirm);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed)
            co_return;
        setBusy(true);
        // The request gets its own copies of the API and the id, so it does not depend on the
        // editor staying open.
        auto deleting = runAction(this, [api = m_inputs.api, id = m_inputs.task->id]() mutable { return api.del(id); },
                                  L10nContext::l10n(this).taskDeleted());
        const bool done = co_await std::move(deleting);
        if (!self)
            co_return;
        setBusy(false);
        if (done) {
            // Copied first, because closing the modal may destroy the editor together with its
            // inputs. Nothing after the close touches a member.
            const auto onDeleted = m_inputs.onDeleted;
            closeModal(this);
            if (onDeleted)
                onDeleted();
        }
    } catch (const std::exception &error) {
        logFailure("TaskEditor", error);
        if (self)
            setBusy(false);
    }
}

// Opens the editor in a large modal and waits for it to close. The answer is the saved task;
// cancelling and deleting close without one, and a deletion is reported through onDeleted.
QCoro::Task<std::optional<TaskItem>> showTaskEditor(QWidget *context, TasksApi api, qint64 me, QList<PortRef> ports,
                                                    TaskEditorOptions options)
{
    TaskEditorInputs inputs{api, std::move(ports), me, std::move(options.task), options.portId, options.backlog,
                            options.lockPort, std::move(options.onDeleted)};
    auto opening = showAppModal<TaskItem>(
        context, [inputs](QWidget *parent) { return new TaskEditor(inputs, parent); }, ModalSize::lg);
    co_return co_await std::move(opening);
}

} // namespace velmora
