#pragma once

#include "features/settings/data/settings_models.h"
#include "features/settings/presentation/sheet_form.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace velmora {

class AppButton;
class AppServices;
class SettingsApi;

// Turns the authenticator on: the password, then the key and the first code, then the recovery
// codes. The key and the codes live only in this sheet; copies of them go through the secret
// clipboard.
class TotpSetupSheet : public SheetFrame {
    Q_OBJECT
public:
    TotpSetupSheet(SettingsApi &api, QWidget *parent);

    enum class Step { password, setUp, recovery };
    Step step() const;

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPassword();
    void buildSetUp();
    void buildRecovery();
    QCoro::Task<void> start();
    QCoro::Task<void> enable();
    void openApp();
    void copy(const QString &text, const QString &message);

    SettingsApi &m_api;
    AppServices &m_services;
    SheetForm m_form;
    SheetField m_password;
    SheetField m_code;
    SheetError *m_error = nullptr;
    AppButton *m_primary = nullptr;
    QWidget *m_keyLabel = nullptr;
    std::optional<TotpSetup> m_setup;
    std::optional<QStringList> m_recovery;
};

// Completes when the sheet closes, however it was closed.
QCoro::Task<void> showTotpSetupSheet(QWidget *context, SettingsApi &api);
// True when the authenticator was turned off.
QCoro::Task<bool> showTotpDisableSheet(QWidget *context, SettingsApi &api);

} // namespace velmora
