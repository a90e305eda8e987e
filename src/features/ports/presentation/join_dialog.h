#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

class AppButton;
class AppFormField;
class AppTextField;
class ChipGroup;

// The visitor's request to join a port: the role (chips of the port's roles, else a field), a
// message, the price for a port with one, and the days. The service checks every field.
class _JoinPortModal : public QWidget {
    Q_OBJECT
public:
    _JoinPortModal(PortsApi api, Port port, QWidget *parent = nullptr);
    ~_JoinPortModal() override;

    // The whole number in the days text, blanks ignored; none when it is empty or no whole number
    // that fits 64 bits.
    static std::optional<qint64> daysOf(const QString &text);

    QString picked() const { return m_picked; }
    bool isBusy() const { return m_busy; }
    const QMap<QString, QString> &fieldErrors() const { return m_errors; }

    ChipGroup *roleChips() const { return m_chips; }
    AppTextField *roleField() const { return m_role; }
    AppTextField *messageField() const { return m_message; }
    AppTextField *priceField() const { return m_price; }
    AppTextField *daysField() const { return m_days; }
    AppFormField *formFieldOf(const QString &field) const { return m_rows.value(field); }
    AppButton *sendButton() const { return m_send; }
    AppButton *cancelButton() const { return m_cancel; }

    QCoro::Task<void> _submit();
    void _pick(const QString &role);

private:
    void _refresh();

    PortsApi m_api;
    Port m_port;
    QString m_picked;
    bool m_busy = false;
    QMap<QString, QString> m_errors;
    ChipGroup *m_chips = nullptr;
    AppTextField *m_role = nullptr;
    AppTextField *m_message = nullptr;
    AppTextField *m_price = nullptr;
    AppTextField *m_days = nullptr;
    QMap<QString, AppFormField *> m_rows;
    AppButton *m_send = nullptr;
    AppButton *m_cancel = nullptr;
};

// Opens the join request dialog; true once the request was sent, none when it was dismissed.
QCoro::Task<std::optional<bool>> showJoinPortModal(QWidget *context, PortsApi api, Port port);

} // namespace velmora
