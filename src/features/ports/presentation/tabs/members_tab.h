/*
 * Declares the members tab of a port and the dialog it opens for inviting. The tab keeps the port
 * it was given, loads the memberships itself and uses onChanged to tell its maker that the port
 * may have changed; a new port comes in through followPort. The dialog takes one invitation from
 * typing to sending and hands the invited name back when it closes. The getters expose the state
 * and widgets of the moment, and the tab's widgets last only until its next rebuild.
 */
#pragma once

#include "core/observable.h"
#include "core/widgets/controls/app_button.h"
#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/port_screen.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppIconButton;
class AppSwitch;
class AppTextField;
class ModalActions;
class PortColumns;
class PortPerson;

// The dialog that invites a user by name; it closes with the name that was invited.
class _InviteModal : public QWidget {
    Q_OBJECT
public:
    _InviteModal(PortsApi api, qint64 portId, QWidget *parent = nullptr);

    AppTextField *usernameField() const { return m_username; }
    AppTextField *titleField() const { return m_title; }
    AppFormField *usernameRow() const { return m_usernameRow; }
    AppFormField *titleRow() const { return m_titleRow; }
    AppButton *sendButton() const { return m_send; }
    bool isBusy() const { return m_busy; }

    // The typed name without blanks around it and one leading "@".
    static QString cleanName(const QString &typed);
    QCoro::Task<void> _submit();

private:
    static QCoro::Task<void> send(QPointer<_InviteModal> self, PortsApi api, qint64 portId, QString title, QString name);
    void _setBusy(bool busy);
    void _showErrors();
    void _updateSend();

    PortsApi m_api;
    qint64 m_portId;
    AppTextField *m_username;
    AppTextField *m_title;
    AppFormField *m_usernameRow;
    AppFormField *m_titleRow;
    AppButton *m_send;
    ModalActions *m_actions;
    bool m_busy = false;
    // Field name to message, from the last refused attempt; emptied when a new one starts.
    QMap<QString, QString> m_errors;
};

// The members tab: the port's team with the owner's admin switches, removal and invitations.
class MembersTab : public QWidget, public PortTabFollower {
    Q_OBJECT
public:
    // onChanged may be empty. It is called by _refresh, so after a role change, a removal or a
    // refresh from the columns, but not after an invitation is sent or cancelled.
    MembersTab(Port port, PortsApi api, std::function<void()> onChanged, QWidget *parent = nullptr);
    ~MembersTab() override;

    // The rows follow the new port's team at once, the memberships at the next load.
    void followPort(const Port &port) override;

    const Port &port() const { return m_port; }
    const QList<PortMember> &accepted() const { return m_accepted; }
    const QList<PortMember> &invited() const { return m_invited; }
    // The error of the last load that counted, null after a success. It can be set while rows from
    // an earlier load are still shown.
    std::exception_ptr loadError() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    // Loads whose answers are in, shown or dropped.
    int loadsFinished() const { return m_loadsFinished; }

    // What the page shows now.
    QString headerText() const { return m_headerText; }
    // Null while the first load runs, on the error page and where the user may not edit.
    AppButton *inviteButton() const { return m_inviteButton; }
    QWidget *errorView() const { return m_errorView; }
    const QList<PortPerson *> &teamRows() const { return m_teamRows; }
    const QList<PortPerson *> &inviteRows() const { return m_inviteRows; }
    // By team row, null where the row has none.
    const QList<AppSwitch *> &switches() const { return m_switches; }
    const QList<AppIconButton *> &removeButtons() const { return m_removeButtons; }
    QWidget *invitesCard() const { return m_invitesCard; }
    PortColumns *columns() const { return m_columns; }

    bool _canEdit() const;
    // No value for a user without an accepted membership in the last good load.
    std::optional<PortMember> _memberOf(const PortUser &user) const;
    bool _locked(const std::optional<PortMember> &member) const;

    QCoro::Task<void> _load();
    // For changes to the team, which the port itself carries; where only the invitations change,
    // _load is enough.
    QCoro::Task<void> _refresh();
    QCoro::Task<void> _setAdmin(PortMember member, bool value);
    QCoro::Task<void> _remove(PortMember member);
    QCoro::Task<void> _cancelInvite(PortMember member);
    QCoro::Task<void> _invite();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    void _rebuild();
    QWidget *_memberRow(const AppLocalizations &l10n, const PortTeamEntry &entry, qint64 me);
    QWidget *_inviteRow(const AppLocalizations &l10n, const PortMember &member);

    Port m_port;
    PortsApi m_api;
    std::function<void()> m_onChanged;
    QList<PortMember> m_accepted;
    QHash<qint64, qsizetype> m_byUser; // user id → first accepted membership
    QList<PortMember> m_invited;
    std::exception_ptr m_error;
    bool m_loading = true;
    // Set during a role change only; removing and inviting leave it alone.
    bool m_busy = false;
    // Set by the first show; until then nothing is loaded or drawn.
    bool m_started = false;
    qint64 m_loadSeq = 0;
    int m_loadsFinished = 0;
    Subscription m_changes;

    QVBoxLayout *m_layout;
    QString m_headerText;
    // The QPointers turn null by themselves when their widget is deleted. The lists further down
    // hold plain pointers, so only _rebuild, which empties them, may drop the content.
    QPointer<QWidget> m_content;
    QPointer<AppButton> m_inviteButton;
    QPointer<QWidget> m_errorView;
    QPointer<QWidget> m_invitesCard;
    QPointer<PortColumns> m_columns;
    QList<PortPerson *> m_teamRows;
    QList<PortPerson *> m_inviteRows;
    QList<AppSwitch *> m_switches;
    QList<AppIconButton *> m_removeButtons;
};

} // namespace velmora
