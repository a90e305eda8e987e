#pragma once

#include "core/observable.h"
#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

namespace velmora {

class AppButton;
class AppLocalizations;
class ChipGroup;
class DisplayText;
class PortScroll;

// The owner's hiring tab: every membership but invitations in four stages (side by side from 900
// wide, else one stage under chips), the hiring state with start and pause, and the moves of each
// person's card.
class HiringTab : public QWidget {
    Q_OBJECT
public:
    enum class HiringState { open, paused, closed };
    static const QStringList stages; // "request", "candidate", "accepted", "rejected"

    HiringTab(Port port, PortsApi api, std::function<void()> onChanged, QWidget *parent = nullptr);
    ~HiringTab() override;

    static HiringState hiringStateOf(const Port &port);
    static QString _stageLabel(const AppLocalizations &l10n, const QString &stage);
    static QString _stageEmpty(const AppLocalizations &l10n, const QString &stage);

    // What the tab holds.
    const QList<PortMember> &members() const { return m_members; }
    QList<PortMember> membersIn(const QString &stage) const;
    bool isLoading() const { return m_loading; }
    bool hasError() const { return bool(m_error); }
    QString selectedStage() const { return m_stage; }
    bool isWide() const { return m_wide; }
    bool isMoving(qint64 memberId) const { return m_moving.contains(memberId); }

    // What it shows.
    ChipGroup *stageChips() const { return m_chips; }
    AppButton *hiringButton() const { return m_hiringButton; }
    DisplayText *stateText() const { return m_stateText; }
    PortScroll *scroll() const { return m_scroll; }
    // The person cards shown, by membership id, and the buttons of one.
    QList<qint64> shownCards() const;
    QList<AppButton *> buttonsOf(qint64 memberId) const;
    // The empty texts shown now.
    QStringList emptyTexts() const;

    // The operations; each also what the controls call.
    QCoro::Task<void> _load();
    QCoro::Task<void> _move(PortMember member, QString status, QString confirmLabel, QString message, QString success,
                            QString title);
    QCoro::Task<void> _toCandidate(PortMember member);
    QCoro::Task<void> _reject(PortMember member);
    QCoro::Task<void> _accept(PortMember member);
    QCoro::Task<void> _reconsider(PortMember member);
    QCoro::Task<void> _offer(PortMember member);
    QCoro::Task<void> _setHiring(bool value);
    void _selectStage(const QString &stage);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    void _rebuild();
    QWidget *_stateCard(const AppLocalizations &l10n);
    QWidget *_stageColumn(const AppLocalizations &l10n, const QString &stage);
    QWidget *_applicant(const AppLocalizations &l10n, const PortMember &member);
    QString _titleOf(const AppLocalizations &l10n, const PortMember &member) const;

    Port m_port;
    PortsApi m_api;
    std::function<void()> m_onChanged;
    bool m_started = false;
    QList<PortMember> m_members;
    std::exception_ptr m_error;
    bool m_loading = true;
    qint64 m_loadSeq = 0;
    QString m_stage = QStringLiteral("request");
    QSet<qint64> m_moving;
    bool m_wide = false;
    Subscription m_changes;
    QPointer<QWidget> m_window;

    QWidget *m_content = nullptr;
    PortScroll *m_scroll = nullptr;
    ChipGroup *m_chips = nullptr;
    AppButton *m_hiringButton = nullptr;
    DisplayText *m_stateText = nullptr;
    QHash<qint64, QList<AppButton *>> m_buttons;
    QStringList m_emptyTexts;
};

} // namespace velmora
