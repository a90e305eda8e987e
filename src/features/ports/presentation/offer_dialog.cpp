/*
 * Shows one membership's offer to either side, the port's owner or the candidate, and carries out
 * sending, withdrawing, accepting and declining. The dialog is redrawn whole from its loaded state
 * and busy flag: operations change these and then rebuild the view. Two input fields are kept
 * apart from the redrawn part and moved into each new frame when they are needed. Requests run as
 * detached coroutines, one change at a time, and after a success the dialog either closes or loads
 * its data again.
 */
#include "features/ports/presentation/offer_dialog.h"

#include "core/debug_log.h"
#include "core/run_detached.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/network/api_exception.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "OfferModal";

} // namespace

// The first rebuild runs with neither data nor error, so it shows the spinner; _load then replaces
// that with the offer or an error. The closed flag is fixed for the life of the dialog.
OfferModal::OfferModal(PortsApi api, qint64 membershipId, bool closed, QWidget *parent)
    : QWidget(parent), m_api(api), m_id(membershipId), m_closed(closed)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The fields live as long as the dialog, so what is typed survives every redraw.
    m_amount = AppTextField::number({.decimals = 0});
    m_amount->setParent(this);
    m_amount->hide();
    // Typing updates just the send button. A full rebuild here would move the field to another
    // frame on every keystroke.
    connect(m_amount, &AppTextField::changed, this, [this] { _refreshSend(); });
    m_note = new AppTextField({.maxLines = 3, .autocorrect = true}, this);
    m_note->hide();
    _rebuild();
    _start(_load());
}

OfferModal::~OfferModal() = default;

// Lets plain callbacks such as button actions start a coroutine that nobody awaits.
void OfferModal::_start(QCoro::Task<void> task)
{
    runDetached(className, std::move(task));
}

// An unpaid port still passes: _body then shows a note about paying first in place of the fields,
// and _rebuild leaves out the send button.
bool OfferModal::mayOffer() const
{
    return m_info && !m_closed && m_info->isOwnerSide() && m_info->isOpen() && m_info->budget().has_value();
}

// A pending offer is left out because _body draws it in its own box from the membership. Offers
// that are pending, declined and withdrawn thus give a history of two, in the order they were
// loaded.
QList<PortOffer> OfferModal::history() const
{
    QList<PortOffer> out;
    for (const PortOffer &o : m_offers)
        if (o.status() != u"pending")
            out << o;
    return out;
}

// Reads m_info without a check, so call it only once the data has loaded. The owner sees the
// member's name; the candidate sees the owner's, or a general word when no owner is given.
QString OfferModal::_otherName(const AppLocalizations &l10n) const
{
    if (m_info->isOwnerSide())
        return m_info->member().user().name();
    const auto owner = m_info->owner();
    return owner ? owner->name() : l10n.commonOwner();
}

void OfferModal::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts are fixed when the widgets are built, so a new language needs a full rebuild; what
    // was typed stays in the kept fields.
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
}

// ---- view ---------------------------------------------------------------------------------

void OfferModal::_rebuild()
{
    // Replaces the whole frame from the current state. Everything the old frame held is invalid
    // afterwards, so pointers to its buttons and rows must not be kept across a call.
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The fields move out of the old frame before it goes.
    m_amount->setParent(this);
    // An explicit hide keeps a child hidden even when its parent is shown. Without it, a field
    // that _body does not place would appear loose over the dialog.
    m_amount->hide();
    m_note->setParent(this);
    m_note->hide();
    if (m_modal) {
        // The rebuild can be running inside the click of a button in this very frame, so deletion
        // waits for the event loop. Hiding it at once keeps the old and new frames from showing
        // together.
        m_modal->hide();
        m_modal->deleteLater();
    }
    // Null now means "not in this view": _refreshSend relies on it to do nothing when no send
    // button was made.
    m_amountRow = m_noteRow = nullptr;
    m_send = m_withdraw = m_accept = m_decline = nullptr;
    m_notes.clear();
    m_times.clear();

    AppModalOptions options;
    if (!m_info) {
        options.title = l10n.portOffer();
        // Reached only before a first successful load. A retry leaves this error on screen until
        // _load ends, since _load draws nothing at its start.
        if (m_error) {
            options.body = new ErrorState(m_error, [this] { _start(_load()); });
        } else {
            auto *box = portBox(false, 0, QMargins(0, 24, 0, 24));
            box->layout()->addWidget(new LoadingSpinner(24, 2.4));
            box->layout()->setAlignment(Qt::AlignCenter);
            options.body = box;
        }
    } else {
        const QString other = isolated(_otherName(l10n));
        const QString portName = isolated(m_info->portName());
        const PortMember member = m_info->member();
        if (m_info->isOwnerSide()) {
            options.title = l10n.portOfferTitleOwner(other);
            options.subtitle = l10n.portOfferForRole(member.title().isEmpty() ? l10n.portApplicant() : member.title(),
                                                     portName);
        } else {
            options.title = l10n.portOfferTitleCandidate(portName);
            options.subtitle = l10n.portOfferFrom(other);
        }
        options.body = _body(l10n);
        options.scroll = true;
        QList<QWidget *> buttons;
        // Close keeps its action even during a request, so the dialog may go away while a
        // coroutine is suspended; that is why they check self after waiting.
        buttons << new AppButton(l10n.close(), [this] { closeModal(this); }, AppButtonVariant::ghost);
        if (mayOffer() && m_info->paymentVerified()) {
            // Created without an action; the _refreshSend at the end supplies it if an amount is
            // present. The label speaks of a change when an offer is already pending.
            m_send = new AppButton(member.offer() ? l10n.portOfferChange() : l10n.portOfferSend(), {});
            m_send->setLeadingIcon(AppIcons::contract);
            buttons << m_send;
        }
        options.actions = new ModalActions(buttons);
    }
    m_modal = new AppModal(options);
    m_layout->addWidget(m_modal);
    _refreshSend();
}

// Called on each edit of the amount and at the end of each rebuild, so the button follows both the
// text and the busy flag.
void OfferModal::_refreshSend()
{
    if (!m_send)
        return;
    // Only blankness is tested: "   " leaves the button without an action, while any other text
    // arms it and its value is left for the request to settle.
    const bool ready = !m_amount->text().trimmed().isEmpty() && !m_busy;
    m_send->setAction(ready ? Pressable::Action([this] { _start(_send()); }) : Pressable::Action());
    m_send->setLoading(m_busy);
}

// Builds the content from top to bottom: facts, the pending offer, the fields for a new one, then
// the history. It needs m_info, and it fills m_notes and m_times with the texts shown, which the
// caller has emptied beforehand.
QWidget *OfferModal::_body(const AppLocalizations &l10n)
{
    const Port port = m_info->port();
    const QString currency = port.currency();
    const PortMember member = m_info->member();
    const bool owner = m_info->isOwnerSide();
    // Holds currency by reference, so it may be used within this method but must not be captured
    // by a button action that runs later.
    const auto money = [&currency](const std::optional<QString> &amount) { return isolated(moneyText(amount, currency)); };

    auto *body = portBox(false, 14);
    auto *column = static_cast<QVBoxLayout *>(body->layout());

    auto *facts = portBox(false, 6);
    facts->layout()->addWidget(new FactRow(l10n.commonRole(), member.title().isEmpty() ? QStringLiteral("\u2014") : member.title()));
    facts->layout()->addWidget(new FactRow(l10n.portPrice(), port.budget() ? money(port.budget()) : l10n.portNoFixedPrice()));
    // Bid, days and agreed amount are optional, and a missing one drops its row. The bid is worded
    // by side: what was asked for the owner, your own bid for the candidate.
    if (member.bid())
        facts->layout()->addWidget(new FactRow(owner ? l10n.portOfferAsked() : l10n.portOfferYourBid(), money(member.bid())));
    if (member.days())
        facts->layout()->addWidget(new FactRow(l10n.commonDeliveryTime(), l10n.commonDaysCount(*member.days())));
    if (member.amount())
        facts->layout()->addWidget(new FactRow(l10n.portOfferAgreed(), money(member.amount())));
    column->addWidget(facts);

    const std::optional<PortOfferPending> pending = member.offer();
    if (pending) {
        auto *box = portBox(false, 8, QMargins(14, 14, 14, 14));
        auto *inner = static_cast<QVBoxLayout *>(box->layout());
        auto *heading = portBox(true, 8);
        static_cast<QHBoxLayout *>(heading->layout())
            ->addWidget(portText(l10n.portOfferPendingTitle(), AppTextStyles::body.withWeight(700), &AppColors::textStrong, 1));
        static_cast<QHBoxLayout *>(heading->layout())->addStretch(1);
        static_cast<QHBoxLayout *>(heading->layout())->addWidget(new StatusBadge(l10n.portOfferWaiting(), BadgeTone::warning));
        inner->addWidget(heading);
        inner->addWidget(portText(money(pending->amount()), AppTextStyles::titleLarge, &AppColors::textStrong, 1));
        if (!pending->note().isEmpty())
            inner->addWidget(portText(pending->note(), AppTextStyles::small, &AppColors::textBody, 4));
        // Records the text as well as showing it, so m_notes matches what is on screen.
        const auto hint = [&](const QString &value) {
            m_notes << value;
            inner->addWidget(portText(value, AppTextStyles::caption, &AppColors::textMuted));
        };
        auto *buttons = portBox(true, 8);
        auto *buttonRow = static_cast<QHBoxLayout *>(buttons->layout());
        // Copied into locals so that the request lambdas hold their own id and api instead of
        // reaching into the dialog.
        const qint64 id = m_id;
        PortsApi api = m_api;
        if (owner) {
            hint(l10n.portOfferWaitingFor(isolated(_otherName(l10n))));
            if (!m_closed) {
                m_withdraw = new AppButton(l10n.portOfferWithdraw(), {}, AppButtonVariant::dangerSoft, AppButtonSize::sm);
                // While busy the button stays visible without an action. The rebuild that ends the
                // operation creates it again with one.
                if (!m_busy)
                    m_withdraw->setAction([this, api, id] {
                        // The false keeps the dialog open after a withdrawal: _run reloads, and
                        // the owner can go on to make another offer where mayOffer allows it.
                        _start(_run([api, id]() mutable { return api.withdrawOffer(id); },
                                    L10nContext::l10n(this).portOfferWithdrawnToast(), false));
                    });
                buttonRow->addWidget(m_withdraw);
            }
        } else {
            hint(m_closed ? l10n.portOfferClosedHint() : l10n.portOfferAcceptHint(isolated(m_info->portName())));
            // Closed takes away accepting but not declining, which is added below in either case.
            if (!m_closed) {
                m_accept = new AppButton(l10n.portOfferAccept(), {}, AppButtonVariant::primary, AppButtonSize::sm);
                m_accept->setLoading(m_busy);
                if (!m_busy)
                    m_accept->setAction([this, api, id] {
                        // The toast text is made at the click, before the request starts, so it
                        // uses the language and port name of that moment. The true closes the
                        // dialog on success, as it does for declining.
                        _start(_run([api, id]() mutable { return api.answerOffer(id, true); },
                                    L10nContext::l10n(this).portOfferJoined(isolated(m_info->portName())), true));
                    });
                buttonRow->addWidget(m_accept);
            }
            m_decline = new AppButton(l10n.commonDecline(), {}, AppButtonVariant::dangerSoft, AppButtonSize::sm);
            if (!m_busy)
                m_decline->setAction([this, api, id] {
                    _start(_run([api, id]() mutable { return api.answerOffer(id, false); },
                                L10nContext::l10n(this).portOfferDeclinedToast(), true));
                });
            buttonRow->addWidget(m_decline);
        }
        buttonRow->addStretch(1);
        // The stretch counts as one item, so a count of 1 means no button was added. An owner with
        // closed set has just the stretch and gets no row; a candidate with closed set has Decline
        // plus the stretch, 2, and gets one.
        if (buttonRow->count() > 1)
            inner->addWidget(buttons);
        column->addWidget(new RoundedFrame(box, 14, &AppColors::surfaceAlt, &AppColors::border));
    } else if (!owner && m_info->isOpen()) {
        m_notes << l10n.portOfferNone();
        column->addWidget(new PortNote(AppIcons::infoCircle, l10n.portOfferNone()));
    }

    if (mayOffer()) {
        if (port.paymentVerified()) {
            m_amountRow = new AppFormField(l10n.portOfferAmount(currency), m_amount);
            // Undoes the explicit hide from _rebuild; placing the field in a row would not make it
            // visible by itself.
            m_amount->show();
            m_amountRow->setHelp(l10n.portOfferAvailable(money(m_info->available())));
            column->addWidget(m_amountRow);
            m_noteRow = new AppFormField(l10n.portOfferNote(), m_note);
            m_note->setHint(l10n.portOfferNoteHint());
            m_note->show();
            m_noteRow->setHelp(l10n.portOptional());
            column->addWidget(m_noteRow);
            // The keys must equal the field names in the error map. Rows are new after each
            // rebuild, so the stored errors have to be marked again here.
            markFieldErrors({{QStringLiteral("amount"), m_amountRow}, {QStringLiteral("note"), m_noteRow}}, m_errors);
        } else {
            m_notes << l10n.portOfferPayFirst();
            column->addWidget(new PortNote(AppIcons::creditCard, l10n.portOfferPayFirst()));
        }
    }

    const QList<PortOffer> answered = history();
    if (!answered.isEmpty()) {
        column->addWidget(new SectionLabel(l10n.portOfferHistory()));
        const DateFormatting dates(this);
        std::vector<QWidget *> rows;
        for (const PortOffer &offer : answered) {
            auto *row = portBox(false, 4);
            auto *top = portBox(true, 8);
            static_cast<QHBoxLayout *>(top->layout())
                ->addWidget(portText(money(offer.amount()), AppTextStyles::body.withWeight(600), &AppColors::text, 1));
            const QString status = offer.status();
            // A status outside the three named takes the pending label and the warning tone. The
            // value "pending" itself does not get here, as history() filters it out.
            const auto [label, tone] = status == u"accepted"    ? std::pair{l10n.portOfferAccepted(), BadgeTone::success}
                                       : status == u"declined"  ? std::pair{l10n.portOfferDeclined(), BadgeTone::danger}
                                       : status == u"withdrawn" ? std::pair{l10n.portOfferWithdrawn(), BadgeTone::neutral}
                                                                : std::pair{l10n.portOfferPending(), BadgeTone::warning};
            static_cast<QHBoxLayout *>(top->layout())->addStretch(1);
            static_cast<QHBoxLayout *>(top->layout())->addWidget(new StatusBadge(label, tone));
            row->layout()->addWidget(top);
            const QString sent = dates.formatDateTime(offer.createdAt());
            // An answered offer shows both times in one line, an unanswered one just when it was
            // sent.
            const QString time = offer.respondedAt()
                                     ? l10n.portOfferAnswered(sent, dates.formatDateTime(offer.respondedAt()))
                                     : sent;
            m_times << time;
            row->layout()->addWidget(portText(time, AppTextStyles::caption, &AppColors::textMuted, 1));
            if (!offer.note().isEmpty())
                row->layout()->addWidget(portText(offer.note(), AppTextStyles::small, &AppColors::textBody, 3));
            rows.push_back(row);
        }
        column->addWidget(new Divided(rows));
    }
    return body;
}

// ---- operations ---------------------------------------------------------------------------

QCoro::Task<void> OfferModal::_load()
{
    // Guards against the dialog being destroyed during either wait; neither result is stored until
    // it has been checked.
    QPointer<OfferModal> self(this);
    PortsApi api = m_api;
    // Both at once.
    auto asking = api.hiring(m_id);
    // Started before the first is awaited, so the two requests overlap and the wait is about that
    // of the slower one.
    auto listing = api.offers(m_id);
    std::optional<HiringInfo> info;
    std::optional<QList<PortOffer>> offers;
    std::exception_ptr failure;
    try {
        info = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited even if the first request failed, so both have finished before anything is decided.
    // With two failures, the first one caught is kept.
    try {
        offers = co_await std::move(listing);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Both are taken or neither: if the info arrives but the offers fail, the old pair stays, so
    // the facts and the history come from the same load.
    if (info && offers) {
        m_info = info;
        m_offers = *offers;
        m_error = nullptr;
    } else {
        m_error = failure;
        // A later failure keeps what was shown.
        if (m_info)
            co_return;
    }
    // Reached after a success, or after a failure with nothing loaded yet; a failed reload
    // returned above without a redraw.
    _rebuild();
}

// The fields are read after the first rebuild, which is fine because they outlive the frame. That
// rebuild shows the loading state and clears the marks of the previous attempt.
QCoro::Task<void> OfferModal::_send()
{
    if (m_busy)
        co_return;
    QPointer<OfferModal> self(this);
    m_busy = true;
    m_errors.clear();
    _rebuild();
    // The amount stays text all the way: "12 500" is sent as "12500", without a conversion to a
    // number.
    const QString amount = withoutSpaces(m_amount->text());
    const QString note = m_note->text().trimmed();
    PortsApi api = m_api;
    const qint64 id = m_id;
    const ServiceAction action = [api, id, amount, note, self]() mutable -> QCoro::Task<void> {
        try {
            auto sending = api.sendOffer(id, amount, note);
            co_await std::move(sending);
        } catch (const ApiException &e) {
            // The errors are stored before the exception goes on to runPortAction; the rebuild
            // after the wait then marks them on the new rows.
            if (self)
                self->m_errors = fieldErrorMap(e);
            throw;
        }
    };
    auto running = runPortAction(this, className, action, L10nContext::l10n(this).portOfferSent());
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    // Must precede every rebuild below, or the new buttons would be drawn as busy and without
    // actions.
    m_busy = false;
    if (done) {
        // The fields survive redraws, so without this the sent amount would remain as if it were a
        // new offer.
        m_amount->setText(QString());
        m_note->setText(QString());
        _rebuild();
        // The rebuild just before still shows the old data; this load brings in the offer that was
        // sent.
        co_await _load();
        co_return;
    }
    // After a failure the typed amount and note are left in place, so the owner can correct them
    // and send again.
    _rebuild();
}

// The shared path for withdrawing, accepting and declining. It uses the same busy flag as _send,
// so a call made while another operation runs returns at once without sending anything.
QCoro::Task<void> OfferModal::_run(std::function<QCoro::Task<void>()> request, QString success, bool closeAfter)
{
    if (m_busy)
        co_return;
    QPointer<OfferModal> self(this);
    m_busy = true;
    _rebuild();
    auto running = runPortAction(this, className, request, success);
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    m_busy = false;
    if (done && closeAfter) {
        // The dialog is on its way out, so it is neither redrawn nor reloaded.
        closeModal(this, true);
        co_return;
    }
    // Rearms the buttons after success and failure alike; only a success has new data to fetch, so
    // a failure stops here with the old view.
    _rebuild();
    if (done)
        co_await _load();
}

// Finishes when the dialog closes, whichever way that happens. The result is dropped, so a caller
// that needs to know what changed has to load it again.
QCoro::Task<void> showOfferModal(QWidget *context, PortsApi api, bool closed, qint64 membershipId)
{
    auto showing = showAppModal<bool>(context, [api, closed, membershipId](QWidget *parent) {
        return new OfferModal(api, membershipId, closed, parent);
    });
    co_await std::move(showing);
}

} // namespace velmora
