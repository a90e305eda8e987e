/*
 * Draws a port for someone outside its team and runs what they can do there: ask to join, answer
 * an invitation or look at an offer. build lays the stored port and public tasks out in a main and
 * a side column and picks the controls by the viewer's role. A button starts a coroutine through
 * _start, which waits for a dialog or request and then calls the reload handed in by the owner;
 * the view does not edit its own port. That reload may replace the view, so callbacks and
 * coroutines hold it by QPointer. The task card keeps the open row's key and builds its rows anew
 * on a toggle.
 */
#include "features/ports/presentation/port_visitor_view.h"

#include "core/debug_log.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/wrap_row.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/join_dialog.h"
#include "features/ports/presentation/offer_dialog.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// Failures caught by guarded are logged under the page's name, not under the view's own.
constexpr char className[] = "PortScreen";

// The layout is installed on the owner, which then owns it. Spacing is 0 unless given, so gaps in
// these views come from explicit addSpacing calls.
QVBoxLayout *column(QWidget *owner, int spacing = 0, const QMargins &margins = {})
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// The label has no parent yet; the layout it is added to gives it one. The role is a pointer to a
// member of AppColors, so callers name a colour without looking up the theme.
DisplayText *text(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines = 0)
{
    auto *label = new DisplayText(value, style, role);
    label->setMaxLines(maxLines);
    return label;
}

// A 1-high line in the divider colour.
class DividerLine : public QWidget {
public:
    DividerLine() { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint, so after a theme change a repaint is enough.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppThemeContext::colors(this).divider);
    }
};

BadgeTone groupTone(TaskGroup group)
{
    switch (group) {
    case TaskGroup::progress:
        return BadgeTone::info;
    case TaskGroup::review:
        return BadgeTone::warning;
    case TaskGroup::done:
        return BadgeTone::success;
    case TaskGroup::todo:
        break;
    }
    return BadgeTone::neutral;
}

// Takes the task by value, so it lives in this coroutine's frame until it has finished. A standard
// exception ends here as a log entry, since no caller is left waiting to receive it.
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

} // namespace

// --- _PublicTaskRow

_PublicTaskRow::_PublicTaskRow(const AppLocalizations &l10n, const PublicTask &task, bool expanded, Action toggle,
                               QWidget *parent)
    : Pressable(parent), m_key(task.key()), m_expandable(!task.desc().trimmed().isEmpty()),
      m_expanded(m_expandable && expanded)
{
    // A row without a description gets no action. The initializer list has already forced
    // m_expanded to false for it, even when the caller passes expanded as true.
    if (m_expandable)
        setAction(std::move(toggle));
    setAccessibleLabel(task.key() + u' ' + task.title());
    if (m_expandable)
        setSelected(m_expanded);
    auto *layout = column(this, 0, {16, 10, 16, 10});

    auto *first = new QWidget;
    first->setMinimumHeight(28);
    auto *firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(10);
    firstRow->addWidget(new TypeMark(task.type(), 16), 0, Qt::AlignTop);
    const bool done = task.group() == TaskGroup::done;
    auto *title = new DisplayText(task.title(), AppTextStyles::body.withWeight(600),
                                  done ? &AppColors::textMuted : &AppColors::text);
    // A collapsed title is cut at four lines; the expanded row lifts that limit with 0.
    title->setMaxLines(m_expanded ? 0 : 4);
    title->setStrikeOut(done);
    firstRow->addWidget(title, 1, Qt::AlignVCenter);
    if (m_expandable) {
        auto *chevron = new _PortIcon(m_expanded ? AppIcons::chevronUp : AppIcons::chevronDown, 16, 1.7,
                                      &AppColors::textMuted);
        firstRow->addSpacing(-2);
        firstRow->addWidget(chevron, 0, Qt::AlignTop);
    }
    layout->addWidget(first);
    layout->addSpacing(6);

    auto *second = new QWidget;
    auto *secondRow = new QHBoxLayout(second);
    // The indent of 26 is the 16 wide type mark plus the row spacing of 10, so the key starts
    // right under the title. The description below uses the same 26; change them together.
    secondRow->setContentsMargins(26, 0, 0, 0);
    secondRow->setSpacing(0);
    secondRow->addWidget(text(task.key(), AppTextStyles::caption.withWeight(600), &AppColors::textMuted, 1));
    secondRow->addSpacing(8);
    secondRow->addWidget(new PriorityMark(task.priority(), 14));
    secondRow->addSpacing(6);
    secondRow->addWidget(new LevelMark(task.level(), 14));
    secondRow->addStretch(1);
    secondRow->addWidget(new StatusBadge(TaskLabels::groupLabel(l10n, task.group()), groupTone(task.group())));
    layout->addWidget(second);

    if (m_expanded) {
        layout->addSpacing(10);
        // m_desc exists only in an expanded row and stays null otherwise, which _recolor checks.
        // No colour is set here; the row does that when it is shown.
        m_desc = new QLabel(task.desc());
        // QLabel guesses the format by default. With plain text, a description that contains tags
        // is shown as it was typed.
        m_desc->setTextFormat(Qt::PlainText);
        m_desc->setWordWrap(true);
        m_desc->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_desc->setFont(TextStyle{14, 400, 1.5}.font());
        m_desc->setContentsMargins(26, 0, 0, 0);
        layout->addWidget(m_desc);
    }
}

// The description is a bare QLabel, which draws with its palette and knows nothing of the app
// theme, so the colour is written into WindowText by hand.
void _PublicTaskRow::_recolor()
{
    if (!m_desc)
        return;
    QPalette palette = m_desc->palette();
    palette.setColor(QPalette::WindowText, AppThemeContext::colors(this).textBody);
    m_desc->setPalette(palette);
}

void _PublicTaskRow::showEvent(QShowEvent *event)
{
    Pressable::showEvent(event);
    _recolor();
}

void _PublicTaskRow::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    // Hidden rows are skipped because showEvent colours them anyway. Setting the label's palette
    // sends the change event to the label, not to this row, so this does not call itself again.
    if (isVisible() && (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange))
        _recolor();
}

void _PublicTaskRow::paintEvent(QPaintEvent *)
{
    // Without a highlight nothing is painted and the card behind the row shows through.
    if (!pressState().highlighted())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppThemeContext::colors(this).surfaceAlt);
}

// --- _PublicTasksCard

_PublicTasksCard::_PublicTasksCard(QList<PublicTask> tasks, QWidget *parent)
    : _CatalogueView(parent), m_tasks(std::move(tasks))
{
    // build reads m_tasks, so the list has to be in place before this call.
    ensureBuilt();
}

void _PublicTasksCard::toggle(const QString &key)
{
    // One optional key means at most one open row. With row A open, toggle(A) leaves none open,
    // while toggle(B) closes A and opens B in the same step.
    m_expanded = m_expanded == key ? std::nullopt : std::optional<QString>(key);
    // The catalogue view builds again on a language change; a toggle does the same.
    QEvent change(QEvent::LanguageChange);
    changeEvent(&change);
}

void _PublicTasksCard::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    // This forgets the pointers of the earlier build; it deletes no widgets.
    m_rows.clear();
    qint64 done = 0;
    // The comparison adds 1 for a finished task and 0 for others: of five tasks with two done,
    // done is 2 and open is 3.
    for (const PublicTask &task : m_tasks)
        done += task.group() == TaskGroup::done;
    const qint64 open = m_tasks.size() - done;

    auto *body = new QWidget;
    auto *bodyLayout = column(body, 0, {0, 16, 0, 4});
    auto *head = new QWidget;
    auto *headLayout = column(head, 0, {16, 0, 16, 0});
    headLayout->addWidget(text(l10n.navTasks(), AppTextStyles::heading, &AppColors::textStrong));
    headLayout->addWidget(text(l10n.taskBoardSummary(QString::number(done), QString::number(open)), AppTextStyles::caption,
                               &AppColors::textSubtle));
    bodyLayout->addWidget(head);
    bodyLayout->addSpacing(12);
    // The row's action can run when the card is already gone, so it holds the card weakly.
    QPointer<_PublicTasksCard> self(this);
    for (int i = 0; i < m_tasks.size(); ++i) {
        const PublicTask &task = m_tasks[i];
        if (i > 0)
            bodyLayout->addWidget(new DividerLine);
        // The callback needs its own copy of the key: the task reference is valid only within this
        // loop step.
        const QString key = task.key();
        auto *row = new _PublicTaskRow(l10n, task, m_expanded == key, [self, key] {
            // Later: the row that was pressed is gone by then.
            QMetaObject::invokeMethod(
                self, [self, key] { if (self) self->toggle(key); }, Qt::QueuedConnection);
        });
        bodyLayout->addWidget(row);
        m_rows << row;
    }
    m_card = new PortCard(std::nullopt, std::nullopt, body, 0);
    layout->addWidget(m_card);
}

// --- _VisitorView

_VisitorView::_VisitorView(Port port, QList<PublicTask> publicTasks, PortsApi api, Reload reload, QWidget *parent)
    : _CatalogueView(parent), m_port(std::move(port)), m_publicTasks(std::move(publicTasks)), m_api(api),
      m_reload(std::move(reload))
{
    // build uses the port, the tasks and the reload, so this comes after the initializer list has
    // stored them.
    ensureBuilt();
}

// Starts the task and lets go of it. QCoro coroutines run from the moment they are called and go
// on after their Task object is destroyed, so dropping the local variable does not cancel the
// work.
void _VisitorView::_start(QCoro::Task<void> task)
{
    auto running = guarded(std::move(task));
}

void _VisitorView::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    const Port &port = m_port;
    m_facts.clear();
    // Which controls exist depends on the role, so the pointers of an earlier build are cleared
    // first. Otherwise an accessor could return a button that this build did not create.
    m_state = nullptr;
    m_join = m_accept = m_decline = m_offer = nullptr;

    // Main column.
    QList<QWidget *> badges{new StatusBadge(portStatusLabel(l10n, port.status()), portStatusTone(port.status()))};
    if (port.paymentVerified())
        badges << new StatusBadge(l10n.commonPaymentVerified(), BadgeTone::success, AppIcons::checkCircle);
    auto *badgeWrap = new WrapRow(6, 6);
    badgeWrap->setViews(badges);

    auto *about = new QWidget;
    auto *aboutLayout = column(about);
    // A description made only of spaces counts as missing and gets the placeholder in a subtler
    // colour.
    const bool noDesc = port.desc().trimmed().isEmpty();
    aboutLayout->addWidget(text(noDesc ? l10n.commonNoDescriptionYet() : port.desc(), TextStyle{14, 400, 1.5},
                                noDesc ? &AppColors::textSubtle : &AppColors::textBody));
    aboutLayout->addSpacing(10);
    // Recording the pair and adding the row in one place keeps facts() equal to what is on the
    // screen, in the same order.
    const auto fact = [&](const QString &label, const QString &value) {
        m_facts.append({label, value});
        aboutLayout->addWidget(new FactRow(label, value));
    };
    const std::optional<QString> budget = port.budget();
    fact(l10n.portPrice(), budget ? isolatedText(moneyText(budget, port.currency())) : l10n.commonNotSet());
    const std::optional<QDateTime> deadline = port.deadlineDate();
    fact(l10n.commonDueDate2(), deadline ? DateFormatting(this).formatDate(deadline) : QStringLiteral("—"));
    fact(l10n.commonTeam(), l10n.commonPeopleCount(port.team().size()));
    fact(l10n.portTabHiring(), port.isHiring() ? l10n.portHiringOpen() : l10n.portHiringPaused());
    std::vector<QWidget *> main{badgeWrap, new PortCard(l10n.portAbout(), std::nullopt, about, 16)};
    // Has to be null when there are no public tasks, because the end of build tests it before
    // using the card.
    m_tasks = nullptr;
    if (!m_publicTasks.isEmpty()) {
        m_tasks = new _PublicTasksCard(m_publicTasks);
        main.push_back(m_tasks);
    }

    // Side column: the open roles and what the viewer can do.
    auto *roles = new QWidget;
    auto *rolesLayout = column(roles);
    const QStringList openRoles = port.roles();
    if (openRoles.isEmpty()) {
        rolesLayout->addWidget(text(l10n.portAnyRole(), AppTextStyles::small, &AppColors::textMuted));
    } else {
        QList<QWidget *> roleBadges;
        for (const QString &role : openRoles)
            roleBadges << new StatusBadge(role, BadgeTone::accent);
        auto *roleWrap = new WrapRow(6, 6);
        roleWrap->setViews(roleBadges);
        rolesLayout->addWidget(roleWrap);
    }
    rolesLayout->addSpacing(14);
    // A missing role becomes an empty string here and matches none of the names below. The join
    // branch therefore asks port.role() itself, so that an unknown role is not taken for no role.
    const QString role = port.role().value_or(QString());
    std::optional<QString> state;
    if (role == u"request")
        state = l10n.portMyStatusRequest();
    else if (role == u"candidate")
        state = l10n.portMyStatusCandidate();
    else if (role == u"rejected")
        state = l10n.portMyStatusRejected();
    else if (role == u"invited")
        state = l10n.portMyStatusInvited();
    // Only the four roles named above get a badge; for no role or another one the button, if there
    // is one, follows directly.
    if (state) {
        m_state = new StatusBadge(*state, role == u"rejected" ? BadgeTone::danger : BadgeTone::info);
        rolesLayout->addWidget(m_state, 0, Qt::AlignLeading);
        rolesLayout->addSpacing(12);
    }
    QPointer<_VisitorView> self(this);
    // At most one set of controls is built. An invited viewer can accept or decline; a candidate
    // sees the offer only with both a budget and a membership id; a viewer without a role can ask
    // to join while the port is not closed. "request" and "rejected" match no branch and leave
    // just the badge.
    if (role == u"invited") {
        auto *answers = new QWidget;
        auto *answerRow = new QHBoxLayout(answers);
        answerRow->setContentsMargins(0, 0, 0, 0);
        answerRow->setSpacing(10);
        m_accept = new AppButton(l10n.commonAccept(), [self] { if (self) self->_start(self->_answer(true)); });
        m_decline = new AppButton(l10n.commonDecline(), [self] { if (self) self->_start(self->_answer(false)); },
                                  AppButtonVariant::secondary);
        m_accept->setExpand(true);
        m_decline->setExpand(true);
        answerRow->addWidget(m_accept, 1);
        answerRow->addWidget(m_decline, 1);
        rolesLayout->addWidget(answers);
    } else if (role == u"candidate" && port.budget() && port.membership()) {
        m_offer = new AppButton(l10n.portViewOffer(), [self] { if (self) self->_start(self->_viewOffer()); });
        m_offer->setLeadingIcon(AppIcons::contract);
        m_offer->setExpand(true);
        rolesLayout->addWidget(m_offer);
    } else if (!port.role() && !port.isClosed()) {
        // While hiring is paused the button is still shown, but with another label and no action.
        if (port.isHiring())
            m_join = new AppButton(l10n.commonRequestToJoin(), [self] { if (self) self->_start(self->_join()); });
        else
            m_join = new AppButton(l10n.portHiringPausedButton());
        m_join->setLeadingIcon(AppIcons::userPlus);
        m_join->setExpand(true);
        rolesLayout->addWidget(m_join);
    }

    auto *side = new PortCard(l10n.portOpenRoles(), std::nullopt, roles, 16);
    // The columns get their own copy of the callable, so their callback does not reach into this
    // view.
    const Reload reload = m_reload;
    m_columns = new PortColumns(main, {side}, [reload] { return reload(); });
    layout->addWidget(m_columns);
    // Asked again now that the card has been placed in the columns; its constructor asked while it
    // had no parent.
    if (m_tasks)
        m_tasks->ensureBuilt();
}

QCoro::Task<void> _VisitorView::_join()
{
    QPointer<_VisitorView> self(this);
    auto asking = showJoinPortModal(this, m_api, m_port);
    const std::optional<bool> sent = co_await std::move(asking);
    // Comparing the optional with true covers both other outcomes: a dialog left without an answer
    // and one that answered false. Neither shows the toast or reloads.
    if (!self || sent != true)
        co_return;
    showToast(this, L10nContext::l10n(this).portRequestSent(), ToastTone::success);
    auto reloading = m_reload();
    co_await std::move(reloading);
}

QCoro::Task<void> _VisitorView::_answer(bool accept)
{
    // The answer is sent for the membership id; without one there is nothing to send.
    const std::optional<qint64> membership = m_port.membership();
    if (!membership)
        co_return;
    QPointer<_VisitorView> self(this);
    // The request gets its own copy of the client, so it can finish even if the view is destroyed
    // while it runs.
    PortsApi api = m_api;
    const qint64 id = *membership;
    // The text is looked up before the wait, while this view surely exists. Declining passes no
    // text, so no success message is given for it.
    const std::optional<QString> success =
        accept ? std::optional<QString>(L10nContext::l10n(this).portInvitationAccepted()) : std::nullopt;
    auto running = runAction(this, [api, id, accept]() mutable { return api.answerInvitation(id, accept); }, success);
    const bool done = co_await std::move(running);
    // After a failed answer the port is not reloaded and both buttons stay usable for another try.
    if (!self || !done)
        co_return;
    // The reload belongs to the screen, which may rebuild this view meanwhile.
    auto reloading = m_reload();
    co_await std::move(reloading);
}

QCoro::Task<void> _VisitorView::_viewOffer()
{
    const std::optional<qint64> membership = m_port.membership();
    if (!membership)
        co_return;
    QPointer<_VisitorView> self(this);
    // Copied into the coroutine frame so the callable stays alive even if running it replaces this
    // view.
    Reload reload = m_reload;
    auto showing = showOfferModal(this, m_api, m_port.isClosed(), *membership);
    // The dialog's result is not looked at: the port is reloaded however the dialog was closed, as
    // long as the view still exists.
    co_await std::move(showing);
    if (!self)
        co_return;
    auto reloading = reload();
    co_await std::move(reloading);
}

} // namespace velmora
