/*
 * Lets a task be typed and created in one line, with small controls at the field's end for port
 * and assignees. _refresh is the one place that brings the controls in line with the state:
 * typing, focus, screen size, press state, polishing and new inputs all lead to it, and it calls
 * _picks for the two pick controls. The shared state is m_inputs, m_chosenIds and m_busy. The
 * pickers and _submit are coroutines that can outlive the widget, so each checks a QPointer to it
 * after waiting before touching a member.
 */
#include "features/tasks/presentation/task_quick_add.h"

#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

constexpr double pickHeight = 34;
constexpr double pickMinWidth = 34;
constexpr double pickAreaWidth = 38;
constexpr double pickAreaHeight = 44;
// A picture 24 wide with 5 on either side comes to exactly the least width of 34; a wider one
// widens the box.
constexpr double pickPadding = 5;
constexpr double pickRadius = 10;
constexpr double portLogoSize = 24;
constexpr double avatarSize = 22;
constexpr double userIconSize = 18;
constexpr double userIconStroke = 1.8;
constexpr double createSize = 44;
constexpr double createIcon = 19;
constexpr double spinnerSize = 18;
constexpr double dividerHeight = 20;
constexpr double endGap = 2;

// The thin line between the picks and the create control.
class EndDivider : public QWidget {
public:
    explicit EndDivider(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(9, int(dividerHeight)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // In the 9 wide widget the line starts at 4.5 - 0.5 = 4, so it fills one whole pixel
        // column instead of blurring over two.
        painter.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), AppThemeContext::colors(this).divider);
    }
};

// The created task goes to `into`; a coroutine of its own, so nothing it needs lives in a lambda.
QCoro::Task<void> createInto(TasksApi api, TaskDraft draft, std::shared_ptr<std::optional<TaskItem>> into)
{
    // The parameters are taken by value and so live in the coroutine's own frame while it waits.
    // If create throws, into stays empty, which is how _submit tells a failure from a success.
    auto creating = api.create(std::move(draft));
    *into = co_await std::move(creating);
}

QWidget *userIcon(QWidget *parent)
{
    return new AppIcon(AppIcons::user, userIconSize, userIconStroke, std::nullopt, parent);
}

} // namespace

// --- _QuickPick -----------------------------------------------------------------------

_QuickPick::_QuickPick(QWidget *leading, Action action, bool active, const QString &tooltip, QWidget *parent)
    : Pressable(parent), m_active(active)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(tooltip);
    setLeading(leading);
    setAction(std::move(action));
}

void _QuickPick::setLeading(QWidget *leading)
{
    // Without this check, passing the current picture again would delete the very widget that is
    // to be shown.
    if (m_leading == leading)
        return;
    // The control owns its picture: the old one is deleted at once, so no caller may keep a
    // pointer to it across this call.
    delete m_leading;
    m_leading = leading;
    if (m_leading) {
        m_leading->setParent(this);
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents); // a picture; the press is the control's
        m_leading->show();
    }
    // The size hint depends on the picture, so the layout has to ask again. place is still called
    // directly, because a resize event comes only if the size really changes.
    updateGeometry();
    place();
    update();
}

void _QuickPick::setActive(bool active)
{
    m_active = active;
    update();
}

void _QuickPick::setText(const QString &tooltip)
{
    // The control shows just a picture, so the same text also serves as its name for assistive
    // technology.
    setTooltip(tooltip);
    setAccessibleLabel(tooltip);
}

QSize _QuickPick::sizeHint() const
{
    // An 18 wide icon needs 28, is raised to 34 for the box and then to 38 for the hit area; a 50
    // wide stack gives 60 for both.
    const double content = m_leading ? m_leading->sizeHint().width() + pickPadding * 2 : pickMinWidth;
    const double box = std::max(pickMinWidth, content);
    return {int(std::ceil(std::max(pickAreaWidth, box))), int(pickAreaHeight)};
}

QRectF _QuickPick::box() const
{
    const double content = m_leading ? m_leading->sizeHint().width() + pickPadding * 2 : pickMinWidth;
    // Limited to the real width, so the box never reaches outside a control that was given less
    // than its hint. At 38 by 44 a box of 34 by 34 starts at (2, 5).
    const double w = std::min<double>(width(), std::max(pickMinWidth, content));
    return {(width() - w) / 2, (height() - pickHeight) / 2, w, pickHeight};
}

bool _QuickPick::filled() const
{
    return m_active || pressState().highlighted();
}

void _QuickPick::place()
{
    if (!m_leading)
        return;
    const QSize s = m_leading->sizeHint();
    const QRectF b = box();
    // Rounds outwards to whole pixels, so a picture centred on a half pixel is not cut off.
    m_leading->setGeometry(QRectF(b.center().x() - s.width() / 2.0, b.center().y() - s.height() / 2.0, s.width(),
                                  s.height())
                               .toAlignedRect());
}

void _QuickPick::resizeEvent(QResizeEvent *)
{
    place();
}

void _QuickPick::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = AppThemeContext::colors(this);
    // Without an action the control looks disabled. The opacity covers only what this painter
    // draws; the picture is a child widget and paints itself.
    if (!hasAction())
        painter.setOpacity(0.5);
    // The active tint wins over the hover tint. The focus ring comes after the fill so that it
    // lies on top.
    if (filled())
        paint::box(painter, box(), pickRadius, m_active ? c.accentSoft : c.surfaceAlt);
    if (pressState().focused)
        paint::box(painter, box(), pickRadius, Qt::transparent, c.accent, 2);
}

// --- TaskQuickAdd ---------------------------------------------------------------------

TaskQuickAdd::TaskQuickAdd(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    // The end controls are put together before the field, because the field takes m_end as its
    // suffix in its options.
    m_end = new QWidget;
    auto *end = new QHBoxLayout(m_end);
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(int(endGap));
    m_port = _pick(nullptr, [this] { _pickPort(); }, false, {});
    m_assignees = _pick(nullptr, [this] { _pickAssignees(); }, false, {});
    // Set after construction, since the icon needs the finished control as its parent.
    m_assignees->setLeading(userIcon(m_assignees));
    m_divider = new EndDivider;
    m_spinner = new LoadingSpinner(spinnerSize);
    m_create = new AppIconButton(AppIcons::arrowRight, {}, [this] { _submit(); });
    m_create->setBoxSize(createSize);
    m_create->setIconSize(createIcon);
    connect(m_create, &Pressable::stateChanged, this, [this] { _refresh(); });
    end->addWidget(m_port);
    end->addWidget(m_assignees);
    end->addWidget(m_divider, 0, Qt::AlignVCenter);
    end->addWidget(m_spinner, 0, Qt::AlignVCenter);
    end->addWidget(m_create);
    // The spinner gets the same 44 square as the create button, so swapping one for the other does
    // not shift the controls beside it.
    m_spinner->setFixedSize(int(createSize), int(createSize));

    AppTextFieldOptions options;
    options.icon = AppIcons::plus;
    options.suffix = m_end;
    options.inputAction = TextInputAction::done;
    options.capitalization = TextCapitalization::none;
    options.autocorrect = true;
    m_field = new AppTextField(options);
    connect(m_field, &AppTextField::submitted, this, [this] { _submit(); });
    connect(m_field, &AppTextField::changed, this, [this] { _refresh(); });
    // Focus is part of what picksShown asks, so the line edit's focus events have to be watched.
    m_field->lineEdit()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);

    m_screen = new ScreenSizeWatcher(this);
    connect(m_screen, &ScreenSizeWatcher::changed, this, [this] { _refresh(); });
    // Without a catalogue yet, both calls return at once, and the Polish event repeats them.
    retext();
    _refresh();
}

TaskQuickAdd::~TaskQuickAdd() = default;

void TaskQuickAdd::setInputs(Inputs inputs)
{
    // Must come first: _chosen reads the team of the port in m_inputs. With 3 and 7 chosen and
    // only 7 in the new team, 7 is left; without a known port nobody is. The typed title and a
    // running creation are not touched.
    m_inputs = std::move(inputs);
    // Only the chosen people of the new port's team stay chosen.
    QList<qint64> kept;
    for (const Person &person : _chosen())
        kept.append(person.id);
    m_chosenIds = kept;
    _refresh();
}

_QuickPick *TaskQuickAdd::portPick() const
{
    // Asks whether the control is hidden within m_end, so the answer also holds while the window
    // itself is not on screen.
    return m_port->isVisibleTo(m_end) ? m_port : nullptr;
}

// Empty when no port is set and also when its id is not in the list. _submit uses the id itself
// and does not need the entry found here.
std::optional<PortRef> TaskQuickAdd::_port() const
{
    if (!m_inputs.portId)
        return std::nullopt;
    for (const PortRef &port : m_inputs.ports)
        if (port.id == *m_inputs.portId)
            return port;
    return std::nullopt;
}

QList<Person> TaskQuickAdd::_people() const
{
    QList<Person> people;
    if (const auto port = _port())
        for (const TeamMember &member : port->team)
            people.append(member.user);
    return people;
}

// Walks the team and not the ids, so the result is in team order and ids outside the team drop
// out.
QList<Person> TaskQuickAdd::_chosen() const
{
    QList<Person> chosen;
    for (const Person &person : _people())
        if (m_chosenIds.contains(person.id))
            chosen.append(person);
    return chosen;
}

// On a compact screen an empty field without focus hides the picks, leaving the room to the hint;
// any one of the three conditions brings them back.
bool TaskQuickAdd::picksShown() const
{
    return !m_field->text().trimmed().isEmpty() || ScreenSizeContext::screenSize(this) != ScreenSize::compact
        || m_field->inputHasFocus();
}

_QuickPick *TaskQuickAdd::_pick(QWidget *leading, Pressable::Action action, bool active, const QString &tooltip)
{
    return new _QuickPick(leading, std::move(action), active, tooltip);
}

void TaskQuickAdd::_picks(const std::optional<PortRef> &port)
{
    const AppLocalizations *catalogue = this->catalogue();
    if (!catalogue)
        return;
    const AppLocalizations &l10n = *catalogue;
    // A choice of port needs someone to receive it, more than one port and a known current one.
    const bool offerPort = m_inputs.onPortPicked && m_inputs.ports.size() > 1 && port;
    m_port->setVisible(offerPort);
    if (offerPort) {
        auto *logo = qobject_cast<PortLogo *>(m_port->leading());
        // This runs on every keystroke, so the logo is replaced only when the id or name differs
        // from the ones remembered in the control's properties.
        if (!logo || m_port->property("portId").toLongLong() != port->id || m_port->property("portName") != port->name) {
            m_port->setLeading(new PortLogo(port->name, port->id, portLogoSize, m_port));
            m_port->setProperty("portId", port->id);
            m_port->setProperty("portName", port->name);
        }
        m_port->setText(l10n.commonPort() + QStringLiteral(": ") + port->name);
    }

    const QList<Person> chosen = _chosen();
    QStringList names;
    for (const Person &person : chosen)
        names.append(person.displayName());
    m_assignees->setText(l10n.taskFieldAssignees() + QStringLiteral(": ")
                         + (names.isEmpty() ? l10n.taskUnassigned() : names.join(QStringLiteral(", "))));
    auto *stack = qobject_cast<AssigneeStack *>(m_assignees->leading());
    if (chosen.isEmpty()) {
        // The icon is put back only in place of a stack or of nothing; an icon already there is
        // kept.
        if (stack || !m_assignees->leading())
            m_assignees->setLeading(userIcon(m_assignees));
    } else if (stack) {
        if (stack->people() != chosen)
            stack->setPeople(chosen);
        // The stack is updated in place without setLeading, so the control has to announce its
        // possibly changed width itself.
        m_assignees->updateGeometry();
    } else {
        m_assignees->setLeading(new AssigneeStack(chosen, avatarSize, 3, m_assignees));
    }
    m_assignees->setActive(!chosen.isEmpty());
    // An empty team takes the action away, which also makes the control paint at half opacity.
    m_assignees->setAction(_people().isEmpty() ? Pressable::Action() : [this] { _pickAssignees(); });
}

void TaskQuickAdd::_refresh()
{
    if (!catalogue())
        return; // not under the root view yet: polishing refreshes
    const bool shown = picksShown();
    if (shown)
        _picks(_port());
    else
        m_port->setVisible(false);
    m_assignees->setVisible(shown);
    m_divider->setVisible(shown);
    m_spinner->setVisible(m_busy);
    m_create->setVisible(!m_busy);
    const AppColors &c = AppThemeContext::colors(this);
    const bool lit = !m_field->text().trimmed().isEmpty() || m_create->pressState().highlighted();
    m_create->setIconColor(lit ? c.accent : c.textMuted);
    // From the inside out: what is shown in the suffix has changed, so its size and then the
    // field's are worked out again.
    m_end->updateGeometry();
    m_field->updateGeometry();
}

// Turns the exception into null, which retext, _picks and _refresh take as nothing to do yet. The
// coroutines ask L10nContext directly, inside their own try blocks.
const AppLocalizations *TaskQuickAdd::catalogue() const
{
    // Until it is placed under the root view there is none; polishing brings it.
    try {
        return &L10nContext::l10n(this);
    } catch (const std::logic_error &) {
        return nullptr;
    }
}

void TaskQuickAdd::retext()
{
    const AppLocalizations *l10n = catalogue();
    if (!l10n)
        return;
    m_field->setHint(l10n->taskQuickAddHint());
    m_create->setTooltipText(l10n->taskCreate());
}

bool TaskQuickAdd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field->lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QMetaObject::invokeMethod(this, [this] { _refresh(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

bool TaskQuickAdd::event(QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
        // retext covers the hint and the create tooltip only; the texts of the picks are set in
        // _picks, so _refresh has to follow.
        retext();
        _refresh();
    } else if (event->type() == QEvent::StyleChange) {
        // The arrow's colour was handed over as a value, so a new style needs it set again.
        _refresh();
    }
    return QWidget::event(event);
}

QCoro::Task<void> TaskQuickAdd::_pickPort()
{
    QPointer<TaskQuickAdd> self(this);
    try {
        const QList<PickOption<qint64>> options = portOptions(m_inputs.ports);
        auto picking = pickOne<qint64>(this, options, L10nContext::l10n(this).commonPort(), m_inputs.portId);
        const std::optional<qint64> picked = co_await std::move(picking);
        // self is tested first, since m_inputs is gone with the widget. The picked port is only
        // reported: portId changes when the caller passes new inputs to setInputs.
        if (!self || !picked || !m_inputs.onPortPicked)
            co_return;
        m_inputs.onPortPicked(*picked);
    } catch (const std::exception &error) {
        logFailure("TaskQuickAdd", error);
    }
}

QCoro::Task<void> TaskQuickAdd::_pickAssignees()
{
    const auto port = _port();
    if (!port)
        co_return;
    QPointer<TaskQuickAdd> self(this);
    try {
        const QList<PickOption<qint64>> options = teamOptions(*port);
        auto picking = pickMany<qint64>(this, options, m_chosenIds, L10nContext::l10n(this).taskFieldAssignees());
        const std::optional<QList<qint64>> answer = co_await std::move(picking);
        // No answer leaves the choice as it was, while an empty list is an answer and clears it.
        if (!self || !answer)
            co_return;
        m_chosenIds = *answer;
        _refresh();
    } catch (const std::exception &error) {
        logFailure("TaskQuickAdd", error);
    }
}

QCoro::Task<void> TaskQuickAdd::_submit()
{
    const QString title = m_field->text().trimmed();
    // Enter and the arrow both end up here, so m_busy, set before the first wait, keeps a second
    // press from creating the task twice.
    if (title.isEmpty() || !m_inputs.portId || m_busy)
        co_return;
    QPointer<TaskQuickAdd> self(this);
    try {
        m_busy = true;
        _refresh();
        TaskDraft draft;
        draft.port = *m_inputs.portId;
        draft.title = title;
        draft.type = TaskType::task;
        draft.priority = TaskPriority::medium;
        draft.level = TaskLevel::normal;
        draft.assigneeIds = m_chosenIds;
        draft.backlog = m_inputs.backlog;
        auto created = std::make_shared<std::optional<TaskItem>>();
        // The lambda holds copies of the API, the draft and the shared slot, so the running action
        // does not depend on this widget still existing.
        auto running = runAction(this, [api = m_inputs.api, draft, created] { return createInto(api, draft, created); });
        co_await std::move(running);
        if (!self)
            co_return;
        m_busy = false;
        // The title is cleared only on success; after a failure it stays for another try. The
        // chosen people are kept in both cases, ready for the next task.
        if (*created)
            m_field->setText({});
        _refresh();
        m_field->input()->setFocus(Qt::OtherFocusReason);
        if (*created) {
            if (m_inputs.onCreated)
                m_inputs.onCreated(**created);
            // The callback may have destroyed the quick add, so self is checked again before the
            // toast uses it.
            if (self)
                showToast(this, L10nContext::l10n(this).taskAdded(isolated((*created)->key)), ToastTone::success);
        }
    } catch (const std::exception &error) {
        logFailure("TaskQuickAdd", error);
        // Ends the busy state after an exception too; otherwise the spinner would stay and every
        // later submit would return early.
        if (self) {
            m_busy = false;
            _refresh();
        }
    }
}

} // namespace velmora
