/*
 * Builds the form with which a visitor asks to join a port, sends it, and hands the outcome back
 * as the dialog's result. Each row is stored under a key, and the same keys select the row that a
 * returned field error is marked on. Sending runs as a detached coroutine under one busy flag,
 * which also blocks a second send. A failure leaves the dialog open with its errors marked; a
 * success closes it with true.
 */
#include "features/ports/presentation/join_dialog.h"

#include "core/debug_log.h"
#include "core/run_detached.h"
#include "core/format/bidi.h"
#include "core/network/api_exception.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/l10n_context.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "_JoinPortModal";

} // namespace

_JoinPortModal::_JoinPortModal(PortsApi api, Port port, QWidget *parent)
    : QWidget(parent), m_api(api), m_port(std::move(port))
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QStringList roles = m_port.roles();
    // The first role starts out picked, so a port with roles never sends an empty one unless its
    // own list holds it.
    m_picked = roles.isEmpty() ? QString() : roles.front();

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The key given here must match the field name in the error map, or an error for that field
    // finds no row to be marked on.
    const auto row = [&](const QString &key, const QString &label, QWidget *field, std::optional<QString> help) {
        auto *r = new AppFormField(label, field);
        r->setHelp(help);
        m_rows.insert(key, r);
        column->addWidget(r);
    };

    // Exactly one of m_chips and m_role is created; the other stays null, and _submit tells by
    // that where to read the role.
    if (!roles.isEmpty()) {
        QList<ChoiceOption<QString>> options;
        for (const QString &role : roles)
            options.push_back({role, role});
        m_chips = new ChipGroup(options, m_picked, [this](const QString &role) { _pick(role); });
        row(QStringLiteral("role"), l10n.commonRole(), m_chips, std::nullopt);
    } else {
        m_role = new AppTextField({.hint = l10n.commonEGFrontendEngineer(), .autocorrect = true});
        row(QStringLiteral("role"), l10n.commonRole(), m_role, std::nullopt);
    }
    m_message = new AppTextField({.hint = l10n.commonWhyYouAreA(), .maxLines = 4, .autocorrect = true});
    row(QStringLiteral("note"), l10n.commonMessage(), m_message, l10n.commonNoPhoneEMail());
    // Without a price on the port m_price stays null, and _submit then leaves the bid unset.
    if (m_port.isPaid()) {
        m_price = AppTextField::number(
            {.decimals = 2, .hint = l10n.commonPortPricePrice(isolated(moneyText(m_port.budget(), m_port.currency())))});
        row(QStringLiteral("bid"), l10n.portJoinPrice(m_port.currency()), m_price, l10n.portOptional());
    }
    m_days = AppTextField::number({.decimals = 0, .hint = l10n.commonDaysEG14()});
    row(QStringLiteral("days"), l10n.commonDeliveryTime(), m_days, l10n.portOptional());

    m_cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    m_send = new AppButton(l10n.commonSendRequest(), [this] {
        runDetached(className, _submit());
    });
    auto *modal = new AppModal({.title = l10n.portJoinTitle(),
                                .subtitle = l10n.portJoinHint(isolated(m_port.name())),
                                .body = form,
                                .actions = new ModalActions({m_cancel, m_send}),
                                .scroll = true});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(modal);
    // Has to follow the creation of both buttons, because _refresh uses them without a null check.
    _refresh();
}

_JoinPortModal::~_JoinPortModal() = default;

// With blanks dropped, "1 4" gives 14, while "" and "9223372036854775808", one past the 64-bit
// maximum, both give none. The range is not judged here.
std::optional<qint64> _JoinPortModal::daysOf(const QString &text)
{
    const QString digits = withoutSpaces(text);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Read into 64 bits: a number beyond them is no number, never a wrapped one.
    const qint64 days = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(days) : std::nullopt;
}

void _JoinPortModal::_pick(const QString &role)
{
    m_picked = role;
    if (m_chips)
        m_chips->setValue(role);
}

void _JoinPortModal::_refresh()
{
    m_send->setLoading(m_busy);
    // An empty action disarms Cancel while the request runs; the refresh after it puts the closing
    // action back.
    m_cancel->setAction(m_busy ? Pressable::Action() : Pressable::Action([this] { closeModal(this); }));
    markFieldErrors(m_rows, m_errors);
}

QCoro::Task<void> _JoinPortModal::_submit()
{
    if (m_busy)
        co_return;
    // The dialog can be destroyed while the coroutine is suspended, so every resumption checks
    // this pointer before touching a member.
    QPointer<_JoinPortModal> self(this);
    m_busy = true;
    // Old errors go before the refresh, so the marks of the last attempt vanish as the new one
    // starts.
    m_errors.clear();
    _refresh();
    JoinRequest request;
    request.role = m_chips ? m_picked : m_role->text().trimmed();
    request.note = m_message->text().trimmed();
    const QString bid = m_price ? withoutSpaces(m_price->text()) : QString();
    // A blank price leaves the optional unset instead of sending an empty string; otherwise the
    // bid goes out as text, with no rounding through a number.
    if (!bid.isEmpty())
        request.bid = bid;
    request.days = daysOf(m_days->text());
    PortsApi api = m_api;
    const QString uid = m_port.uid();
    // The request and the api are captured by value, so sending does not depend on the dialog
    // staying alive; self is needed just for the errors.
    const ServiceAction action = [api, uid, request, self]() mutable -> QCoro::Task<void> {
        try {
            auto joining = api.join(uid, request);
            co_await std::move(joining);
        } catch (const ApiException &e) {
            if (self)
                self->m_errors = fieldErrorMap(e);
            // Rethrown so that runPortAction still sees the failure; the catch merely keeps a copy
            // of the field errors for the refresh below.
            throw;
        }
    };
    auto running = runPortAction(this, className, action);
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    // Busy must be off before the refresh, which rearms the buttons from it and marks the errors
    // the action stored.
    m_busy = false;
    _refresh();
    if (done)
        closeModal(this, true);
}

// The bool passed to closeModal arrives here as the result; api and port are copied into the
// builder, so it needs nothing from the caller's frame.
QCoro::Task<std::optional<bool>> showJoinPortModal(QWidget *context, PortsApi api, Port port)
{
    auto showing = showAppModal<bool>(context, [api, port](QWidget *parent) { return new _JoinPortModal(api, port, parent); });
    co_return co_await std::move(showing);
}

} // namespace velmora
