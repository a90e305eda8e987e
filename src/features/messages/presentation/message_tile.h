#pragma once

// The rows of a port's chat history: a bubble per message, a centred line per event, and the
// cards of documents a message mentions.

#include "core/icons/app_icons.h"
#include "core/widgets/controls/pressable.h"
#include "features/messages/data/message.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmora {

class MentionText;

// What the chat pane does with taps on its rows.
struct MessageHandlers {
    std::function<void(const MentionedTask &)> onTask;
    std::function<void(const MentionedDocument &)> onDoc;
    std::function<void(const Message &)> onActions;
};

// The icon of a document's kind.
AppIcons documentIcon(const QString &kind);

// The widest a bubble may be in a window of this width: 0.78 of it, within 240..520.
double bubbleMaxWidth(double windowWidth);

// A mentioned document as a card: kind icon, name, and "#KEY · EXT · size".
class FileCard : public Pressable {
    Q_OBJECT
public:
    FileCard(MentionedDocument doc, Action onOpen, QWidget *parent = nullptr);

    const MentionedDocument &doc() const { return m_doc; }
    // The second line.
    QString detail() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MentionedDocument m_doc;
};

// One message of a run: at the end side for the user's own, with the author's avatar and name
// before the first of another author's run. A secondary click or a long press asks for actions.
class MessageBubble : public QWidget {
    Q_OBJECT
public:
    MessageBubble(Message message, qint64 me, bool showAuthor, MessageHandlers handlers, QWidget *parent = nullptr);

    const Message &message() const { return m_message; }
    bool isMine() const;
    bool showsAuthor() const { return m_showAuthor; }
    // The author's name as the row shows it.
    QString authorName() const;
    // The bubble itself (the coloured box).
    QWidget *box() const { return m_box; }
    MentionText *text() const { return m_text; }
    QString timeLine() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void build();
    void applyWidth();
    void askActions();

    Message m_message;
    qint64 m_me;
    bool m_showAuthor;
    MessageHandlers m_handlers;
    QWidget *m_box = nullptr;
    MentionText *m_text = nullptr;
    QPointer<QWidget> m_window;
    QTimer m_longPress;
    QPoint m_pressAt;
};

// An event of the port as one centred line: who, what, and when.
class EventLine : public QWidget {
    Q_OBJECT
public:
    EventLine(Message message, qint64 me, MessageHandlers handlers, QWidget *parent = nullptr);

    MentionText *text() const { return m_text; }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();

    Message m_message;
    qint64 m_me;
    MentionText *m_text = nullptr;
    bool m_built = false;
};

} // namespace velmora
