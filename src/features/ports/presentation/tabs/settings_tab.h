/*
 * Declares the settings view that a port screen creates with a record, the service interface and a
 * reload callback, and later hands newer records through setPort() or followPort(). The tab keeps
 * the record and the edited values side by side: editing changes the form members alone, and
 * m_port is replaced in setPort(). Saving and closing do not alter the record either, but ask the
 * screen to fetch it again through the callback. The controls are null until the first show and
 * belong to the widget tree, so the pointers handed out here are borrowed and end with the next
 * rebuild.
 */
#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/port_screen.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppServices;
class AppTextField;
class ChipGroup;
class DateField;
class DisplayText;
class PortColumns;
class VisibilityPicker;
class _AmountLine;

// Completes once the port screen has fetched the port again.
using PortChanged = std::function<QCoro::Task<void>()>;

// "1500.00" → "1500"; any other text unchanged; none → "".
QString plainAmount(const std::optional<QString> &amount);

// The owner's settings of a port: general data and job post with a save bar, paying the price in,
// closing with the payout, and deleting. A closed port is read-only here but for deleting.
class SettingsTab : public QWidget, public PortTabFollower {
    Q_OBJECT
public:
    // Makes no controls. onChanged may be empty; it is tested before each call.
    SettingsTab(Port port, PortsApi api, PortChanged onChanged, QWidget *parent = nullptr);
    ~SettingsTab() override;

    // The record the port screen holds now: the form follows it unless the user changed it.
    void setPort(Port port);
    void followPort(const Port &port) override { setPort(port); }
    const Port &port() const { return m_port; }

    // Derived values.
    QString _budgetValue() const;
    QStringList _roleList() const;
    QString _savedPrice() const;
    bool _dirty() const;
    QString _paymentHint() const;
    // In cents, as a whole number, while the budget itself is text.
    qint64 _unpaid() const;

    // Drops unsaved edits and field errors and goes back to the values of the current record.
    void _reset();
    // A failed request in these tasks is logged and not thrown to the caller, so their end does
    // not mean success.
    QCoro::Task<void> _save();
    QCoro::Task<void> _pay();
    QCoro::Task<void> _delete();
    QCoro::Task<void> _openClose();
    QCoro::Task<void> _loadPayments();
    QCoro::Task<void> _loadTransfers();

    // Until the payments have loaded once.
    bool isLoading() const { return !m_paymentsLoaded; }
    bool isSaving() const { return m_saving; }
    bool isPaying() const { return m_paying; }
    const QList<PortPayment> &payments() const { return m_payments; }
    const QList<PortTransfer> &transfers() const { return m_transfers; }
    // Filled from the service's answer to a failed save; emptied by the next save and by _reset().
    const QMap<QString, QString> &fieldErrors() const { return m_fieldErrors; }

    // The controls, for tests.
    AppTextField *nameField() const { return m_name; }
    AppTextField *descField() const { return m_desc; }
    AppTextField *priceField() const { return m_price; }
    AppTextField *rolesField() const { return m_roles; }
    DateField *dateField() const { return m_date; }
    ChipGroup *statusChips() const { return m_status; }
    // Made anew after each choice, so fetch it again instead of keeping the pointer.
    VisibilityPicker *visibilityPicker() const { return m_visibility; }
    // Null for an unknown key and before the first show.
    AppFormField *formField(const QString &key) const { return m_fields.value(key); }
    // Null while hidden.
    QWidget *saveBar() const;
    AppButton *saveButton() const { return m_saveButton; }
    AppButton *discardButton() const { return m_discardButton; }
    // Null when the payment card offers no payment.
    AppButton *payButton() const { return m_payButton; }
    DisplayText *paymentHintText() const { return m_hintText; }
    QWidget *paymentCard() const { return m_paymentCard; }
    QWidget *closeCard() const { return m_closeCard; }
    AppButton *closeButton() const { return m_closeButton; }
    AppButton *deleteButton() const { return m_deleteButton; }
    QList<_AmountLine *> paymentLines() const;
    QList<_AmountLine *> transferLines() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Pick the smallest step that covers a change: _build() for labels and read-only state,
    // _rebuildSide() for payments and transfers, _follow() after an edit.
    void _build();
    void _fillForm();
    void _rebuildSide();
    void _rebuildVisibility();
    void _follow();
    void _showErrors();
    QStringList _statusChoices() const;

    Port m_port;
    PortsApi m_api;
    PortChanged m_onChanged;
    // Not owned; set on the first show and read by _delete().
    AppServices *m_services = nullptr;
    bool m_started = false;

    // The form.
    QString m_nameText;
    QString m_descText;
    QString m_priceText;
    QString m_rolesText;
    // ISO date text; no value means no due date.
    std::optional<QString> m_deadline;
    // This default and the next last only until the constructor calls _reset().
    QString m_statusValue = QStringLiteral("track");
    QString m_visibilityValue = QStringLiteral("public");
    QMap<QString, QString> m_fieldErrors;
    QList<PortPayment> m_payments;
    QList<PortTransfer> m_transfers;
    // This flag and the next each block a second start of their request and drive the loading
    // state of its button.
    bool m_saving = false;
    bool m_paying = false;
    // Also set by a failed first load, and never cleared.
    bool m_paymentsLoaded = false;

    QVBoxLayout *m_layout;
    // Holds the form and the side cards, so deleting it ends the controls below except those of
    // the save bar.
    PortColumns *m_columns = nullptr;
    QMap<QString, AppFormField *> m_fields;
    AppTextField *m_name = nullptr;
    AppTextField *m_desc = nullptr;
    AppTextField *m_price = nullptr;
    AppTextField *m_roles = nullptr;
    DateField *m_date = nullptr;
    ChipGroup *m_status = nullptr;
    QVBoxLayout *m_visibilityBox = nullptr;
    VisibilityPicker *m_visibility = nullptr;
    QVBoxLayout *m_sideLayout = nullptr;
    QWidget *m_paymentCard = nullptr;
    QWidget *m_closeCard = nullptr;
    QWidget *m_dangerCard = nullptr;
    DisplayText *m_hintText = nullptr;
    AppButton *m_payButton = nullptr;
    AppButton *m_closeButton = nullptr;
    AppButton *m_deleteButton = nullptr;
    QWidget *m_saveBar = nullptr;
    AppButton *m_saveButton = nullptr;
    AppButton *m_discardButton = nullptr;
    // What m_price was built with: 0 or 2, and -1 before the first build.
    int m_priceDecimals = -1;
};

} // namespace velmora
