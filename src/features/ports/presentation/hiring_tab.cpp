/*
 * Shows the people applying to a port, sorted by stage, and moves them between stages. The first
 * show subscribes to changes of the port, builds the view and starts a load; from then on state
 * changes end in _rebuild(), which discards the content and builds it again from the members.
 * Buttons start coroutines that confirm, call the service, reload the members and, where the port
 * itself is affected, notify the owner through m_onChanged. Since the tab can be destroyed while a
 * coroutine waits, each one that resumes here checks a QPointer before touching members.
 */
#include "features/ports/presentation/hiring_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/run_detached.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/wrap_row.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/offer_dialog.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "HiringTab";

// A small round dot in a colour role.
class StateDot : public QWidget {
public:
    // Keeps a pointer to a member of AppColors, not a colour. The colour is looked up at each
    // paint, so a repaint after a theme change picks up the new palette.
    explicit StateDot(QColor AppColors::*role) : m_role(role) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeContext::colors(this).*m_role);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor AppColors::*m_role;
};

} // namespace

// The order here is the order of the chips and of the columns. The texts are compared with
// PortMember::status(), so a member whose status is not in this list appears in no stage.
const QStringList HiringTab::stages = {QStringLiteral("request"), QStringLiteral("candidate"), QStringLiteral("accepted"),
                                       QStringLiteral("rejected")};

// Creates just an empty layout. Content waits for the first showEvent, because services, texts and
// width are looked up through the widget's place in the window.
HiringTab::HiringTab(Port port, PortsApi api, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_api(api), m_onChanged(std::move(onChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HiringTab::~HiringTab() = default;

// Closed is tested first and wins: a closed port whose isHiring() is still true counts as closed,
// not open.
HiringTab::HiringState HiringTab::hiringStateOf(const Port &port)
{
    if (port.isClosed())
        return HiringState::closed;
    return port.isHiring() ? HiringState::open : HiringState::paused;
}

// Rejected is the fallback, so a stage added to the list without a branch here would carry the
// rejected label. The same holds for _stageEmpty.
QString HiringTab::_stageLabel(const AppLocalizations &l10n, const QString &stage)
{
    if (stage == u"request")
        return l10n.portStageRequested();
    if (stage == u"candidate")
        return l10n.portStageCandidates();
    if (stage == u"accepted")
        return l10n.portStageAccepted();
    return l10n.portStageRejected();
}

QString HiringTab::_stageEmpty(const AppLocalizations &l10n, const QString &stage)
{
    if (stage == u"request")
        return l10n.portStageRequestedEmpty();
    if (stage == u"candidate")
        return l10n.portStageCandidatesEmpty();
    if (stage == u"accepted")
        return l10n.portStageAcceptedEmpty();
    return l10n.portStageRejectedEmpty();
}

// Keeps the order in which the service returned the members. The status must match exactly,
// including case.
QList<PortMember> HiringTab::membersIn(const QString &stage) const
{
    QList<PortMember> out;
    for (const PortMember &m : m_members)
        if (m.status() == stage)
            out << m;
    return out;
}

// Finds cards by the object name and property that _applicant sets. The search is limited to the
// current content, so cards of replaced content still waiting for deletion are not counted.
QList<qint64> HiringTab::shownCards() const
{
    QList<qint64> out;
    if (!m_content)
        return out;
    const QList<QWidget *> cards = m_content->findChildren<QWidget *>(QStringLiteral("applicant"));
    for (QWidget *card : cards)
        out << card->property("memberId").toLongLong();
    return out;
}

// An unknown id gives an empty list. So does a member who has joined, and any member of a closed
// port, because their cards have no buttons.
QList<AppButton *> HiringTab::buttonsOf(qint64 memberId) const
{
    return m_buttons.value(memberId);
}

QStringList HiringTab::emptyTexts() const
{
    return m_emptyTexts;
}

// Lets plain callbacks and event handlers, which cannot co_await, launch a coroutine.
void HiringTab::_start(QCoro::Task<void> task)
{
    runDetached(className, std::move(task));
}

// ---- set-up -------------------------------------------------------------------------------

void HiringTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This runs on every show, before the m_started check, so that the resize filter follows the
    // tab if it has been moved to another window.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    // Later shows stop here, so hiding and showing the tab neither subscribes twice nor reloads.
    if (m_started)
        return;
    m_started = true;
    AppServices &services = AppServicesScope::of(this);
    const qint64 id = m_port.id();
    // A change notice reloads the members only; m_port stays as it is.
    m_changes = services.listenPortChangesOf([id] { return PortId(id); }, [this](PortId) { _start(_load()); });
    // Must come before _rebuild(), which reads m_wide to choose between columns and chips.
    m_wide = boardWide(this);
    _rebuild();
    _start(_load());
}

bool HiringTab::eventFilter(QObject *watched, QEvent *event)
{
    // Rebuilds only when the width crosses the limit. Resizing within one layout keeps the
    // existing widgets, and the event is passed on either way.
    if (m_started && watched == m_window && event->type() == QEvent::Resize && boardWide(this) != m_wide) {
        m_wide = boardWide(this);
        _rebuild();
    }
    return QWidget::eventFilter(watched, event);
}

void HiringTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts are fixed when the widgets are built, so a new language needs a full rebuild.
    if (event->type() == QEvent::LanguageChange && m_started)
        _rebuild();
}

// ---- view ---------------------------------------------------------------------------------

QString HiringTab::_titleOf(const AppLocalizations &l10n, const PortMember &member) const
{
    return member.title().isEmpty() ? l10n.commonMember() : member.title();
}

// Replaces the whole content from the current state. Widget pointers obtained before this call
// belong to the old content and must not be used afterwards.
void HiringTab::_rebuild()
{
    if (!m_started)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // -1 means there was no scrolling view before. Only a value above 0 is restored, since a new
    // view starts at the top anyway.
    int scrolled = -1;
    if (m_scroll)
        scrolled = m_scroll->scrollArea()->verticalScrollBar()->value();
    // Deletion is deferred because the rebuild may have been triggered by a chip or button inside
    // this content, whose handler is still running. Hiding it keeps the old view from showing
    // beside the new one until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointers lead into the old content. Parts that the new view does not build, such as
    // the chips in the wide layout, must read as null.
    m_content = nullptr;
    m_scroll = nullptr;
    m_chips = nullptr;
    m_hiringButton = nullptr;
    m_stateText = nullptr;
    m_buttons.clear();
    m_emptyTexts.clear();

    if (m_loading) {
        auto *box = portBox(false, 0);
        box->layout()->addWidget(new LoadingSpinner(24, 2.4));
        box->layout()->setAlignment(Qt::AlignCenter);
        m_content = box;
    } else if (m_error && m_members.isEmpty()) {
        // Shown only when there are no members to display. If a reload fails while members are
        // present, they stay on screen.
        m_content = new ErrorState(m_error, [this] { _start(_load()); });
    } else {
        std::vector<QWidget *> children;
        if (!m_wide) {
            QList<ChoiceOption<QString>> options;
            // The number on each chip counts all members of that stage, not just those of the
            // selected one.
            for (const QString &stage : stages)
                options.push_back({stage, _stageLabel(l10n, stage), std::nullopt, int(membersIn(stage).size())});
            m_chips = new ChipGroup(options, m_stage, [this](const QString &stage) { _selectStage(stage); }, true);
            children.push_back(m_chips);
        }
        children.push_back(_stateCard(l10n));
        if (m_wide) {
            auto *row = portBox(true, 12);
            // Equal stretch gives the four columns equal width, while top alignment lets each keep
            // its own height.
            for (const QString &stage : stages)
                static_cast<QHBoxLayout *>(row->layout())->addWidget(_stageColumn(l10n, stage), 1, Qt::AlignTop);
            children.push_back(row);
        } else {
            const QList<PortMember> shown = membersIn(m_stage);
            if (shown.isEmpty()) {
                m_emptyTexts << _stageEmpty(l10n, m_stage);
                children.push_back(new EmptyState(AppIcons::briefcasePlus, _stageEmpty(l10n, m_stage)));
            } else {
                std::vector<QWidget *> cards;
                for (const PortMember &m : shown)
                    cards.push_back(_applicant(l10n, m));
                children.push_back(new PortCard(std::nullopt, std::nullopt, new Divided(cards)));
            }
        }
        // The callback belongs to the scroll view, so it checks that the tab still exists before
        // loading.
        m_scroll = new PortScroll(children, [self = QPointer<HiringTab>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->_load();
        }, 1200);
        m_content = m_scroll;
        if (scrolled > 0) {
            QPointer<PortScroll> scroll(m_scroll);
            // Waits one turn of the event loop so that the new view can be laid out. Before that
            // the bar may have no range, and a saved value of 340 would be clamped to 0. If the
            // new content is shorter, the value is clamped to its end.
            QTimer::singleShot(0, this, [scroll, scrolled] {
                if (scroll)
                    scroll->scrollArea()->verticalScrollBar()->setValue(scrolled);
            });
        }
    }
    layout()->addWidget(m_content);
}

// A closed port gets no button, so m_hiringButton stays null for it.
QWidget *HiringTab::_stateCard(const AppLocalizations &l10n)
{
    const HiringState state = hiringStateOf(m_port);
    auto *row = portBox(true, 10);
    auto *line = static_cast<QHBoxLayout *>(row->layout());
    line->addWidget(new StateDot(state == HiringState::open ? &AppColors::success : &AppColors::textFaint), 0,
                    Qt::AlignVCenter);
    m_stateText = portText(state == HiringState::closed ? l10n.portHiringStateClosed()
                       : state == HiringState::open ? l10n.portHiringStateOpen()
                                                    : l10n.portHiringStatePaused(),
                       AppTextStyles::body.withWeight(600), &AppColors::text, 2);
    line->addWidget(m_stateText, 1, Qt::AlignVCenter);
    if (state != HiringState::closed) {
        const bool open = state == HiringState::open;
        // The click asks for the opposite of the state drawn here: an open port calls
        // _setHiring(false), a paused one _setHiring(true).
        m_hiringButton = new AppButton(open ? l10n.portPause() : l10n.commonStart(),
                                       [this, open] { _start(_setHiring(!open)); },
                                       open ? AppButtonVariant::secondary : AppButtonVariant::primary, AppButtonSize::sm);
        m_hiringButton->setLeadingIcon(open ? AppIcons::pause : AppIcons::play);
        line->addWidget(m_hiringButton, 0, Qt::AlignVCenter);
    }
    return new PortCard(std::nullopt, std::nullopt, row, 16);
}

QWidget *HiringTab::_stageColumn(const AppLocalizations &l10n, const QString &stage)
{
    const QList<PortMember> shown = membersIn(stage);
    auto *inner = portBox(false, 10, QMargins(12, 12, 12, 12));
    auto *column = static_cast<QVBoxLayout *>(inner->layout());
    auto *header = portBox(true, 8);
    auto *headerRow = static_cast<QHBoxLayout *>(header->layout());
    headerRow->addWidget(portText(_stageLabel(l10n, stage), AppTextStyles::body.withWeight(700), &AppColors::textStrong, 1));
    headerRow->addWidget(new CountBadge(QString::number(shown.size())));
    headerRow->addStretch(1);
    column->addWidget(header);
    if (shown.isEmpty()) {
        // In the wide layout every empty column adds its text, so there can be up to four; the
        // narrow layout adds at most one.
        m_emptyTexts << _stageEmpty(l10n, stage);
        auto *empty = portText(_stageEmpty(l10n, stage), AppTextStyles::small, &AppColors::textMuted);
        empty->setAlignment(Qt::AlignHCenter);
        column->addSpacing(24);
        column->addWidget(empty);
    }
    for (const PortMember &m : shown) {
        auto *card = new RoundedFrame(_applicant(l10n, m), 14, &AppColors::surface, &AppColors::border);
        column->addWidget(card);
    }
    // Takes up the spare height when the block is taller than its cards, for instance at its
    // minimum of 200, so the cards stay at the top.
    column->addStretch(1);
    auto *block = new RoundedFrame(inner, 16, &AppColors::surfaceAlt, &AppColors::surfaceAlt);
    block->setMinimumHeight(200);
    return block;
}

QWidget *HiringTab::_applicant(const AppLocalizations &l10n, const PortMember &member)
{
    // In the wide layout each card has its own frame and needs inner margins. In the narrow one
    // the cards share a single PortCard and add none.
    const bool padded = m_wide;
    auto *card = portBox(false, 8, padded ? QMargins(12, 12, 12, 12) : QMargins());
    // shownCards() relies on this name and on the memberId property.
    card->setObjectName(QStringLiteral("applicant"));
    card->setProperty("memberId", member.id());
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    const PortUser user = member.user();
    column->addWidget(new PortPerson(user.name(), user.photo(), _titleOf(l10n, member), user.verified()));
    if (!member.note().isEmpty())
        column->addWidget(portText(QStringLiteral("\u201C") + member.note() + QStringLiteral("\u201D"), AppTextStyles::small,
                               &AppColors::textBody, 4));

    QList<QWidget *> facts;
    const auto fact = [&facts](const QString &value) {
        facts.push_back(portText(value, AppTextStyles::caption, &AppColors::textMuted, 1));
    };
    fact(isolated(u'@' + user.username()));
    const DateFormatting dates(this);
    // A missing date, bid or number of days leaves its fact out, so the row holds only what is
    // known.
    if (member.createdAt())
        fact(l10n.portRequestedOn(dates.formatDate(member.createdAt())));
    if (member.bid())
        fact(l10n.portAsked(isolated(moneyText(member.bid(), member.currency()))));
    if (member.days())
        fact(l10n.commonDaysCount(*member.days()));
    // The amount comes from the offer but the currency from the member.
    if (const auto offer = member.offer())
        facts.push_back(new StatusBadge(l10n.portOfferBadge(isolated(moneyText(offer->amount(), member.currency()))),
                                        BadgeTone::warning));
    auto *factsRow = new WrapRow(12, 4);
    factsRow->setViews(facts);
    column->addWidget(factsRow);

    // On a closed port the card ends here: no buttons, no joined badge and no entry in m_buttons.
    if (m_port.isClosed())
        return card;
    const QString status = member.status();
    QList<AppButton *> buttons;
    QWidget *badge = nullptr;
    const auto button = [&](const QString &label, AppButtonVariant variant, std::function<QCoro::Task<void>()> move,
                            std::optional<AppIcons> icon = std::nullopt) {
        // Created without an action, which is attached below only when the member has no move
        // running.
        auto *b = new AppButton(label, {}, variant, AppButtonSize::sm);
        if (icon)
            b->setLeadingIcon(icon);
        // While a move of this person runs, their card takes no second one.
        if (!m_moving.contains(member.id()))
            b->setAction([this, move] { _start(move()); });
        buttons << b;
    };
    // The allowed moves are: request to candidate or rejected, candidate to accepted or rejected,
    // and rejected back to request. The lambdas copy the member, so a click acts on the record the
    // card was built from even if m_members has been replaced since.
    if (status == u"request") {
        button(l10n.commonAddToCandidates(), AppButtonVariant::primary, [this, member] { return _toCandidate(member); });
        button(l10n.portReject(), AppButtonVariant::dangerSoft, [this, member] { return _reject(member); });
    } else if (status == u"candidate") {
        // On a paid port a candidate is given an offer instead of being accepted directly, so
        // there is no accept button here.
        if (m_port.isPaid())
            button(member.offer() ? l10n.portOfferChange() : l10n.portOfferMake(), AppButtonVariant::primary,
                   [this, member] { return _offer(member); }, AppIcons::contract);
        else
            button(l10n.commonAccept(), AppButtonVariant::primary, [this, member] { return _accept(member); });
        button(l10n.portReject(), AppButtonVariant::dangerSoft, [this, member] { return _reject(member); });
    } else if (status == u"accepted") {
        badge = new StatusBadge(l10n.portJoinedBadge(), BadgeTone::success);
    } else {
        button(l10n.portReconsiderConfirm(), AppButtonVariant::secondary, [this, member] { return _reconsider(member); });
    }
    auto *actions = portBox(true, 8);
    auto *actionsRow = static_cast<QHBoxLayout *>(actions->layout());
    for (AppButton *b : buttons)
        actionsRow->addWidget(b);
    if (badge)
        actionsRow->addWidget(badge);
    actionsRow->addStretch(1);
    column->addWidget(actions);
    m_buttons.insert(member.id(), buttons);
    return card;
}

// ---- operations ---------------------------------------------------------------------------

void HiringTab::_selectStage(const QString &stage)
{
    m_stage = stage;
    _rebuild();
}

// Fetches the members and redraws. m_loading is not set again here, so a reload leaves the current
// view up until the answer arrives.
QCoro::Task<void> HiringTab::_load()
{
    QPointer<HiringTab> self(this);
    // Each load takes a number. If load 1 is still waiting when load 2 starts, m_loadSeq is 2, and
    // the answer or error of load 1 is dropped even if it arrives last.
    const qint64 seq = ++m_loadSeq;
    PortsApi api = m_api;
    try {
        auto asking = api.members(m_port.id());
        const QList<PortMember> all = co_await std::move(asking);
        // Only the newest load is shown.
        if (!self || self->m_loadSeq != seq)
            co_return;
        // Invited people belong to none of the four stages. Dropping them here also lets a list of
        // invitations alone count as empty when an error is shown.
        QList<PortMember> kept;
        for (const PortMember &m : all)
            if (m.status() != u"invited")
                kept << m;
        m_members = kept;
        m_error = nullptr;
    } catch (...) {
        if (!self || self->m_loadSeq != seq)
            co_return;
        // The exception is kept for ErrorState, and m_members is left untouched, so earlier
        // results survive a failed reload.
        m_error = std::current_exception();
    }
    m_loading = false;
    _rebuild();
}

// Shared path of all stage changes: confirm, lock the card, send, unlock, reload, notify. The
// parameters are taken by value because the coroutine still needs them after it suspends, when
// references to a caller's locals would be gone.
QCoro::Task<void> HiringTab::_move(PortMember member, QString status, QString confirmLabel, QString message,
                                   QString success, QString title)
{
    QPointer<HiringTab> self(this);
    const qint64 id = member.id();
    if (m_moving.contains(id))
        co_return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto asking = showConfirm(this, title, message, confirmLabel, l10n.cancel(),
                              {.danger = status == u"rejected"});
    const bool confirmed = co_await std::move(asking);
    // The lock is tested again because another move of the same person may have started while the
    // dialog was open. The tab itself may be gone too, so self is tested before m_moving.
    if (!confirmed || !self || m_moving.contains(id))
        co_return;
    m_moving.insert(id);
    // Redraws the card with buttons that have no action while the request runs.
    _rebuild();
    PortsApi api = m_api;
    // Holds copies of the service, id and status, so the request itself does not depend on the
    // tab.
    const ServiceAction action = [api, id, status]() mutable -> QCoro::Task<void> {
        auto moving = api.setStatus(id, status);
        co_await std::move(moving);
    };
    auto running = runPortAction(this, className, action, success);
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    // Unlocks after failure as well as success; otherwise the card's buttons would stay without
    // actions.
    m_moving.remove(id);
    _rebuild();
    if (!done)
        co_return;
    // m_members still has the old status, so the person changes stage on screen only when this
    // load completes.
    _start(_load());
    // The team changes when someone joins or leaves it: the port screen reloads the port.
    if ((status == u"accepted" || member.status() == u"accepted") && m_onChanged) {
        // The owner may destroy this tab in response. Calling a local copy keeps the function
        // alive while it runs.
        const auto changed = m_onChanged;
        changed();
    }
}

// A plain function, not a coroutine: it prepares the texts at once and hands back the task of
// _move. The message mentions an offer when the port is paid, as that is the next step there.
QCoro::Task<void> HiringTab::_toCandidate(PortMember member)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    const QString title = isolated(_titleOf(l10n, member));
    return _move(member, QStringLiteral("candidate"), l10n.commonAddToCandidates(),
                 m_port.isPaid() ? l10n.portCandidateMessageOffer(title) : l10n.portCandidateMessage(title),
                 l10n.portAddedCandidate(name), l10n.portCandidateTitle(name));
}

QCoro::Task<void> HiringTab::_reject(PortMember member)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    return _move(member, QStringLiteral("rejected"), l10n.portReject(), l10n.portRejectMessage(), l10n.portRejected(name),
                 l10n.portRejectTitle(name));
}

QCoro::Task<void> HiringTab::_accept(PortMember member)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    const QString port = isolated(m_port.name());
    return _move(member, QStringLiteral("accepted"), l10n.commonAccept(),
                 l10n.portAcceptMessage(name, port, isolated(_titleOf(l10n, member))), l10n.portJoinedPort(name, port),
                 l10n.portAcceptTitle(name));
}

QCoro::Task<void> HiringTab::_reconsider(PortMember member)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = isolated(member.user().name());
    // Reconsidering sends a rejected person back to the first stage, not straight to the
    // candidates.
    return _move(member, QStringLiteral("request"), l10n.portReconsiderConfirm(), l10n.portReconsiderMessage(),
                 l10n.portMovedToRequested(name), l10n.portReconsiderTitle(name));
}

// The dialog's result is not used, so the members are reloaded and the owner is notified after it
// closes, even if nothing was offered.
QCoro::Task<void> HiringTab::_offer(PortMember member)
{
    QPointer<HiringTab> self(this);
    auto showing = showOfferModal(this, m_api, m_port.isClosed(), member.id());
    co_await std::move(showing);
    if (!self)
        co_return;
    _start(_load());
    if (m_onChanged) {
        const auto changed = m_onChanged;
        changed();
    }
}

// Only pausing asks for confirmation; starting is sent at once. m_port is not changed here, so
// showing the new state is left to whoever handles m_onChanged.
QCoro::Task<void> HiringTab::_setHiring(bool value)
{
    QPointer<HiringTab> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Built before the first wait, so the localization reference is not needed after the coroutine
    // resumes.
    const QString success = value ? l10n.portHiringStartedToast() : l10n.portHiringPausedToast();
    if (!value) {
        auto asking = showConfirm(this, l10n.portPauseTitle(), l10n.portPauseMessage(), l10n.portPauseConfirm(),
                                  l10n.cancel());
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self)
            co_return;
    }
    PortsApi api = m_api;
    const QString uid = m_port.uid();
    // The update addresses the port by uid, whereas loading its members uses the numeric id.
    const ServiceAction action = [api, uid, value]() mutable -> QCoro::Task<void> {
        auto updating = api.update(uid, Json{{"is_hiring", value}});
        co_await std::move(updating);
    };
    auto running = runAction(this, action, success);
    const bool done = co_await std::move(running);
    // The order matters: self has to be tested before m_onChanged, which is a member of the tab. A
    // failed update notifies nobody.
    if (done && self && m_onChanged) {
        const auto changed = m_onChanged;
        changed();
    }
}

} // namespace velmora
