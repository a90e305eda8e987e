#pragma once

#include "features/auth/presentation/auth_frame.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace velmora {

class AppButton;
class AppFormField;
class AppTextField;

// The page of "/signup": names, user name and password twice; a new account is signed in at
// once and the router leaves the page.
class SignupScreen : public AuthPage {
    Q_OBJECT
public:
    // The form's fields by the service's names, in the order of the form.
    static const std::vector<QString> &fieldKeys();

    explicit SignupScreen(QWidget *parent = nullptr);
    ~SignupScreen() override;

    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    const std::map<QString, QString> &fieldErrors() const { return m_fieldErrors; }

    AuthError *errorView() const { return m_errorView; }
    // The input and the row of a field key.
    AppTextField *input(const QString &key) const;
    AppFormField *row(const QString &key) const;
    AppButton *submitButton() const { return m_submit; }
    AuthLink *signInLink() const { return m_signIn; }

protected:
    void refresh() override { _refresh(); }
    void focusField() override { _focusFirstField(); }

private:
    struct _Field {
        QString key;
        AppTextField *input;
        AppFormField *row;
    };

    void _submit();
    QCoro::Task<void> _send();
    void _refresh();
    void _focusFirstError();
    void _focusFirstField();

    bool m_busy = false;
    std::optional<QString> m_error;
    std::map<QString, QString> m_fieldErrors;
    bool m_passwordsDiffer = false; // the repeated password's error is the local one

    AuthError *m_errorView;
    std::vector<_Field> m_fields;
    AppButton *m_submit;
    AuthLink *m_signIn;
};

} // namespace velmora
