#pragma once

#include "features/settings/data/settings_api.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

namespace velmora {

class AppFormField;
class AppTextField;
class ModalActions;

// The new user name with white space around it, its first "@" and capitals taken off.
QString cleanUsername(const QString &typed);

// The dialog that changes the user name; it closes with true once the service took the change.
class UsernameModal : public QWidget {
    Q_OBJECT
public:
    explicit UsernameModal(SettingsApi api, QWidget *parent = nullptr);

    AppTextField *nameField() const { return m_name; }
    AppTextField *passwordField() const { return m_password; }
    AppFormField *nameRow() const { return m_nameRow; }
    AppFormField *passwordRow() const { return m_passwordRow; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> _submit();

private:
    // The request; field errors of a refusal go under the fields while the dialog is shown.
    static QCoro::Task<void> send(QPointer<UsernameModal> self, SettingsApi api, QString password, QString name);
    void setBusy(bool busy);
    void showErrors();

    SettingsApi m_api;
    AppTextField *m_name;
    AppTextField *m_password;
    AppFormField *m_nameRow;
    AppFormField *m_passwordRow;
    ModalActions *m_actions;
    bool m_busy = false;
    QMap<QString, QString> m_errors;
};

} // namespace velmora
