/*
 * Resets a forgotten password in two phases on one page, told apart by m_reset: empty while the
 * login is asked for, set once the service has answered with a reset token. The button and Enter
 * lead to _submit, which compares the two passwords locally and then starts _send. _send makes the
 * request of the current phase, changes m_reset and m_error, and has _refresh put that state on
 * the views. m_busy keeps a second request from starting while one is awaited.
 */
#include "features/auth/presentation/forgot_screen.h"

#include "app/app_services.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/toast.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

ForgotScreen::ForgotScreen(QWidget *parent) : AuthPage(parent)
{
    m_errorView = m_frame->addError();
    m_login = authField({.autofocus = true});
    m_loginRow = m_frame->addRow(m_login);
    m_code = authField({.next = true, .autofocus = true});
    m_codeRow = m_frame->addRow(m_code);
    m_password = authField({.hidden = true, .next = true});
    m_passwordRow = m_frame->addRow(m_password);
    m_repeat = authField({.hidden = true});
    m_repeatRow = m_frame->addRow(m_repeat);
    // Enter in the login sends it; in the second phase the last field changes the password.
    connect(m_login, &AppTextField::submitted, this, [this] { _submit(); });
    connect(m_repeat, &AppTextField::submitted, this, [this] { _submit(); });
    m_submit = m_frame->addButton([this] { _submit(); });
    m_back = m_frame->addLink([this] {
        if (!m_busy)
            leaveAuthPage(this);
    });
    _refresh();
}

ForgotScreen::~ForgotScreen() = default;

void ForgotScreen::_submit()
{
    if (m_busy)
        return;
    // The comparison belongs to the second phase; in the first one both password fields are hidden
    // and take no part.
    if (m_reset && m_password->text() != m_repeat->text()) {
        // With this flag on, _refresh replaces the empty m_error with the text of the catalogue,
        // and does so again after a change of language.
        m_passwordsDiffer = true;
        m_error = QString();
        _refresh();
        m_repeat->input()->setFocus(Qt::OtherFocusReason);
        return;
    }
    runDetached("ForgotScreen", _send());
}

QCoro::Task<void> ForgotScreen::_send()
{
    // The page can be destroyed while a request is awaited, so self is tested after the wait
    // before a member is touched.
    QPointer<ForgotScreen> self(this);
    AuthApi &api = AppServicesScope::of(this).auth().api();
    const bool confirming = m_reset.has_value();
    m_busy = true;
    m_error.reset();
    m_passwordsDiffer = false;
    _refresh();
    std::exception_ptr other;
    bool phaseChanged = false;
    try {
        if (!confirming) {
            // An empty login goes as it is; the service names the problem.
            auto request = api.startReset(m_login->text().trimmed());
            const QString reset = co_await std::move(request);
            if (self) {
                m_reset = reset;
                phaseChanged = true;
                // A new code goes with a new reset: what was typed for an earlier one is dropped.
                m_code->setText(QString());
                m_password->setText(QString());
                m_repeat->setText(QString());
            }
        } else {
            auto request = api.confirmReset(m_code->text().trimmed(), m_password->text(), *m_reset);
            co_await std::move(request);
            if (self) {
                showToast(this, placedL10n(this)->passwordChanged(), ToastTone::success);
                leaveAuthPage(this);
            }
        }
    } catch (const ApiException &error) {
        if (self) {
            if (error.code() == QLatin1String("invalid_auth")) {
                // Without a token _refresh shows the login row again, and the next submit asks for
                // a new code instead of confirming the old one.
                m_reset.reset(); // back to the first phase, the login still typed
                phaseChanged = true;
            }
            m_error = errorText(*placedL10n(this), error);
        }
    } catch (...) {
        // Kept until the busy state is cleared; thrown on from here, it would leave the button
        // loading and later submits ignored.
        other = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    _refresh();
    // The focus moves after _refresh, when the rows of the new phase are shown. An error that
    // keeps the phase leaves the focus where it is.
    if (phaseChanged)
        _focusPhase();
    if (other)
        std::rethrow_exception(other);
}

void ForgotScreen::_focusPhase()
{
    (m_reset ? m_code : m_login)->input()->setFocus(Qt::OtherFocusReason);
}

void ForgotScreen::_refresh()
{
    const bool second = m_reset.has_value();
    m_loginRow->setVisible(!second);
    m_codeRow->setVisible(second);
    m_passwordRow->setVisible(second);
    m_repeatRow->setVisible(second);
    m_submit->setLoading(m_busy);

    // The constructor calls this before the page may have a catalogue above it; rows, loading
    // state and error are set even then, and the texts wait for a later call.
    const AppLocalizations *l10n = placedL10n(this);
    if (l10n && m_passwordsDiffer)
        m_error = l10n->passwordsDiffer();
    m_errorView->setMessage(m_error);
    if (!l10n)
        return;
    m_frame->setTitle(l10n->resetTitle());
    m_frame->setSubtitle(second ? l10n->resetCodeHint() : l10n->resetHint());
    m_loginRow->setLabel(l10n->loginField());
    m_codeRow->setLabel(l10n->code());
    m_passwordRow->setLabel(l10n->newPassword());
    m_repeatRow->setLabel(l10n->passwordRepeat());
    m_submit->setLabel(second ? l10n->changePassword() : l10n->sendCode());
    m_back->setLabel(l10n->back());
}

} // namespace velmora
