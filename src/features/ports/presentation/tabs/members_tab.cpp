/*
 * Builds the members page of a port and the dialog that invites a user to it. The tab stays empty
 * until first shown, then listens for changes of its port, draws a spinner and loads the accepted
 * and invited memberships. Each team row joins two sources: the port's team gives name, role and
 * title, the loaded membership gives the agreed amount and the record that the controls act on.
 * _rebuild redraws the whole content from the current fields instead of patching rows. Coroutines
 * hold the widget in a QPointer and check it after waiting, since it may be deleted meanwhile.
 */
#include "features/ports/presentation/tabs/members_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/network/api_exception.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/status_badge.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "MembersTab";
// Adds up to 48, the left margin that moves a member's switch and remove button in from the edge
// of the person's line above.
constexpr int avatarIndent = 36 + 12;

// Ends a task that nobody awaits: a std::exception thrown in it is logged here, as no caller is
// left to catch it.
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

QHBoxLayout *row(QWidget *owner, int spacing = 0)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Only the plain member role is neutral; every other role string gets the info tone.
BadgeTone roleTone(const QString &role)
{
    return role == u"member" ? BadgeTone::neutral : BadgeTone::info;
}

// A list answer, or the error it failed with.
struct Listed {
    QList<PortMember> members;
    std::exception_ptr error;
};

// Turns a thrown error into a value, so two requests can run side by side and both be awaited
// before either outcome is judged. On an error the list stays empty.
QCoro::Task<Listed> listed(QCoro::Task<QList<PortMember>> task)
{
    Listed out;
    try {
        out.members = co_await std::move(task);
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// Takes the place of the invitations request for a user who is not the owner: an empty list and no
// error, so _load handles both cases alike.
QCoro::Task<Listed> noneListed()
{
    co_return Listed{};
}

// A finished task for the refresh callback, which must return one even when the tab is already
// gone.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

// --- _InviteModal

QString _InviteModal::cleanName(const QString &typed)
{
    // Blanks go first, so that the "@" is at the start when it is looked for: " @user " gives
    // "user", while "@@user" loses only one sign and gives "@user".
    QString name = typed.trimmed();
    if (name.startsWith(u'@'))
        name.remove(0, 1);
    return name;
}

_InviteModal::_InviteModal(PortsApi api, qint64 portId, QWidget *parent) : QWidget(parent), m_api(api), m_portId(portId)
{
    const AppLocalizations &l10n = L10nContext::l10n(parent ? parent : this);
    AppTextFieldOptions nameOptions;
    nameOptions.hint = l10n.portUsernameHint();
    nameOptions.autofocus = true;
    nameOptions.autocorrect = false;
    nameOptions.inputAction = TextInputAction::next;
    m_username = new AppTextField(nameOptions);
    AppTextFieldOptions titleOptions;
    titleOptions.hint = l10n.commonEGFrontendEngineer();
    titleOptions.inputAction = TextInputAction::done;
    m_title = new AppTextField(titleOptions);
    connect(m_username, &AppTextField::changed, this, [this] { _updateSend(); });
    // The submit key calls _submit without going through the send button, so _submit has to check
    // m_busy and the empty name itself.
    connect(m_title, &AppTextField::submitted, this, [this] { auto running = _submit(); });

    auto *body = new QWidget;
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    m_usernameRow = new AppFormField(l10n.commonUsername(), m_username);
    m_titleRow = new AppFormField(l10n.portMemberTitle(), m_title);
    form->addWidget(m_usernameRow);
    form->addWidget(m_titleRow);

    auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    m_send = new AppButton(l10n.portInviteSend());
    m_actions = new ModalActions({cancel, m_send});
    // Called once by hand, as changed has not fired yet: the name field starts empty, so the
    // button starts without an action.
    _updateSend();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppModal({l10n.commonInviteMember(), l10n.portInviteHint(), body, m_actions, false}, this));
}

void _InviteModal::_updateSend()
{
    // Enabled while something is typed; "@" alone still has nothing to send.
    if (m_username->text().trimmed().isEmpty())
        m_send->setAction({});
    else
        m_send->setAction([this] { auto running = _submit(); });
}

void _InviteModal::_setBusy(bool busy)
{
    m_busy = busy;
    m_actions->setBusy(busy);
}

// The keys must equal the field names in the answer, since m_errors is taken from firstFieldErrors
// unchanged. _submit also calls this with an emptied map before a new attempt.
void _InviteModal::_showErrors()
{
    showFieldError(m_usernameRow, m_username, m_errors, QStringLiteral("username"));
    showFieldError(m_titleRow, m_title, m_errors, QStringLiteral("title"));
}

// Static, with all it needs passed in, so the request can finish after the dialog is gone; self
// serves only to show the field errors. The error is thrown again after that, as swallowing it
// would make a refused invitation look like a finished one to runAction.
QCoro::Task<void> _InviteModal::send(QPointer<_InviteModal> self, PortsApi api, qint64 portId, QString title,
                                     QString name)
{
    try {
        auto inviting = api.invite(portId, title, name);
        co_await std::move(inviting);
    } catch (const ApiException &error) {
        if (self) {
            self->m_errors = error.firstFieldErrors();
            self->_showErrors();
        }
        throw;
    }
}

QCoro::Task<void> _InviteModal::_submit()
{
    const QString name = cleanName(m_username->text());
    // The name is empty here when only "@" was typed, which the send button lets through; a second
    // submit during a request stops here too.
    if (m_busy || name.isEmpty())
        co_return;
    QPointer<_InviteModal> self(this);
    _setBusy(true);
    m_errors.clear();
    _showErrors();
    try {
        const QString title = m_title->text().trimmed();
        auto sending = runAction(this, [self, api = m_api, portId = m_portId, title, name] {
            return send(self, api, portId, title, name);
        });
        const bool done = co_await std::move(sending);
        if (!self)
            co_return;
        // Not done leaves the dialog open with what was typed, unlocked for another try; done
        // closes it and hands the cleaned name to _invite.
        _setBusy(false);
        if (done)
            closeModal(this, name);
    } catch (const std::exception &error) {
        // The callers drop the task of _submit, so an exception leaving it would reach nobody: it
        // is logged here and the dialog is unlocked.
        logFailure("_InviteModal", error);
        if (self)
            _setBusy(false);
    }
}

// --- MembersTab

MembersTab::MembersTab(Port port, PortsApi api, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_api(api), m_onChanged(std::move(onChanged))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

MembersTab::~MembersTab() = default;

// Runs a task without waiting for it: a QCoro task starts when it is created, and dropping its
// handle at the end of this method does not stop it.
void MembersTab::_start(QCoro::Task<void> task)
{
    auto running = guarded(std::move(task));
}

void MembersTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window, and do not start
    // the page. m_started keeps a later show of the tab from subscribing and loading a second
    // time.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    QPointer<MembersTab> self(this);
    // The port id is asked for through a function, so it is read from the current m_port even
    // after followPort has replaced it.
    m_changes = AppServicesScope::of(this).listenPortChangesOf(
        [self]() -> PortId { return self ? PortId(self->m_port.id()) : PortId(); },
        [self](PortId) {
            if (self)
                self->_start(self->_load());
        });
    // Draws the spinner first, as m_loading is still true; the load puts the rows in its place.
    _rebuild();
    _start(_load());
}

void MembersTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts are resolved while the rows are built, so a new language needs a full rebuild.
    if (event->type() == QEvent::LanguageChange && m_started)
        _rebuild();
}

// Starts no load. A user who is new in the team has no entry in m_byUser yet, so the row shows a
// role badge without switch or remove button until a load brings the membership.
void MembersTab::followPort(const Port &port)
{
    m_port = port;
    _rebuild();
}

// Decides about the admin switches, the remove buttons and the invite button: a closed port offers
// none of them, even to its owner.
bool MembersTab::_canEdit() const
{
    return m_port.isOwner() && !m_port.isClosed();
}

// Returns a copy of the record. The stored index fits only the m_accepted it was built from, so
// list and map must be replaced together, as _load does.
std::optional<PortMember> MembersTab::_memberOf(const PortUser &user) const
{
    const auto it = m_byUser.constFind(user.id());
    if (it == m_byUser.constEnd())
        return std::nullopt;
    return m_accepted[*it];
}

// A member with an agreed amount is locked once the port has a paid amount or a verified payment;
// one without an amount is not, whatever was paid. Locking takes away the remove button only, the
// admin switch stays.
bool MembersTab::_locked(const std::optional<PortMember> &member) const
{
    if (!member || !member->amount())
        return false;
    return hasAmount(m_port.paidAmount()) || m_port.paymentVerified();
}

QCoro::Task<void> MembersTab::_load()
{
    QPointer<MembersTab> self(this);
    // Numbers the loads: if load 1 still waits when load 2 starts, m_loadSeq is 2, and the answers
    // of load 1 are dropped below even if they arrive last.
    const qint64 seq = ++m_loadSeq;
    PortsApi api = m_api;
    const qint64 portId = m_port.id();
    // Both at once; only the owner asks for the invitations, also of a closed port.
    auto accepted = listed(api.members(portId, QStringLiteral("accepted")));
    auto invited = m_port.isOwner() ? listed(api.members(portId, QStringLiteral("invited"))) : noneListed();
    // Both requests are already under way, so waiting for them in turn takes no longer than the
    // slower one. Their failures arrive as values from listed, so the second is awaited even when
    // the first failed.
    Listed a = co_await std::move(accepted);
    Listed i = co_await std::move(invited);
    if (!self)
        co_return;
    ++m_loadsFinished;
    // The newest load wins, so an older one cannot bring back a member removed meanwhile.
    if (seq != m_loadSeq)
        co_return;
    // One failed answer is enough to keep both old lists, so accepted and invited come from the
    // same load. If both failed, the error of the accepted list is the one kept.
    if (a.error || i.error) {
        m_error = a.error ? a.error : i.error;
    } else {
        m_accepted = std::move(a.members);
        m_invited = std::move(i.members);
        // The first accepted membership of a user counts: filled from the end.
        m_byUser.clear();
        // insert replaces what a key had: for a user with memberships at 1 and 4, index 4 goes in
        // first and 1 then overwrites it.
        for (qsizetype k = m_accepted.size() - 1; k >= 0; --k)
            m_byUser.insert(m_accepted[k].user().id(), k);
        m_error = nullptr;
    }
    // Nothing sets this back to true, so later loads run behind the rows already shown.
    m_loading = false;
    _rebuild();
}

QCoro::Task<void> MembersTab::_refresh()
{
    QPointer<MembersTab> self(this);
    // A copy, because the callback may lead to the deletion of this tab, and with it of
    // m_onChanged, while it is still running.
    std::function<void()> changed = m_onChanged;
    auto loading = _load();
    co_await std::move(loading);
    // Reached after a failed load too, since _load keeps the failure in m_error instead of
    // throwing it.
    if (self && changed)
        changed();
}

QCoro::Task<void> MembersTab::_setAdmin(PortMember member, bool value)
{
    if (m_busy)
        co_return;
    QPointer<MembersTab> self(this);
    m_busy = true;
    // One role change at a time for the whole tab: this rebuild gives the switches an empty
    // handler until the request is over.
    _rebuild();
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    PortsApi api = m_api;
    const qint64 id = member.id();
    auto running = runAction(this, [api, id, value]() mutable { return api.setAdmin(id, value); },
                             value ? l10n.portAdminOn(name) : l10n.portAdminOff(name));
    bool done = false;
    try {
        done = co_await std::move(running);
    } catch (...) {
        // Frees the switches before the error goes on to guarded; with m_busy left set, every
        // later role change would return at once.
        if (self) {
            m_busy = false;
            _rebuild();
        }
        throw;
    }
    if (!self)
        co_return;
    m_busy = false;
    _rebuild();
    // The switch moves once the port comes back with the new role.
    if (done) {
        auto refreshing = _refresh();
        co_await std::move(refreshing);
    }
}

QCoro::Task<void> MembersTab::_remove(PortMember member)
{
    QPointer<MembersTab> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    // The text is made before the first wait, so nothing after it needs l10n, which was looked up
    // through this widget.
    const QString removed = l10n.portRemoved(name);
    auto asking = showConfirm(this, l10n.portRemoveTitle(name), l10n.portRemoveMessage(), l10n.portRemove(), l10n.cancel(),
                              {.danger = true});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    PortsApi api = m_api;
    const qint64 id = member.id();
    auto running = runAction(this, [api, id]() mutable { return api.removeMember(id); }, removed);
    const bool done = co_await std::move(running);
    if (!self || !done)
        co_return;
    // _load alone would not do: the team rows come from m_port, which this tab does not fetch
    // itself, so onChanged has to tell the tab's maker.
    auto refreshing = _refresh();
    co_await std::move(refreshing);
}

QCoro::Task<void> MembersTab::_cancelInvite(PortMember member)
{
    QPointer<MembersTab> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    const QString cancelled = l10n.portInviteCancelled();
    auto asking = showConfirm(this, l10n.portInviteCancelTitle(name), l10n.portInviteCancelMessage(),
                              l10n.portInviteCancel(), l10n.portKeep(), {.danger = true});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    PortsApi api = m_api;
    const qint64 id = member.id();
    // An invitation is a PortMember record as well, so removeMember withdraws it by its id.
    auto running = runAction(this, [api, id]() mutable { return api.removeMember(id); }, cancelled);
    const bool done = co_await std::move(running);
    if (!self || !done)
        co_return;
    // An invitation is no part of the team: the port itself stays as it is.
    auto loading = _load();
    co_await std::move(loading);
}

QCoro::Task<void> MembersTab::_invite()
{
    QPointer<MembersTab> self(this);
    PortsApi api = m_api;
    const qint64 portId = m_port.id();
    auto asking = showAppModal<QString>(this, [api, portId](QWidget *parent) { return new _InviteModal(api, portId, parent); });
    // _InviteModal passes a name only after a sent invitation; without one neither toast nor load
    // follows.
    const std::optional<QString> invited = co_await std::move(asking);
    if (!self || !invited)
        co_return;
    showToast(this, L10nContext::l10n(this).portInviteSent(isolated(*invited)), ToastTone::success);
    auto loading = _load();
    co_await std::move(loading);
}

// Appends exactly one entry to m_teamRows, m_switches and m_removeButtons on either path, nulls
// included, so the same index in all three means the same team row.
QWidget *MembersTab::_memberRow(const AppLocalizations &l10n, const PortTeamEntry &entry, qint64 me)
{
    const PortUser user = entry.user();
    const std::optional<PortMember> member = _memberOf(user);
    const bool owner = entry.role() == u"owner";
    const bool locked = _locked(member);
    QStringList parts;
    // The facts under the name, in order: for a member titled "Designer" with an agreed amount in
    // a paid port they are the title, the amount and the lock note. Without title and amount only
    // the word for a member is left.
    parts << (owner ? l10n.commonOwner() : !entry.title().isEmpty() ? entry.title() : l10n.commonMember());
    if (member && member->amount())
        parts << l10n.portAgreed(isolatedText(moneyText(member->amount(), member->currency())));
    if (locked)
        parts << l10n.portLockedUntilClose();
    // setAdmin and removeMember take the membership's id, so a team entry without a loaded record
    // cannot be managed and is drawn like a read-only row.
    const bool manageable = _canEdit() && !owner && member;
    // A manageable member's role shows in the switch, so the badge is left out there.
    QWidget *badge = manageable ? nullptr : new StatusBadge(portRoleLabel(l10n, entry.role()), roleTone(entry.role()));
    const std::optional<QString> tag = user.id() == me ? std::optional<QString>(l10n.commonYou()) : std::nullopt;
    auto *person = new PortPerson(user.name(), user.photo(), parts.join(QStringLiteral(" · ")), user.verified(), badge, tag);
    m_teamRows << person;
    if (!manageable) {
        m_switches << nullptr;
        m_removeButtons << nullptr;
        return person;
    }

    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(person);
    auto *controls = new QWidget;
    auto *line = row(controls, 8);
    line->setContentsMargins(avatarIndent, 0, 0, 0);
    QPointer<MembersTab> self(this);
    const PortMember record = *member;
    AppSwitch::OnChanged onChanged;
    if (!m_busy)
        onChanged = [self, record](bool value) {
            if (self)
                self->_start(self->_setAdmin(record, value));
        };
    auto *adminSwitch = new AppSwitch(entry.role() == u"admin", onChanged, l10n.portRoleAdmin());
    line->addWidget(adminSwitch, 0, Qt::AlignVCenter);
    auto *label = new DisplayText(l10n.portRoleAdmin(), AppTextStyles::small, &AppColors::textSecondary);
    label->setMaxLines(1);
    line->addWidget(label, 0, Qt::AlignVCenter);
    line->addStretch(1);
    AppIconButton *remove = nullptr;
    // A locked member gets no button, and the null is recorded in its place.
    if (!locked) {
        remove = new AppIconButton(AppIcons::trash, l10n.portRemoveTitle(isolated(user.name())), [self, record] {
            if (self)
                self->_start(self->_remove(record));
        }, AppIconButtonVariant::danger);
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
    column->addWidget(controls);
    m_switches << adminSwitch;
    m_removeButtons << remove;
    return box;
}

QWidget *MembersTab::_inviteRow(const AppLocalizations &l10n, const PortMember &member)
{
    const PortUser user = member.user();
    QStringList parts{isolated(u'@' + user.username())};
    if (!member.title().isEmpty())
        parts << member.title();
    parts << l10n.portInvitedAgo(DateFormatting(this).timeAgo(l10n, member.createdAt()));
    QWidget *end = nullptr;
    // Invitations are requested for an owner only, so the closed state is all that is checked
    // here: it shows a waiting badge instead of the cancel button.
    if (m_port.isClosed()) {
        end = new StatusBadge(l10n.portWaiting(), BadgeTone::warning);
    } else {
        QPointer<MembersTab> self(this);
        end = new AppButton(l10n.portInviteCancel(), [self, member] {
            if (self)
                self->_start(self->_cancelInvite(member));
        }, AppButtonVariant::dangerSoft, AppButtonSize::sm);
    }
    auto *person = new PortPerson(user.name(), user.photo(), parts.join(QStringLiteral(" · ")), user.verified(), end);
    m_inviteRows << person;
    return person;
}

void MembersTab::_rebuild()
{
    // followPort can come before the first show; the port is kept then and drawn by showEvent.
    if (!m_started)
        return;
    if (m_content) {
        m_layout->removeWidget(m_content);
        // The old content may hold the switch whose handler is running right now, as _setAdmin
        // rebuilds before its first wait. Deleting it at once would destroy that switch under its
        // own handler, so it is freed later and hidden until then.
        m_content->hide();
        m_content->deleteLater();
    }
    // These lists hold plain pointers into the old content and must be emptied before the event
    // loop frees it.
    m_teamRows.clear();
    m_inviteRows.clear();
    m_switches.clear();
    m_removeButtons.clear();
    m_inviteButton = nullptr;
    m_errorView = nullptr;
    m_invitesCard = nullptr;
    m_columns = nullptr;
    m_headerText.clear();
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QList<PortTeamEntry> team = m_port.team();
    QPointer<MembersTab> self(this);

    if (m_loading) {
        m_content = new LoadingSpinner(24, 2.4);
        m_layout->addWidget(m_content, 1);
        return;
    }
    // An error takes the page only when there is nothing else to show; with a team or earlier
    // memberships the rows stay.
    if (m_error && m_accepted.isEmpty() && team.isEmpty()) {
        auto *error = new ErrorState(m_error, [self] {
            if (self)
                self->_start(self->_load());
        });
        m_errorView = error;
        m_content = error;
        m_layout->addWidget(m_content, 1);
        return;
    }

    auto *header = new QWidget;
    auto *headerRow = row(header, 12);
    m_headerText = l10n.commonPeopleCount(team.size());
    if (!m_port.isOwner() && !m_port.isClosed())
        m_headerText += QStringLiteral(" · ") + l10n.portOnlyOwnerManages();
    auto *count = new DisplayText(m_headerText, AppTextStyles::small.withWeight(600), &AppColors::textSecondary);
    headerRow->addWidget(count, 1, Qt::AlignVCenter);
    if (_canEdit()) {
        m_inviteButton = new AppButton(l10n.commonInviteMember(), [self] {
            if (self)
                self->_start(self->_invite());
        });
        m_inviteButton->setLeadingIcon(AppIcons::userPlus);
        headerRow->addWidget(m_inviteButton, 0, Qt::AlignVCenter);
    }

    // Without an account the user ids are compared with 0.
    const qint64 me = [this] {
        const std::optional<Account> &account = AppServicesScope::of(this).auth().account();
        return account ? account->id() : qint64(0);
    }();
    std::vector<QWidget *> rows;
    rows.reserve(team.size());
    for (const PortTeamEntry &entry : team)
        rows.push_back(_memberRow(l10n, entry, me));
    std::vector<QWidget *> main{header, new PortCard(std::nullopt, std::nullopt, new Divided(rows), 16)};
    std::vector<QWidget *> side;
    // With no invitations side stays empty and m_invitesCard null.
    if (!m_invited.isEmpty()) {
        std::vector<QWidget *> invites;
        for (const PortMember &member : std::as_const(m_invited))
            invites.push_back(_inviteRow(l10n, member));
        m_invitesCard = new PortCard(l10n.portPendingInvites(), std::nullopt, new Divided(invites), 16);
        side.push_back(m_invitesCard);
    }
    // A refresh from the columns takes the same path as a role change: load, then onChanged.
    m_columns = new PortColumns(main, side, [self] { return self ? self->_refresh() : nothing(); });
    m_content = m_columns;
    m_layout->addWidget(m_content, 1);
}

} // namespace velmora
