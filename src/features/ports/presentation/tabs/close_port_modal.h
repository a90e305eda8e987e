#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace velmora {

class AppButton;
class DisplayText;

// A line of money: the title in bold over its subtitle, and an amount in bold at the end.
class _AmountLine : public QWidget {
    Q_OBJECT
public:
    _AmountLine(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent = nullptr);
    _AmountLine(const QString &title, const QString &subtitle, const QString &amount, QWidget *parent = nullptr);
    QString title() const;
    QString subtitle() const;
    // The amount's text; empty when the line ends in another view.
    QString amount() const;

private:
    DisplayText *m_title;
    DisplayText *m_subtitle;
    DisplayText *m_amount = nullptr;
};

// An amount of the service with its currency, "" when it does not read as money.
QString amountText(const QString &amount, const QString &currency);

// The confirmation of closing a port: the plan's payouts, the owner's refund and the paid-in line.
// It answers true once the port closed, false when closing failed, nothing when cancelled.
class _ClosePlanModal : public QWidget {
    Q_OBJECT
public:
    _ClosePlanModal(PortsApi api, Port port, ClosePlan plan, QWidget *parent = nullptr);
    ~_ClosePlanModal() override;

    bool isClosing() const { return m_closing; }
    AppButton *closeButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    QList<_AmountLine *> lines() const;
    // The nothing-was-paid text, null when the plan pays anyone.
    DisplayText *nothingText() const { return m_nothing; }
    DisplayText *paidLine() const { return m_paid; }

    QCoro::Task<void> _close();

private:
    PortsApi m_api;
    Port m_port;
    ClosePlan m_plan;
    bool m_closing = false;
    AppButton *m_confirm = nullptr;
    AppButton *m_cancel = nullptr;
    DisplayText *m_nothing = nullptr;
    DisplayText *m_paid = nullptr;
};

} // namespace velmora
