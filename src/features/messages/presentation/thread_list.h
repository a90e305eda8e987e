#pragma once

// The conversations of the messages screen: their order, the search over them, the preview line
// of each, and the list that shows them.
#include "core/widgets/controls/pressable.h"
#include "features/messages/data/message.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppTextField;
class CountBadge;
class DisplayText;
class UserAvatar;

// Open ports before closed ones, then by the newest last message; threads without one last in their group.
QList<ChatThread> sortThreads(const QList<ChatThread> &threads);
// The threads whose port name, a member's name or user name, or last message holds the query
// (trimmed, any case); an empty query keeps all.
QList<ChatThread> filterThreads(const QList<ChatThread> &threads, const QString &query);
// Who wrote the last message and what, as the list previews it; on one line.
QString lastLine(const QWidget *context, const ChatThread &thread, qint64 me);

// One conversation of the list: the port's avatar, its name and the last message's age, the last
// line and the unread count.
class ThreadTile : public Pressable {
    Q_OBJECT
public:
    static constexpr double minHeight = 68;
    static constexpr double avatarSize = 44;
    static constexpr double closedOpacity = 0.6;

    ThreadTile(const ChatThread &thread, qint64 unread, bool selected, qint64 me, Action onTap, QWidget *parent = nullptr);

    // Shows another state of the same row, keeping the row (and its keyboard focus).
    void present(const ChatThread &thread, qint64 unread, bool selected, qint64 me);

    const ChatThread &thread() const { return m_thread; }
    qint64 unread() const { return m_unread; }
    UserAvatar *avatar() const { return m_avatar; }
    DisplayText *nameView() const { return m_name; }
    DisplayText *ageView() const { return m_age; }
    DisplayText *lineView() const { return m_line; }
    // Null while there is nothing unread.
    CountBadge *badge() const;
    QColor background() const;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    ChatThread m_thread;
    qint64 m_unread = 0;
    qint64 m_me = 0;
    UserAvatar *m_avatar = nullptr;
    QWidget *m_avatarHost;
    DisplayText *m_name;
    DisplayText *m_age;
    DisplayText *m_line;
    QPointer<CountBadge> m_badge;
    QHBoxLayout *m_secondRow;
};

// The search field over the conversations, the open ports, then the closed ones under their
// section, or a note when the search matches nothing.
class ThreadList : public QWidget {
    Q_OBJECT
public:
    using OnOpen = std::function<void(const ChatThread &)>;

    // The list places the search field, which its owner keeps.
    ThreadList(AppTextField *search, std::function<void(const QString &)> onSearch, OnOpen onOpen,
               QWidget *parent = nullptr);

    void present(const QList<ChatThread> &threads, const QMap<qint64, qint64> &unread, std::optional<qint64> selected,
                 qint64 me);

    AppTextField *search() const { return m_search; }
    // The shown rows, top to bottom.
    QList<ThreadTile *> tiles() const;
    // The section over the closed ports; null while none is shown.
    QWidget *completedLabel() const { return m_completed; }
    // Null while something matches.
    DisplayText *noMatchNote() const { return m_noMatch; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void fill();

    AppTextField *m_search;
    std::function<void(const QString &)> m_onSearch;
    OnOpen m_onOpen;
    QList<ChatThread> m_threads;
    QMap<qint64, qint64> m_unread;
    std::optional<qint64> m_selected;
    qint64 m_me = 0;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    QHash<qint64, ThreadTile *> m_tiles;
    QWidget *m_completed = nullptr;
    DisplayText *m_noMatch = nullptr;
};

} // namespace velmora
