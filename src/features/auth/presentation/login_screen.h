#pragma once

#include "features/auth/presentation/auth_frame.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class AppButton;
class AppFormField;
class AppTextField;
class SegmentedControl;

// The page of "/login": the account's login, then its password, then, when the account has a
// second factor, the code from Telegram or the authenticator app. The session controller signs in
// when a step answers done; the router then leaves the page.
class LoginScreen : public AuthPage {
    Q_OBJECT
public:
    enum class Step { login, password, verify };

    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    QString method() const { return m_method; }
    QStringList methods() const { return m_methods; }

    AppTextField *loginInput() const { return m_login; }
    AppTextField *passwordInput() const { return m_password; }
    AppTextField *codeInput() const { return m_code; }
    // The method switch; null unless the step offers two known methods.
    SegmentedControl *methodSwitch() const { return m_switch; }
    AppButton *submitButton() const { return m_submit; }
    AuthLink *resendLink() const { return m_resend; }
    AuthLink *forgotLink() const { return m_forgot; }
    AuthLink *anotherLoginLink() const { return m_another; }
    AuthLink *signupLink() const { return m_signup; }
    AuthError *errorView() const { return m_errorView; }

protected:
    void refresh() override { _refresh(); }
    void focusField() override { _focusStep(); }
    void retranslate() override;

private:
    using Action = std::function<QCoro::Task<void>()>;

    void _submit();
    void _resend();
    void _switchMethod(const QString &method);
    void _restart();
    QCoro::Task<void> _run(Action action);
    QCoro::Task<void> _startLogin(QString login);
    QCoro::Task<void> _sendPassword(QString password);
    QCoro::Task<void> _verify(QString code);
    QCoro::Task<void> _sendAgain();

    void _setStep(Step step);
    void _rebuildSwitch();
    void _refresh();
    void _focusStep();

    Step m_step = Step::login;
    QString m_flow;
    QStringList m_methods;
    QString m_method = QStringLiteral("telegram");
    bool m_busy = false;
    std::optional<QString> m_error;

    AuthError *m_errorView;
    AppTextField *m_login;
    AppTextField *m_password;
    AppTextField *m_code;
    AppFormField *m_loginRow;
    AppFormField *m_passwordRow;
    AppFormField *m_codeRow;
    QWidget *m_switchRow;
    SegmentedControl *m_switch = nullptr;
    AppButton *m_submit;
    AuthLink *m_resend;
    AuthLink *m_forgot;
    AuthLink *m_another;
    AuthLink *m_signup;
};

} // namespace velmora
