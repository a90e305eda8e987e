#pragma once

#include "features/auth/presentation/auth_frame.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

class AppButton;
class AppFormField;
class AppTextField;

// The page of "/forgot": a code is asked for the account, then the code and the new password
// (twice) change the password; the page then closes, back to the sign-in page.
class ForgotScreen : public AuthPage {
    Q_OBJECT
public:
    explicit ForgotScreen(QWidget *parent = nullptr);
    ~ForgotScreen() override;

    // The second phase: a reset token was answered.
    bool hasResetToken() const { return m_reset.has_value(); }
    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }

    AuthError *errorView() const { return m_errorView; }
    AppTextField *loginInput() const { return m_login; }
    AppTextField *codeInput() const { return m_code; }
    AppTextField *newPasswordInput() const { return m_password; }
    AppTextField *repeatInput() const { return m_repeat; }
    AppButton *submitButton() const { return m_submit; }
    AuthLink *backLink() const { return m_back; }

protected:
    void refresh() override { _refresh(); }
    void focusField() override { _focusPhase(); }

private:
    void _submit();
    QCoro::Task<void> _send();
    void _refresh();
    void _focusPhase();

    std::optional<QString> m_reset;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_passwordsDiffer = false; // the error is the local mismatch, shown in the current language

    AuthError *m_errorView;
    AppTextField *m_login;
    AppTextField *m_code;
    AppTextField *m_password;
    AppTextField *m_repeat;
    AppFormField *m_loginRow;
    AppFormField *m_codeRow;
    AppFormField *m_passwordRow;
    AppFormField *m_repeatRow;
    AppButton *m_submit;
    AuthLink *m_back;
};

} // namespace velmora
