#pragma once

// The input area of a chat: mention suggestions, the edit banner, the pending image, attach,
// the two-line field and the send button. It keeps no state: the pane sets what it shows and
// gets every action back.

#include "core/widgets/controls/pressable.h"
#include "features/messages/application/mentions.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;

class QVBoxLayout;

namespace velmora {

class AppIconButton;
class AppTextField;
class LoadingSpinner;

// The round send button: the send icon, or a spinner while busy (then it does nothing).
class SendButton : public Pressable {
    Q_OBJECT
public:
    SendButton(QString label, Action onSend, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setLabel(const QString &label);
    QString label() const { return m_label; }

    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    Action m_onSend;
    bool m_busy = false;
    LoadingSpinner *m_spinner;
};

// One suggestion: the person's avatar or the item's icon, its title and its mention text.
class SuggestionRow : public Pressable {
    Q_OBJECT
public:
    SuggestionRow(MentionOption option, Action onTap, QWidget *parent = nullptr);

    const MentionOption &option() const { return m_option; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MentionOption m_option;
};

class ChatComposer : public QWidget {
    Q_OBJECT
public:
    explicit ChatComposer(QWidget *parent = nullptr);

    std::function<void(const MentionOption &)> onPick;
    std::function<void()> onSend;
    std::function<void()> onAttach;
    std::function<void()> onPaste;
    std::function<void(const QString &)> onChanged;
    std::function<void()> onCancelEdit;
    std::function<void()> onRemoveImage;

    void setSuggestions(QList<MentionOption> suggestions);
    void setBusy(bool busy);
    void setEditing(bool editing);
    void setImagePath(std::optional<QString> path);

    // The text as typed: paragraph and line separators read as "\n", no-break spaces kept.
    QString text() const;
    void setText(const QString &text);
    int cursorPosition() const;
    void setCursorPosition(int position);
    // Whether the selection is collapsed (mentions are looked up only then).
    bool hasSelection() const;
    void focusField();

    AppTextField *field() const { return m_field; }
    QPlainTextEdit *editor() const;
    AppIconButton *attachButton() const { return m_attach; }
    SendButton *sendButton() const { return m_send; }
    QWidget *suggestionBox() const { return m_suggestions; }
    QWidget *editBanner() const { return m_banner; }
    QWidget *pendingImage() const { return m_pending; }
    // The file name of a local path, after its last "/" or "\".
    static QString fileNameOf(const QString &path);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retext();
    void rebuildSuggestions();
    void rebuildPending();

    QList<MentionOption> m_options;
    bool m_busy = false;
    bool m_editing = false;
    std::optional<QString> m_imagePath;
    bool m_texted = false; // texts come from the catalogue once the composer is in the view tree

    QVBoxLayout *m_column;
    QScrollArea *m_suggestions;
    QWidget *m_banner;
    QWidget *m_pending;
    AppIconButton *m_attach;
    AppTextField *m_field;
    SendButton *m_send;
};

} // namespace velmora
