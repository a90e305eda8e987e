#pragma once

// The messages tab: the user's conversations beside the selected one's chat in a wide window,
// alone with the chat pushed as a page of its own in a narrow one. It follows the live stream and
// polls every 30 s while the stream is down.
#include "app/router.h"
#include "core/observable.h"
#include "features/messages/data/message.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/presentation/chat_pane.h"
#include "features/messages/presentation/thread_list.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velmora {

class AppScaffold;
class AppServices;
class AppTextField;

class MessagesScreen : public QWidget, public RouteFollower {
    Q_OBJECT
public:
    static constexpr double wideFrom = 840;
    static constexpr int listWidth = 340;
    static constexpr std::chrono::milliseconds pollInterval{30000};

    enum class ContentKind { spinner, error, empty, threads };

    explicit MessagesScreen(std::optional<QString> port, QWidget *parent = nullptr);
    ~MessagesScreen() override;

    void followRoute(const RouteMatch &match) override;

    const std::optional<QString> &port() const { return m_port; }
    const QList<ChatThread> &threads() const { return m_threads; }
    const QMap<qint64, qint64> &unread() const { return m_unread; }
    std::optional<qint64> selected() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    bool isWide() const;
    ContentKind contentKind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    AppScaffold *scaffold() const { return m_scaffold; }
    // Null unless the threads are shown.
    ThreadList *list() const { return m_list; }
    // The pane beside the list; null in a narrow window or with nothing selected.
    ChatPane *pane() const { return m_pane; }
    // The "Choose a conversation" state beside the list; null while a pane is there.
    QWidget *pickState() const { return m_pick; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _refreshQuiet();
    void _selectWanted(bool initial = false);
    void _open(const ChatThread &thread);
    QCoro::Task<void> _openPage(ChatThread thread);
    void _setLast(qint64 port, const std::optional<Message> &message);
    void _markRead(qint64 port);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    void _armPoll();
    std::optional<ChatThread> _wanted() const;
    qint64 _me() const;
    MessagesApi &api();
    // What a chat of port reports back; dropped once the screen is gone.
    ChatPane::OnLast _onLast(qint64 port);
    std::function<void()> _onRead(qint64 port);
    void _body();
    void _side();

    std::optional<QString> m_port;
    QList<ChatThread> m_threads;
    QMap<qint64, qint64> m_unread;
    std::optional<qint64> m_selected;
    bool m_loading = true;
    std::exception_ptr m_error;
    bool m_opened = false;
    // Quiet refreshes by start; an answer older than the last applied one is dropped.
    quint64 m_issued = 0;
    quint64 m_applied = 0;

    AppServices *m_services = nullptr;
    std::optional<MessagesApi> m_api;
    Subscription m_live;
    Subscription m_poll;
    bool m_started = false;
    std::optional<bool> m_shownWide;

    AppScaffold *m_scaffold;
    QVBoxLayout *m_contentLayout;
    ContentKind m_kind = ContentKind::spinner;
    QPointer<QWidget> m_content;
    AppTextField *m_search;
    QPointer<ThreadList> m_list;
    QWidget *m_threadsView;
    QWidget *m_divider = nullptr;
    QWidget *m_sideHost = nullptr;
    QVBoxLayout *m_sideLayout = nullptr;
    QPointer<ChatPane> m_pane;
    QPointer<QWidget> m_pick;
};

} // namespace velmora
