/*
 * Takes a new user name from the typed text to a closed dialog. A press on the change button or a
 * submit in the password field starts `_submit`, which cleans the name, asks for confirmation and
 * hands `send` to `runAction`; the dialog closes with true when that reports success. `m_busy`
 * spans both the question and the request, and `m_errors` carries the field messages of a refusal
 * from `send` to `showErrors`. The widget may be gone after either wait, so a QPointer is tested
 * before it is touched again.
 */
#include "features/settings/presentation/username_modal.h"

#include "core/format/bidi.h"

#include "core/debug_log.h"
#include "core/network/api_exception.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

QString cleanUsername(const QString &typed)
{
    QString name = typed.trimmed();
    // The "@" goes wherever it stands, not just at the front, and a second one stays: "@Ann" gives
    // "ann", "a@b@c" gives "ab@c".
    const qsizetype at = name.indexOf(u'@');
    if (at >= 0)
        name.remove(at, 1);
    return name.toLower();
}

UsernameModal::UsernameModal(SettingsApi api, QWidget *parent) : QWidget(parent), m_api(api)
{
    const AppLocalizations &l10n = L10nContext::l10n(parent ? parent : this);
    AppTextFieldOptions nameOptions;
    nameOptions.autofocus = true;
    nameOptions.autocorrect = false;
    nameOptions.inputAction = TextInputAction::next;
    m_name = new AppTextField(nameOptions);
    AppTextFieldOptions passwordOptions;
    passwordOptions.obscure = true;
    passwordOptions.autocorrect = false;
    passwordOptions.inputAction = TextInputAction::done;
    m_password = new AppTextField(passwordOptions);
    connect(m_password, &AppTextField::submitted, this, [this] { _submit(); });

    auto *body = new QWidget;
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    m_nameRow = new AppFormField(l10n.settingsUsernameNew(), m_name);
    m_passwordRow = new AppFormField(l10n.settingsCurrentPassword(), m_password);
    form->addWidget(m_nameRow);
    form->addWidget(m_passwordRow);

    auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    auto *change = new AppButton(l10n.settingsUsernameChange(), [this] { _submit(); });
    m_actions = new ModalActions({cancel, change});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built as a child so that it finds the modal and the scopes above it.
    layout->addWidget(new AppModal({l10n.settingsUsernameChange(), l10n.settingsUsernameWarning(), body, m_actions, true},
                                   this));
}

// The flag stops `_submit` itself, which the password field reaches without the buttons; the
// buttons' row gets the same value to stay in step.
void UsernameModal::setBusy(bool busy)
{
    m_busy = busy;
    m_actions->setBusy(busy);
}

void UsernameModal::showErrors()
{
    showFieldError(m_nameRow, m_name, m_errors, QStringLiteral("username"));
    showFieldError(m_passwordRow, m_password, m_errors, QStringLiteral("password"));
}

// Static and by value: the coroutine's frame owns its copies, so the request can finish after the
// dialog is destroyed.
QCoro::Task<void> UsernameModal::send(QPointer<UsernameModal> self, SettingsApi api, QString password, QString name)
{
    try {
        co_await api.changeUsername(password, name);
    } catch (const ApiException &error) {
        if (self) {
            self->m_errors = error.firstFieldErrors();
            self->showErrors();
        }
        // Rethrown so that the caller sees a failure, not a finished request.
        throw;
    }
}

QCoro::Task<void> UsernameModal::_submit()
{
    const QString name = cleanUsername(m_name->text());
    // An empty name ends here without a message, before any question is asked.
    if (m_busy || name.isEmpty())
        co_return;
    QPointer<UsernameModal> self(this);
    // Busy from the question on: a second press opens no second confirmation.
    setBusy(true);
    try {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        const bool confirmed = co_await showConfirm(this, l10n.settingsUsernameConfirmTitle(isolated(name)),
                                                    l10n.settingsUsernameConfirmHint(), l10n.settingsUsernameChange(),
                                                    l10n.cancel());
        if (!self)
            co_return;
        // Declining keeps the dialog and the typed text, and frees it for another try.
        if (!confirmed) {
            setBusy(false);
            co_return;
        }
        m_errors.clear();
        showErrors();
        // Read after the question, while `name` was fixed before it, so the name sent is the one
        // the user confirmed.
        const QString password = m_password->text();
        // Started apart from the co_await: temporaries inside a co_await expression are not safe here.
        auto sending = runAction(this, [self, api = m_api, password, name] { return send(self, api, password, name); });
        const bool done = co_await std::move(sending);
        if (!self)
            co_return;
        // Released on failure as well: the dialog then stays open and can be submitted again.
        setBusy(false);
        if (done)
            closeModal(this, true);
    } catch (const std::exception &error) {
        logFailure("UsernameModal", error);
        if (self)
            setBusy(false);
    }
}

} // namespace velmora
