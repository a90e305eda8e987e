#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppLocalizations;
class AppModal;
class AppTextField;

// The offer between a paid port's owner and one candidate: the terms, the pending offer, the
// owner's form, the history; the owner sends and withdraws, the candidate accepts or declines.
class OfferModal : public QWidget {
    Q_OBJECT
public:
    OfferModal(PortsApi api, qint64 membershipId, bool closed, QWidget *parent = nullptr);
    ~OfferModal() override;

    // What the dialog holds.
    const std::optional<HiringInfo> &info() const { return m_info; }
    const QList<PortOffer> &offers() const { return m_offers; }
    bool isBusy() const { return m_busy; }
    bool hasError() const { return bool(m_error); }
    const QMap<QString, QString> &fieldErrors() const { return m_errors; }
    bool mayOffer() const;
    // The offers already answered, in the service's order.
    QList<PortOffer> history() const;

    // What it shows; null where the part is not shown.
    AppModal *modal() const { return m_modal; }
    AppTextField *amountField() const { return m_amount; }
    AppTextField *noteField() const { return m_note; }
    AppFormField *amountRow() const { return m_amountRow; }
    AppButton *sendButton() const { return m_send; }
    AppButton *withdrawButton() const { return m_withdraw; }
    AppButton *acceptButton() const { return m_accept; }
    AppButton *declineButton() const { return m_decline; }
    // The texts of the dialog's notes and hints, and the times of the history rows.
    QStringList notes() const { return m_notes; }
    QStringList historyTimes() const { return m_times; }

    // The operations; each also what the controls call.
    QCoro::Task<void> _load();
    QCoro::Task<void> _send();
    QCoro::Task<void> _run(std::function<QCoro::Task<void>()> request, QString success, bool closeAfter);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    void _rebuild();
    void _refreshSend();
    QWidget *_body(const AppLocalizations &l10n);
    QString _otherName(const AppLocalizations &l10n) const;

    PortsApi m_api;
    qint64 m_id;
    bool m_closed;
    std::optional<HiringInfo> m_info;
    QList<PortOffer> m_offers;
    std::exception_ptr m_error;
    bool m_busy = false;
    QMap<QString, QString> m_errors;

    QVBoxLayout *m_layout;
    AppModal *m_modal = nullptr;
    AppTextField *m_amount;
    AppTextField *m_note;
    AppFormField *m_amountRow = nullptr;
    AppFormField *m_noteRow = nullptr;
    AppButton *m_send = nullptr;
    AppButton *m_withdraw = nullptr;
    AppButton *m_accept = nullptr;
    AppButton *m_decline = nullptr;
    QStringList m_notes;
    QStringList m_times;
};

// Opens the offer dialog for a membership; completes when it has closed, whatever happened in it.
QCoro::Task<void> showOfferModal(QWidget *context, PortsApi api, bool closed, qint64 membershipId);

} // namespace velmora
