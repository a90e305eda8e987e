/*
 * Builds the dialog that confirms closing a port and sends the close request when the user agrees.
 * The constructor turns the close plan into one money line per payout, plus one for the owner's
 * refund, or into a single text when there is neither, and wraps them with the paid-in line and
 * two buttons in a modal. Cancel just closes the modal, while the confirm button starts a
 * coroutine that runs the request and closes the modal with its result. A closing flag keeps both
 * buttons from acting a second time while that request is under way.
 */
#include "features/ports/presentation/tabs/close_port_modal.h"

#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "_ClosePlanModal";

DisplayText *bold(const QString &text)
{
    auto *label = new DisplayText(text, AppTextStyles::body, &AppColors::textStrong);
    label->setWeight(600);
    return label;
}

} // namespace

// Text that parseCents cannot read gives an empty string rather than a bare currency code, so
// callers can pass service amounts straight in.
QString amountText(const QString &amount, const QString &currency)
{
    const std::optional<qint64> cents = parseCents(amount);
    return cents ? formatCents(*cents) + u' ' + currency : QString();
}

// --- _AmountLine

_AmountLine::_AmountLine(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = bold(title);
    m_title->setMaxLines(1);
    texts->addWidget(m_title);
    m_subtitle = new DisplayText(subtitle, AppTextStyles::caption, &AppColors::textMuted);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

// The amount label is created inside the delegated constructor call, so no pointer to it is at
// hand here. It is the last DisplayText child because the row takes in the title and subtitle
// first and the trailing widget after them; adding another label behind it would make amount()
// return the wrong text.
_AmountLine::_AmountLine(const QString &title, const QString &subtitle, const QString &amount, QWidget *parent)
    : _AmountLine(title, subtitle, bold(isolated(amount)), parent)
{
    m_amount = findChildren<DisplayText *>().last();
}

QString _AmountLine::title() const
{
    return m_title->text();
}

QString _AmountLine::subtitle() const
{
    return m_subtitle->text();
}

QString _AmountLine::amount() const
{
    return m_amount ? m_amount->text() : QString();
}

// --- _ClosePlanModal

_ClosePlanModal::_ClosePlanModal(PortsApi api, Port port, ClosePlan plan, QWidget *parent)
    : QWidget(parent), m_api(api), m_port(std::move(port)), m_plan(std::move(plan))
{
    const AppLocalizations &l10n = L10nContext::l10n(parent ? parent : this);
    const QString currency = m_plan.currency();
    const QList<PayoutPlan> payouts = m_plan.payouts();
    const bool refund = hasAmount(m_plan.refund());

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Either a payout or a refund is enough for the list; a plan with no payouts but a refund
    // shows the single refund line.
    if (payouts.isEmpty() && !refund) {
        m_nothing = new DisplayText(l10n.portCloseNothing(), AppTextStyles::body, &AppColors::textBody);
        column->addWidget(m_nothing);
    } else {
        std::vector<QWidget *> lines;
        for (const PayoutPlan &payout : payouts) {
            const QString title = payout.title().isEmpty() ? l10n.commonMember() : isolated(payout.title());
            // The agreed amount and the fee go into the subtitle, and the net amount stands alone
            // at the end of the line, so the bold figure is what the member receives.
            const QString terms = l10n.portAgreed(isolated(amountText(payout.amount(), currency))) + QStringLiteral(", ")
                + l10n.portFee(isolated(amountText(payout.fee(), currency)));
            lines.push_back(new _AmountLine(payout.user().name(), title + QStringLiteral(" · ") + terms,
                                            amountText(payout.net(), currency)));
        }
        if (refund)
            lines.push_back(new _AmountLine(l10n.commonYou(), l10n.portCloseRefund(), moneyText(m_plan.refund(), currency)));
        column->addWidget(new Divided(lines));
    }
    const QString paid = isolated(moneyText(m_plan.paid(), currency));
    // The fee percentage and total are mentioned only when the fee total is an amount, so a plan
    // without fees gets the shorter sentence.
    m_paid = new DisplayText(hasAmount(m_plan.feeTotal())
                                 ? l10n.portClosePaidFee(paid, isolated(QString::number(m_plan.feePercent())),
                                                         isolated(moneyText(m_plan.feeTotal(), currency)))
                                 : l10n.portClosePaid(paid),
                             AppTextStyles::small, &AppColors::textMuted);
    column->addWidget(m_paid);

    // Both button callbacks hold a QPointer, which turns null when the modal is destroyed, so a
    // late click does nothing.
    QPointer<_ClosePlanModal> self(this);
    m_cancel = new AppButton(l10n.cancel(), [self] {
        if (self && !self->m_closing)
            closeModal(self);
    }, AppButtonVariant::ghost);
    m_confirm = new AppButton(l10n.commonCloseAndPayOut(), [self] {
        if (self)
            runDetached(className, self->_close());
    }, AppButtonVariant::danger);
    auto *actions = new ModalActions({m_cancel, m_confirm});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppModal({l10n.portCloseModalTitle(isolated(m_port.name())), l10n.portCloseModalHint(), body, actions, true}, this));
}

_ClosePlanModal::~_ClosePlanModal() = default;

QList<_AmountLine *> _ClosePlanModal::lines() const
{
    return findChildren<_AmountLine *>();
}

QCoro::Task<void> _ClosePlanModal::_close()
{
    // A second click, Enter or shortcut while the request runs sends nothing more.
    if (m_closing)
        co_return;
    // The modal can be destroyed while the request is awaited, so this pointer is tested before
    // any member is touched again.
    QPointer<_ClosePlanModal> self(this);
    m_closing = true;
    m_confirm->setLoading(true);
    // Held: neither Escape, the scrim nor Cancel can drop a close that is on its way.
    ModalHold hold(this);
    // The action captures copies of the api and the uid, not the modal, so the request does not
    // read members of a widget that may be gone. The closure itself stays in this coroutine's
    // frame, because a lambda coroutine reads its captures from the closure object for as long as
    // it runs.
    PortsApi api = m_api;
    const QString uid = m_port.uid();
    const ServiceAction action = [api, uid]() mutable -> QCoro::Task<void> { co_await api.close(uid); };
    bool closed = false;
    try {
        auto running = runAction(this, action, L10nContext::l10n(this).portClosedToast());
        closed = co_await std::move(running);
    } catch (const std::exception &e) {
        // An exception leaves closed at false, so the code below still ends the loading state and
        // answers the modal with a failure.
        logFailure(className, e);
    }
    if (!self)
        co_return;
    m_closing = false;
    m_confirm->setLoading(false);
    closeModal(this, closed);
}

} // namespace velmora
