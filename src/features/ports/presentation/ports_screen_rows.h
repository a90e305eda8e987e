#pragma once

#include "features/ports/data/port_models.h"

#include <QDate>
#include <QWidget>

#include <functional>

namespace velmora {

class AppButton;
class AppLocalizations;
class BoardRow;
class DateFormatting;
class DisplayText;
class PortProgress;
class UserAvatar;

// A pending invitation: the port's name and the title, with Decline and Accept; the texts and the
// buttons share a row from a window width of 640, else the buttons stand below at the end.
class _InvitationBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double oneRowFrom = 640;
    _InvitationBanner(const AppLocalizations &l10n, const PortMember &invitation, std::function<void(bool)> onAnswer,
                      QWidget *parent = nullptr);

    AppButton *declineButton() const { return m_decline; }
    AppButton *acceptButton() const { return m_accept; }
    bool isOneRow() const { return m_oneRow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange();

    QWidget *m_texts;
    QWidget *m_buttons;
    AppButton *m_decline;
    AppButton *m_accept;
    bool m_oneRow = false;
    bool m_arranged = false;
};

// The name, the open tasks and deadline, and a thin progress bar: the first cell of a compact row.
class _CompactName : public QWidget {
    Q_OBJECT
public:
    _CompactName(const AppLocalizations &l10n, const DateFormatting &dates, const Port &port, QWidget *parent = nullptr);
    DisplayText *facts() const { return m_facts; }

private:
    DisplayText *m_facts;
};

// An 8-high progress bar in the on-track colour and the percent.
class _ProgressCell : public QWidget {
    Q_OBJECT
public:
    explicit _ProgressCell(int percent, QWidget *parent = nullptr);
    PortProgress *bar() const { return m_bar; }

private:
    PortProgress *m_bar;
};

// The first three team members as overlapping avatars, 21 apart, and "+" the number of the others.
class _AvatarStack : public QWidget {
    Q_OBJECT
public:
    static constexpr double avatarSize = 30;
    static constexpr double shift = 21;
    static constexpr int shown = 3;
    explicit _AvatarStack(const QList<PortTeamEntry> &team, QWidget *parent = nullptr);

    // The width of the avatars alone: 30 + 21 × (n − 1), 0 for none.
    static double stackWidth(int count);
    QList<UserAvatar *> avatars() const { return m_avatars; }
    DisplayText *more() const { return m_more; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _place();

    QList<QWidget *> m_rings;
    QList<UserAvatar *> m_avatars;
    DisplayText *m_more = nullptr;
};

// How one port row is drawn and what it does.
struct PortRowOptions {
    bool columns = false;   // the board-wide row; else the compact row
    bool wideTable = false; // price and open tasks too
    bool selected = false;
    std::function<void()> onTap;
    std::function<void()> onStatus; // none: the status cannot be changed here
    QDate today = QDate::currentDate();
};

BoardRow *_portRow(const AppLocalizations &l10n, const DateFormatting &dates, const Port &port,
                   const PortRowOptions &options);

} // namespace velmora
