// The user's actions in a port's chat: the message sheet, copies, edits, deletion, sending,
// attaching, pasting, uploads and mention suggestions.
#include "features/messages/presentation/chat_pane.h"

#include "app/app_services.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/platform/file_picker.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/l10n_context.h"
#include "features/messages/application/chat_clipboard.h"
#include "features/messages/presentation/chat_composer.h"
#include "features/ports/data/ports_api.h"
#include "l10n/app_localizations.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace velmora {

namespace {

// One tile of a sheet. The key is also what pickItem answers, so it has to be unique within its
// list.
struct SheetItem {
    QString key;
    AppIcons icon;
    QString label;
};

// A small modal of tiles; answers the key of the tile tapped, none when dismissed.
QCoro::Task<std::optional<QString>> pickItem(QWidget *context, std::optional<QString> title, QList<SheetItem> items)
{
    // Not a coroutine itself: it hands on the task of the modal. The builder captures title and
    // items by copy, so it does not depend on this call's parameters.
    return showAppModal<QString>(
        context,
        [title, items](QWidget *parent) -> QWidget * {
            auto *body = new QWidget(parent);
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(8);
            for (const SheetItem &item : items) {
                // Made without a parent: addWidget gives it to body, whose layout this is, and
                // body then owns it.
                auto *tile = new SelectTile(item.label);
                tile->setObjectName(item.key);
                tile->setIcon(item.icon);
                tile->setOneLine(true);
                // The key is copied into the action, because item refers into the builder's list
                // and the tap comes after the builder has returned.
                tile->setAction([tile, key = item.key] { closeModal(tile, key); });
                column->addWidget(tile);
            }
            AppModalOptions options;
            options.title = title;
            options.body = body;
            return new AppModal(options, parent);
        },
        ModalSize::sm);
}

// A document's tile key is this prefix and its id, such as "doc:42", which keeps it apart from the
// fixed keys "text", "image", "edit" and "delete".
const QString docPrefix = QStringLiteral("doc:");

// _attach compares the answer with these keys, so a key changed here alone would leave its tile
// without effect.
QList<SheetItem> attachItems(const AppLocalizations &l10n)
{
    return {{QStringLiteral("image"), AppIcons::image, l10n.chatAttachImage()},
            {QStringLiteral("file"), AppIcons::file, l10n.chatAttachFile()},
            {QStringLiteral("paste"), AppIcons::copy, l10n.chatPaste()}};
}

} // namespace

// ---- the message sheet ----------------------------------------------------------------------

QCoro::Task<void> ChatPane::_actions(Message message)
{
    // A deleted message stays in the list as a tombstone but offers no actions.
    if (message.deletedAt)
        co_return;
    // The pane can be destroyed while an await is pending. This pointer is then null, so it has to
    // be checked after an await before any member is touched; the coroutines below follow the same
    // rule.
    QPointer<ChatPane> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool open = !m_thread.port.isClosed();
    // Editing needs an open port and the user's own message but has no time limit, while canDelete
    // also applies the deadline deleteUntil.
    const bool mayEdit = open && message.user && message.user->id == m_me;
    const bool mayDelete = open && message.canDelete(m_me);
    QList<SheetItem> items;
    if (!message.content.isEmpty())
        items.append({QStringLiteral("text"), AppIcons::copy, l10n.chatCopyText()});
    if (message.imageUrl)
        items.append({QStringLiteral("image"), AppIcons::image, l10n.chatCopyImage()});
    for (const MentionedDocument &doc : std::as_const(message.mentionedDocuments))
        items.append({docPrefix + QString::number(doc.id), AppIcons::file, l10n.chatCopyFile(doc.name)});
    if (mayEdit)
        items.append({QStringLiteral("edit"), AppIcons::edit, l10n.edit()});
    if (mayDelete)
        items.append({QStringLiteral("delete"), AppIcons::trash, l10n.deleteLabel()});
    // With nothing to offer, no empty modal is opened.
    if (items.isEmpty())
        co_return;
    auto pickItemTask = pickItem(this, std::nullopt, items);
    const std::optional<QString> key = co_await std::move(pickItemTask);
    if (!self || !key)
        co_return;
    if (*key == QLatin1String("edit"))
        _startEdit(message);
    else if (*key == QLatin1String("delete"))
        co_await _delete(message);
    else if (*key == QLatin1String("text"))
        _copyText(message);
    else if (*key == QLatin1String("image"))
        co_await _copyImage(message);
    else if (key->startsWith(docPrefix))
        for (const MentionedDocument &doc : std::as_const(message.mentionedDocuments))
            if (docPrefix + QString::number(doc.id) == *key) {
                auto copyFileTask = _copyFile(doc);
                co_await std::move(copyFileTask);
                // Ends at the first match, so a document listed twice in the message is copied
                // once.
                break;
            }
}

void ChatPane::_copyText(const Message &message)
{
    // This is the stored text: a document mentioned as "#ABC" is copied as that key, even though a
    // full split shows its name.
    services().clipboard().setText(message.content);
    showToast(this, L10nContext::l10n(this).chatCopied(), ToastTone::success);
}

QCoro::Task<void> ChatPane::_copyImage(Message message)
{
    QPointer<ChatPane> self(this);
    AppServices *services = m_services;
    auto copyImageTask = copyImage(services->api(), services->clipboard(), message.imageUrl.value_or(QString()));
    const bool copied = co_await std::move(copyImageTask);
    if (!self)
        co_return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    showToast(this, copied ? l10n.chatCopied() : l10n.chatCopyFailed(), copied ? ToastTone::success : ToastTone::error);
}

QCoro::Task<void> ChatPane::_copyFile(MentionedDocument document)
{
    QPointer<ChatPane> self(this);
    // Copied out of the pane, because the fallback after the await uses the clipboard even if the
    // pane is gone by then.
    AppServices *services = m_services;
    auto copyDocumentTask = copyDocument(services->api(), services->clipboard(), document);
    const bool copied = co_await std::move(copyDocumentTask);
    const QString mention = QStringLiteral("#") + document.key;
    // A failed download still leaves something to paste, the document's key as text. This comes
    // before the check of self, so it also happens when the chat was closed meanwhile.
    if (!copied)
        services->clipboard().setText(mention);
    if (!self)
        co_return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Both outcomes put something on the clipboard, so both use the success tone and only the
    // wording differs.
    showToast(this, copied ? l10n.chatCopied() : l10n.portKeyCopied(mention), ToastTone::success);
}

QCoro::Task<void> ChatPane::_delete(Message message)
{
    QPointer<ChatPane> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto showConfirmTask = showConfirm(this, l10n.chatDeleteTitle(), l10n.chatDeleteMessage(), l10n.deleteLabel(),
                                                l10n.cancel(), {.danger = true});
    const bool confirmed = co_await std::move(showConfirmTask);
    if (!self || !confirmed)
        co_return;
    // The action takes its own copy of the api, so the request does not reach into the pane while
    // it runs.
    MessagesApi api = m_api;
    const qint64 id = message.id;
    const ServiceAction remove = [api, id]() mutable { return api.del(id); };
    auto runActionTask = runAction(this, remove);
    const bool done = co_await std::move(runActionTask);
    if (!self || !done)
        co_return;
    for (Message &m : m_messages)
        if (m.id == id) {
            // Starts from an empty message, so the text, image and mentions disappear from the
            // list at once, without a reload. Only what identifies, dates and attributes the row
            // is carried over. deletedAt is the local time, and its presence is what makes
            // _actions refuse the row from now on.
            Message tombstone;
            tombstone.id = m.id;
            tombstone.port = m.port;
            tombstone.kind = m.kind;
            tombstone.createdAt = m.createdAt;
            tombstone.updatedAt = m.updatedAt;
            tombstone.user = m.user;
            tombstone.deletedAt = QDateTime::currentDateTime();
            m = tombstone;
        }
    // The message being edited no longer exists, so the edit ends and its text leaves the field.
    if (m_editing && m_editing->id == id)
        _cancelEdit();
    _body();
    notifyLast();
}

// ---- editing and sending ----------------------------------------------------------------------

void ChatPane::_startEdit(const Message &message)
{
    if (!m_composer)
        return;
    // Set before setPendingImage, whose refresh then already shows the composer in its editing
    // state.
    m_editing = message;
    // An edit sends text only, so a waiting image is dropped, together with its folder if it was
    // pasted.
    setPendingImage(std::nullopt);
    m_composer->setText(message.content);
    m_composer->setCursorPosition(int(m_composer->text().size()));
    refreshComposer();
    m_composer->focusField();
}

void ChatPane::_cancelEdit()
{
    m_editing.reset();
    if (m_composer)
        m_composer->setText(QString());
    refreshComposer();
}

// Runs the action through runAction and answers its result, with the pane counted as busy
// meanwhile. The action is taken by value, so this coroutine keeps its own copy across the await.
QCoro::Task<bool> ChatPane::runBusy(std::function<QCoro::Task<void>()> action)
{
    // Busy counts the operations running: each one ends only its own share.
    struct Share {
        QPointer<ChatPane> pane;
        // A destructor and not a call after the await, so the share also ends when an exception
        // leaves the coroutine. The guarded pointer covers a pane destroyed in the meantime.
        ~Share()
        {
            if (pane)
                pane->setBusy(false);
        }
    };
    // Counted up before share exists, so that each decrement has its increment.
    setBusy(true);
    const Share share{this};
    auto runActionTask = runAction(this, action);
    co_return co_await std::move(runActionTask);
}

void ChatPane::setBusy(bool busy)
{
    // Two operations make 2; when one ends, 1 is left and the composer stays busy. The lower bound
    // keeps a surplus end from making the count negative.
    m_busy = std::max(0, m_busy + (busy ? 1 : -1));
    refreshComposer();
}

void ChatPane::refreshComposer()
{
    if (!m_composer)
        return;
    // The members hold the state and the composer is only told of it. Code that changes m_busy,
    // m_editing or m_pendingImage has to get here for the change to show.
    m_composer->setBusy(m_busy > 0);
    m_composer->setEditing(bool(m_editing));
    m_composer->setImagePath(m_pendingImage);
    m_composer->setSuggestions(_suggestions());
}

// The old path is released before it is overwritten. Setting the same path again releases nothing,
// as its file is still the one waiting to be sent.
void ChatPane::setPendingImage(std::optional<QString> path)
{
    // A pasted bitmap's own folder goes once the picture is sent, replaced or dropped.
    if (m_pendingImage && m_pendingImage != path)
        releasePasted(*m_pendingImage);
    m_pendingImage = std::move(path);
    refreshComposer();
}

void ChatPane::replaceMessage(const Message &message)
{
    // The row keeps its place in the list, and an id that is not listed changes nothing.
    for (Message &m : m_messages)
        if (m.id == message.id)
            m = message;
}

QCoro::Task<void> ChatPane::_send()
{
    // Any counted operation blocks sending, uploads included. As runBusy counts up before it
    // awaits, a second press cannot send the same text twice.
    if (m_busy > 0 || !m_composer)
        co_return;
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api;
    const QString text = m_composer->text().trimmed();
    if (m_editing) {
        // A copy, so that the id and the old text stay the same in here even if m_editing changes
        // during the await.
        const Message edited = *m_editing;
        // The text may be emptied only if an image remains to be shown.
        if (text.isEmpty() && !edited.imageUrl)
            co_return;
        // Unchanged text ends the edit without a request. The comparison uses the trimmed text, so
        // spaces added at either end are no change.
        if (text == edited.content) {
            _cancelEdit();
            co_return;
        }
        std::optional<Message> answer;
        // The action itself returns nothing, so the service's message comes back through answer, a
        // local that stays in this coroutine's frame while it awaits runBusy.
        const ServiceAction save = [api, id = edited.id, text, &answer]() mutable -> QCoro::Task<void> {
            auto editTask = api.edit(id, text);
            answer = co_await std::move(editTask);
        };
        auto runBusyTask = runBusy(save);
        const bool done = co_await std::move(runBusyTask);
        if (!self)
            co_return;
        // Only success ends the edit; after a failure the typed text stays in the field for
        // another try.
        if (done && answer) {
            replaceMessage(*answer);
            _body();
            notifyLast();
            _cancelEdit();
        }
        co_return;
    }
    const std::optional<QString> image = m_pendingImage;
    if (text.isEmpty() && !image)
        co_return;
    std::optional<Message> answer;
    const ServiceAction send = [api, port = m_thread.port.id, text, image, &answer]() mutable -> QCoro::Task<void> {
        auto sendTask = api.send(port, text, image);
        answer = co_await std::move(sendTask);
    };
    auto runBusyTask = runBusy(send);
    const bool done = co_await std::move(runBusyTask);
    if (!self)
        co_return;
    // After a failure the text and the image stay in the composer, and the image file is kept.
    if (!done || !answer)
        co_return;
    m_composer->setText(QString());
    // Must come after the send has ended: it removes the folder of a pasted bitmap, and the upload
    // reads the file from there.
    setPendingImage(std::nullopt);
    // A refresh may have brought it already.
    const bool listed = std::any_of(m_messages.begin(), m_messages.end(), [&](const Message &m) { return m.id == answer->id; });
    if (!listed) {
        // The list runs newest first, so a new message belongs at the front.
        m_messages.prepend(*answer);
        ++m_window; // the built rows above stay built
    }
    _body();
    if (m_onLast)
        m_onLast(*answer);
    scrollToNewest(true);
}

// ---- attaching and pasting ---------------------------------------------------------------------

QCoro::Task<void> ChatPane::_attach()
{
    QPointer<ChatPane> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto pickItemTask = pickItem(this, l10n.chatAttach(), attachItems(l10n));
    const std::optional<QString> key = co_await std::move(pickItemTask);
    if (!self || !key)
        co_return;
    if (*key == QLatin1String("image")) {
        auto attachImageTask = _attachImage();
        co_await std::move(attachImageTask);
    } else if (*key == QLatin1String("file")) {
        engine::FilePickerOptions options;
        options.title = l10n.chatAttachFile();
        const FilePicker &picker = services().filePicker();
        auto pickTask = picker.pick(options);
        const QStringList paths = co_await std::move(pickTask);
        // Only the first path goes on, should the picker answer several.
        if (self && !paths.isEmpty())
            co_await _uploadFiles(paths.mid(0, 1));
    } else if (*key == QLatin1String("paste")) {
        auto pasteTask = _paste();
        co_await std::move(pasteTask);
    }
}

QCoro::Task<void> ChatPane::_attachImage()
{
    QPointer<ChatPane> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const FilePicker &picker = services().filePicker();
    auto pickOneTask = picker.pickOne(l10n.chatAttachImage(), imageTypeGroup(l10n.chatImages()));
    const std::optional<QString> path = co_await std::move(pickOneTask);
    if (!self || !path)
        co_return;
    // Replaces an image already waiting, as a message takes one at most.
    setPendingImage(*path);
    if (m_composer)
        m_composer->focusField();
}

QCoro::Task<void> ChatPane::_paste()
{
    if (!m_composer)
        co_return;
    QPointer<ChatPane> self(this);
    const ClipboardContent content = readClipboard(services().clipboard());
    // Text is used only when the clipboard gave neither files nor a bitmap. A failed read also
    // answers empty and so ends up here.
    if (content.isEmpty()) {
        const QString text = services().clipboard().text();
        if (!text.isEmpty())
            _insert(text);
        co_return;
    }
    if (m_editing) {
        // Only text goes into an edit; a bitmap written for this paste is not needed.
        if (content.fromBitmap)
            for (const QString &path : content.images)
                releasePasted(path);
        co_return;
    }
    // For two pictures and a pdf, the first picture waits for the message, the second is not used,
    // and the pdf is uploaded at once and its key inserted.
    if (const std::optional<QString> image = content.imagePath())
        setPendingImage(*image);
    if (!content.files.isEmpty())
        co_await _uploadFiles(content.files);
    if (self && m_composer)
        m_composer->focusField();
}

QCoro::Task<void> ChatPane::_uploadFiles(QStringList paths)
{
    if (paths.isEmpty())
        co_return;
    QPointer<ChatPane> self(this);
    PortsApi ports(services().api());
    const qint64 port = m_thread.port.id;
    QStringList mentions;
    const ServiceAction upload = [ports, port, paths, &mentions]() mutable -> QCoro::Task<void> {
        QStringList collected;
        // One upload at a time, so the keys keep the order of the paths.
        for (const QString &path : paths) {
            auto uploadTask = ports.upload(port, path);
            const PortDocument doc = co_await std::move(uploadTask);
            collected << QLatin1Char('#') + doc.key();
        }
        // Handed over only when all files are up. If the second of three fails, the exception
        // skips this line and no key is inserted, not even that of the first; files uploaded
        // before it are not taken back.
        mentions = collected;
    };
    auto runBusyTask = runBusy(upload);
    const bool done = co_await std::move(runBusyTask);
    if (!self)
        co_return;
    // Gives "#ABC #DEF " for two files. The closing space keeps the next typed letter from joining
    // the last key, which would then no longer be read as a mention.
    if (done)
        _insert(mentions.join(u' ') + u' ');
}

void ChatPane::_insert(const QString &text)
{
    if (!m_composer)
        return;
    QPlainTextEdit *editor = m_composer->editor();
    QTextCursor cursor = editor->textCursor();
    // Replaces the selection if there is one, otherwise inserts at the caret.
    cursor.insertText(text);
    // textCursor answered a copy, so it is set back to put the editor's caret behind the inserted
    // text.
    editor->setTextCursor(cursor);
    m_composer->focusField();
}

// ---- mentions ----------------------------------------------------------------------------------

void ChatPane::_detect()
{
    if (!m_composer)
        return;
    std::optional<MentionQuery> query;
    // With a selection there is no single place to complete at, so the query stays empty and the
    // suggestions go away.
    if (!m_composer->hasSelection())
        query = typingAt(m_composer->text(), m_composer->cursorPosition());
    const auto same = [](const std::optional<MentionQuery> &a, const std::optional<MentionQuery> &b) {
        if (bool(a) != bool(b))
            return false;
        return !a || (a->trigger == b->trigger && a->query == b->query && a->start == b->start);
    };
    // An unchanged query returns early, so the suggestions are rebuilt only when there is
    // something new to show.
    if (same(query, m_query))
        return;
    // Has to be stored first, since _suggestions reads m_query.
    m_query = query;
    m_composer->setSuggestions(_suggestions());
}

QList<MentionOption> ChatPane::_suggestions() const
{
    if (!m_query)
        return {};
    QList<MentionOption> options;
    // "@" offers the port's team without the user, "#" the loaded tasks and documents.
    if (m_query->trigger == QLatin1String("@")) {
        for (const TeamMember &member : m_thread.port.team)
            if (member.user.id != m_me)
                options << MentionOption::ofPerson(member.user);
    } else {
        for (const MentionSource &source : m_sources)
            options << MentionOption::ofSource(source);
    }
    return filterOptions(options, m_query->query);
}

void ChatPane::_pick(const MentionOption &option)
{
    if (!m_query || !m_composer)
        return;
    // The query holds an index into the text that _detect last saw; applyMention clamps it to the
    // text given here.
    const auto [caret, text] = applyMention(m_composer->text(), *m_query, option.insert);
    m_composer->setText(text);
    // Follows setText, because the position counts in the new text: "hi @bo" completed to "hi @bob
    // " puts the caret at 8.
    m_composer->setCursorPosition(caret);
    m_composer->focusField();
}

// ---- a mentioned task ---------------------------------------------------------------------------

QCoro::Task<void> ChatPane::_openTask(MentionedTask task)
{
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api;
    try {
        // The mention carries only id, key and title, so the full task is fetched before it can be
        // opened.
        auto taskTask = api.task(task.id);
        TaskItem item = co_await std::move(taskTask);
        if (!self)
            co_return;
        // api.tasks() refers into the local copy above, which stays in this coroutine's frame
        // until the await ends, even if the pane goes first.
        auto openChatTaskTask = openChatTask(this, api.tasks(), m_me, m_thread.port, std::move(item));
        co_await std::move(openChatTaskTask);
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        const AppLocalizations &l10n = L10nContext::l10n(this);
        showToast(this, error.statusCode() == 404 ? l10n.chatTaskNoAccess() : errorText(l10n, error), ToastTone::error);
    }
}

} // namespace velmora
