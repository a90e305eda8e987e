#pragma once

// One port's conversation: the history newest at the bottom, kept current from the live stream
// (polling every 12 s while it is down), read marks, and the composer with the user's actions.
#include "core/observable.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/paint/animation.h"
#include "features/messages/application/mentions.h"
#include "features/messages/data/message.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/presentation/message_tile.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppServices;
class ChatComposer;

// Opens a mentioned task's detail over the chat and completes when it closes (chat_task_opener.cpp).
QCoro::Task<void> openChatTask(QWidget *context, TasksApi &tasks, qint64 me, PortRef port, TaskItem task);

class ChatPane : public QWidget {
    Q_OBJECT
public:
    using OnLast = std::function<void(const std::optional<Message> &)>;

    static constexpr std::chrono::milliseconds pollInterval{12000};
    // Rows are built for the newest this many messages, and this many more each time the reader nears the top.
    static constexpr qsizetype windowStep = 60;

    ChatPane(ChatThread thread, MessagesApi api, qint64 me, OnLast onLast, std::function<void()> onRead, bool showHeader,
             QWidget *parent = nullptr);
    ~ChatPane() override;

    const ChatThread &thread() const { return m_thread; }
    // Newest first.
    const QList<Message> &messages() const { return m_messages; }
    bool isLoading() const { return m_loading; }
    bool isLoadingOlder() const { return m_loadingOlder; }
    bool hasMore() const { return m_hasMore; }
    int pageCount() const { return m_pageCount; }
    bool isBusy() const { return m_busy > 0; }
    const std::optional<Message> &editing() const { return m_editing; }
    const std::optional<QString> &pendingImage() const { return m_pendingImage; }
    const std::optional<MentionQuery> &mentionQuery() const { return m_query; }
    const QList<MentionSource> &mentionSources() const { return m_sources; }
    // Shown and the program in front: only then does the pane refresh and mark read.
    bool isInFront() const;

    // Views, for the hosts and tests; null where not shown.
    QWidget *header() const { return m_header; }
    QWidget *bodyView() const { return m_view; }
    QScrollArea *history() const { return m_scroll; }
    AppButton *loadOlderButton() const { return m_olderButton; }
    ChatComposer *composer() const { return m_composer; }
    QWidget *closedNote() const { return m_closedNote; }
    // The rows of the history, oldest first: day separators, bubbles and event lines.
    QList<QWidget *> rows() const;

    // The operations; each may be started again while running and drops what it cannot do.
    QCoro::Task<void> _loadFirst();
    QCoro::Task<void> _loadOlder();
    QCoro::Task<void> _refresh();
    QCoro::Task<void> _markRead();
    QCoro::Task<void> _actions(Message message);
    void _copyText(const Message &message);
    QCoro::Task<void> _copyImage(Message message);
    QCoro::Task<void> _copyFile(MentionedDocument document);
    QCoro::Task<void> _delete(Message message);
    void _startEdit(const Message &message);
    void _cancelEdit();
    QCoro::Task<void> _send();
    QCoro::Task<void> _attach();
    QCoro::Task<void> _attachImage();
    QCoro::Task<void> _paste();
    QCoro::Task<void> _uploadFiles(QStringList paths);
    void _insert(const QString &text);
    void _detect();
    QList<MentionOption> _suggestions() const;
    void _pick(const MentionOption &option);
    QCoro::Task<void> _openTask(MentionedTask task);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setUp();
    // Runs an operation on its own; what it throws goes to the debug log.
    void start(QCoro::Task<void> task);
    void armPoll();
    QWidget *_header();
    void _body();
    void rebuildRows();
    void dropRows();
    MessageHandlers _handlers();
    void setPendingImage(std::optional<QString> path);
    void setBusy(bool busy);
    // runAction while the pane counts as busy.
    QCoro::Task<bool> runBusy(std::function<QCoro::Task<void>()> action);
    void refreshComposer();
    // To the newest end; animated, in the motion of a transition with an ease-out.
    void scrollToNewest(bool animated = false);
    void notifyLast();
    void replaceMessage(const Message &message);
    AppServices &services() const { return *m_services; }

    ChatThread m_thread;
    MessagesApi m_api;
    qint64 m_me;
    OnLast m_onLast;
    std::function<void()> m_onRead;
    bool m_showHeader;
    AppServices *m_services = nullptr;

    QList<Message> m_messages;
    QList<MentionSource> m_sources;
    std::optional<MentionQuery> m_query;
    std::optional<Message> m_editing;
    std::optional<QString> m_pendingImage;
    int m_pageCount = 1;
    bool m_hasMore = false;
    bool m_loading = true;
    bool m_loadingOlder = false;
    int m_busy = 0; // running sends, edits and uploads
    bool m_shown = false;
    bool m_readOwed = false; // a read mark skipped while the pane was not in front
    std::exception_ptr m_loadError;

    Subscription m_live;
    Subscription m_front;
    Subscription m_poll;

    QWidget *m_header = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_rowsHost;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPointer<AppButton> m_olderButton;
    QList<QPointer<QWidget>> m_rows;
    struct RowEntry {
        Message message;
        bool showAuthor = false;
        QString day; // the separator's label; "" without one
        QPointer<QWidget> row;
        QPointer<QWidget> separator;
    };
    QHash<qint64, RowEntry> m_cache; // the built rows by message id
    qsizetype m_window = windowStep;
    bool m_growing = false;
    int m_fromBottom = 0; // the history's distance from its newest end
    AnimatedValue m_toNewest;
    int m_lastMax = 0;
    ChatComposer *m_composer = nullptr;
    QWidget *m_closedNote = nullptr;
};

// The chat of one port as a page of its own: the port's name on top and a members button.
class ChatPage : public QWidget {
    Q_OBJECT
public:
    ChatPage(ChatThread thread, MessagesApi api, qint64 me, ChatPane::OnLast onLast, std::function<void()> onRead,
             QWidget *parent = nullptr);

    ChatPane *pane() const { return m_pane; }
    QWidget *membersButton() const { return m_members; }

protected:
    bool event(QEvent *event) override;

private:
    ChatPane *m_pane;
    QWidget *m_members;
};

} // namespace velmora
