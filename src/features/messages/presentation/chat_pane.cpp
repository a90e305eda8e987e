/*
 * Runs one chat: it loads the history, keeps it fresh, shows it as a scrolling list and marks it
 * read. The pane starts as an empty layout and sets itself up once the app's services can be found
 * around it. From then on, coming to the front, live events and a timer all lead to the same
 * refresh, which merges the newest page into the held messages and rebuilds the rows from a cache.
 * Messages are held newest first and laid out oldest first, and the scroll position is kept as a
 * distance from the bottom. Work runs in coroutines that may outlive the pane, so they check for
 * it after waiting.
 */
#include "features/messages/presentation/chat_pane.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/icons/app_icon.h"
#include "core/layout/widget_scope.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/network/live_client.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/application/chat_clipboard.h"
#include "features/messages/presentation/chat_composer.h"
#include "features/messages/presentation/chat_format.h"
#include "features/messages/presentation/chat_info.h"
#include "features/messages/presentation/mention_text.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr const char *className = "ChatPane";

// Wraps work that nobody awaits, whose exceptions would otherwise go unnoticed. The task is taken
// by value so that it lives in this coroutine's frame while it runs.
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

// The pressable header of a wide pane: the port's avatar, name and member count, a chevron.
class PaneHeader : public Pressable {
public:
    PaneHeader(const PortRef &port, const AppLocalizations &l10n, Action onOpen)
    {
        setAction(std::move(onOpen));
        setAccessibleLabel(port.name);
        setMinimumHeight(64);
        auto *row = new QHBoxLayout(this);
        // The trailing margin of 40 keeps the texts clear of the painted chevron: 16 to the edge,
        // 16 for the icon and 8 between.
        row->setContentsMargins(16, 10, 16 + 16 + 8, 10);
        row->setSpacing(12);
        row->addWidget(new UserAvatar(port.name, std::nullopt, 42, true), 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *name = new DisplayText(port.name, AppTextStyles::body.withWeight(700), &AppColors::textStrong);
        name->setMaxLines(1);
        lines->addWidget(name);
        auto *count = new DisplayText(l10n.commonMembersCount(port.team.size()), AppTextStyles::caption, &AppColors::textMuted);
        count->setMaxLines(1);
        lines->addWidget(count);
        row->addLayout(lines, 1);
    }

protected:
    void pressStateChanged(const PressState &) override { update(); }
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        const Qt::LayoutDirection direction = layoutDirection();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (pressState().highlighted())
            p.fillRect(rect(), colors.surfaceMuted);
        p.setPen(QPen(colors.border, 1));
        // The half pixel puts a one pixel pen exactly on the last row; on a whole coordinate
        // antialiasing would spread it over two.
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        // Computed for left-to-right; paint::visual then gets it together with the layout
        // direction.
        const QRectF chevron(width() - 16 - 16, (height() - 16) / 2.0, 16, 16);
        AppIcon::paint(p, paint::visual(direction, QRectF(rect()), chevron), AppIcons::chevronRight, 1.8, colors.textMuted,
                       direction);
    }
};

// The bar of a closed port in place of the composer.
class ClosedNote : public QWidget {
public:
    explicit ClosedNote(const QString &text)
    {
        auto *row = new QHBoxLayout(this);
        // The leading 40 pixels are room for the lock, which is painted and not part of the
        // layout.
        row->setContentsMargins(16 + 16 + 8, 14, 16, 14);
        auto *note = new DisplayText(text, AppTextStyles::small, &AppColors::textMuted);
        row->addWidget(note, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        const Qt::LayoutDirection direction = layoutDirection();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors.border, 1));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        // Uses the same top margin of 14 as the note, plus one pixel, so the lock stays beside the
        // first line when the text wraps.
        const QRectF lock(16, 14 + 1, 16, 16);
        AppIcon::paint(p, paint::visual(direction, QRectF(rect()), lock), AppIcons::lock, 1.8, colors.textMuted, direction);
    }
};

// A day separator: the day's label as a neutral badge, centred.
QWidget *daySeparator(const QString &label)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("daySeparator"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    // Equal stretches on both sides keep the badge in the middle at its own width.
    layout->addStretch(1);
    layout->addWidget(new StatusBadge(label, BadgeTone::neutral));
    layout->addStretch(1);
    return row;
}

} // namespace

ChatPane::ChatPane(ChatThread thread, MessagesApi api, qint64 me, OnLast onLast, std::function<void()> onRead, bool showHeader,
                   QWidget *parent)
    : QWidget(parent), m_thread(std::move(thread)), m_api(std::move(api)), m_me(me), m_onLast(std::move(onLast)),
      m_onRead(std::move(onRead)), m_showHeader(showHeader),
      m_toNewest(this, AppMotion::transition, 0, QEasingCurve::OutCubic)
{
    // Only the empty layout is made here, since a widget under construction may not yet stand
    // where the services are found. setUp fills it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

ChatPane::~ChatPane()
{
    // A pasted picture's folder is ours; other files are left alone.
    if (m_pendingImage)
        releasePasted(*m_pendingImage);
}

void ChatPane::start(QCoro::Task<void> task)
{
    // The coroutine runs at once up to its first wait, and dropping the task object does not
    // cancel it. It can therefore resume after the pane is gone, which is why the loading methods
    // hold a QPointer to it.
    auto running = guarded(std::move(task));
}

bool ChatPane::event(QEvent *event)
{
    // Either event may be the first to arrive with the services in reach. An unset m_services also
    // means that setUp has not run, so it runs once.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && !m_services
        && WidgetScope<AppServices>::find(this))
        setUp();
    return QWidget::event(event);
}

void ChatPane::setUp()
{
    // Set first, because the rest of setUp and what it starts go through the services, and event
    // takes it as the sign that setup is done.
    m_services = &AppServicesScope::of(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (m_showHeader) {
        m_header = new PaneHeader(m_thread.port, l10n, [this] { start(showPortInfo(this, m_thread.port, m_me)); });
        layout->addWidget(m_header);
    }
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    // A closed port gets the note and no composer, so m_composer is not created here for such a
    // chat.
    if (m_thread.port.isClosed()) {
        m_closedNote = new ClosedNote(l10n.chatClosedNote());
        layout->addWidget(m_closedNote);
    } else {
        m_composer = new ChatComposer;
        m_composer->onPick = [this](const MentionOption &option) { _pick(option); };
        m_composer->onSend = [this] { start(_send()); };
        m_composer->onAttach = [this] { start(_attach()); };
        m_composer->onPaste = [this] { start(_paste()); };
        // Deliberately does nothing; text changes are taken from the editor's own signal below.
        m_composer->onChanged = [](const QString &) {};
        m_composer->onCancelEdit = [this] { _cancelEdit(); };
        m_composer->onRemoveImage = [this] { setPendingImage(std::nullopt); };
        layout->addWidget(m_composer);
        connect(m_composer->editor(), &QPlainTextEdit::textChanged, this, [this] { _detect(); });
        // Moving the cursor without typing can also enter or leave a mention, so both signals lead
        // to the same detection.
        connect(m_composer->editor(), &QPlainTextEdit::cursorPositionChanged, this, [this] { _detect(); });
    }
    _body();

    // First of the three ways to a refresh; the poll timer and the live events follow. The
    // subscriptions are held in members, and _refresh itself decides whether there is anything to
    // do.
    m_front = services().listenFront([this] { start(_refresh()); });
    armPoll();
    m_live = services().live().of({QStringLiteral("message"), QStringLiteral("ready")}).listen([this](const LiveEvent &e) {
        // A "ready" event refreshes whatever port it names, while a message counts only when it
        // belongs to this chat.
        if (e.type == QLatin1String("ready") || e.port == m_thread.port.id)
            start(_refresh());
    });
    // Started last, when the body layout that its first _body call fills is in place.
    start(_loadFirst());
}

void ChatPane::armPoll()
{
    // Each tick arms the next one, also when the stream is up and nothing is fetched, so polling
    // takes over by itself once the stream drops.
    m_poll = services().startTimer()(pollInterval, [this] {
        // While the stream is up its events keep the history fresh.
        if (!services().live().connected().value())
            start(_refresh());
        armPoll();
    });
}

void ChatPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows that come from the window system, such as restoring a minimised window, are not a
    // return to this chat.
    if (event->spontaneous())
        return;
    // Shown again after a tab switch or a page on top: catch up once.
    if (m_shown && m_services)
        start(_refresh());
    // The first show only sets this mark, because _loadFirst already fetches the history then.
    m_shown = true;
}

bool ChatPane::isInFront() const
{
    // False before setUp. Being visible is not enough: the services must also report the app in
    // front, so a chat in a background window is neither refreshed nor marked read.
    return m_services && isVisible() && m_services->inFront();
}

void ChatPane::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_services) {
        // Cached rows carry texts in the old language and would be reused as unchanged, so they go
        // first.
        dropRows();
        // Without a list there is a placeholder or spinner to replace, and rebuildRows would have
        // no layout to fill.
        if (m_messages.isEmpty() || !m_scroll)
            _body();
        else
            rebuildRows();
    }
    QWidget::changeEvent(event);
}

QList<QWidget *> ChatPane::rows() const
{
    QList<QWidget *> out;
    // Rows are deleted later by the event loop or together with their view, so entries that have
    // become null are skipped.
    for (const QPointer<QWidget> &row : m_rows)
        if (row)
            out << row;
    return out;
}

// ---- body ---------------------------------------------------------------------------------

void ChatPane::_body()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QWidget *next = nullptr;
    // A placeholder is chosen only while there are no messages, in the order loading, error,
    // empty. With messages on screen, neither a running load nor an error replaces the list.
    if (m_loading && m_messages.isEmpty()) {
        next = new LoadingSpinner;
    } else if (m_messages.isEmpty() && m_loadError) {
        next = new ErrorState(m_loadError, [this] { start(_loadFirst()); });
    } else if (m_messages.isEmpty()) {
        auto *note = new DisplayText(m_thread.port.isClosed() ? l10n.chatNoMessages() : l10n.chatSayHello(),
                                     AppTextStyles::body, &AppColors::textMuted);
        note->setAlignment(Qt::AlignHCenter);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addStretch(1);
        column->addWidget(note);
        column->addStretch(1);
        next = box;
    }
    if (next) {
        if (m_view)
            m_view->deleteLater();
        // The old view is deleted only later, so every pointer into it is cleared now. A null
        // m_scroll tells the other methods that there is no list and makes the next call here
        // build one.
        m_scroll = nullptr;
        m_rowsHost = nullptr;
        m_rowsLayout = nullptr;
        m_rows.clear();
        m_cache.clear(); // the rows go with the old view
        m_view = next;
        m_bodyLayout->addWidget(next);
        return;
    }
    // An existing list is kept and only its rows are rebuilt, which preserves the reader's scroll
    // position across refreshes.
    if (!m_scroll) {
        if (m_view)
            m_view->deleteLater();
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *host = new QWidget;
        host->setAutoFillBackground(false);
        // Message text is selectable with the mouse; its copy goes where the program's copies go.
        new TextSelectionArea(host, [this](const QString &text) { services().clipboard().setText(text); });
        m_rowsLayout = new QVBoxLayout(host);
        m_rowsLayout->setContentsMargins(16, 12, 16, 12);
        m_rowsLayout->setSpacing(6);
        scroll->setWidget(host);
        // The view keeps its distance from the newest end while rows come and go above it.
        QScrollBar *bar = scroll->verticalScrollBar();
        m_lastMax = bar->maximum();
        // The distance is recorded only while the range is the one last seen. A value that moves
        // because the range changed is not the reader's doing and must not overwrite it.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (bar->maximum() == m_lastMax)
                m_fromBottom = bar->maximum() - value;
        });
        // The reader scrolled near the top of what is built: build the next older rows. Only the
        // reader's own scrolling counts, not the range settling after a rebuild.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
            // One drag or key repeat triggers many actions; the flag folds them into a single
            // pending check.
            if (m_growing)
                return;
            m_growing = true;
            // Queued because Qt emits actionTriggered before the bar's value is updated; checked
            // directly, the test below would see the old position.
            QMetaObject::invokeMethod(this, [this, bar] {
                m_growing = false;
                // Grows only within one viewport height of the top and only while loaded messages
                // are still unbuilt. Fetching more from the server is left to the button.
                if (!m_scroll || bar->value() >= m_scroll->viewport()->height() || m_window >= m_messages.size())
                    return;
                m_window += windowStep;
                rebuildRows();
            }, Qt::QueuedConnection);
        });
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
            m_lastMax = max;
            // With the maximum at 1000 and the value at 900 the distance is 100. If older rows
            // raise the maximum to 1400, the value becomes 1300 and the same messages stay in
            // view.
            bar->setValue(max - m_fromBottom);
        });
        m_fromBottom = 0;
        m_rowsHost = host;
        m_scroll = scroll;
        m_view = scroll;
        m_bodyLayout->addWidget(scroll);
    }
    rebuildRows();
}

MessageHandlers ChatPane::_handlers()
{
    MessageHandlers handlers;
    handlers.onTask = [this](const MentionedTask &task) { start(_openTask(task)); };
    handlers.onDoc = [this](const MentionedDocument &doc) { start(showDocumentInfo(this, doc, m_thread.port)); };
    handlers.onActions = [this](const Message &message) { start(_actions(message)); };
    return handlers;
}

// Empties the layout and fills it again from m_messages. Deleting a layout item does not delete
// its widget, so rows survive in the cache and are put back. Needs m_rowsLayout, so callers make
// sure the list exists.
void ChatPane::rebuildRows()
{
    // Rows of messages that did not change are kept: a refresh or a new message builds only what is new.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0))
        delete item;
    if (m_olderButton)
        m_olderButton->deleteLater();
    m_olderButton = nullptr;
    m_rows.clear();
    // Takes the spare height above the rows, so a short history sits at the bottom next to the
    // composer.
    m_rowsLayout->addStretch(1);
    const qsizetype shown = std::min<qsizetype>(m_window, m_messages.size());
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The button stands above the oldest loaded message, so only once every loaded row is built.
    if (m_hasMore && shown == m_messages.size()) {
        m_olderButton = new AppButton(l10n.chatLoadOlder(), [this] { start(_loadOlder()); }, AppButtonVariant::secondary);
        m_olderButton->setLoading(m_loadingOlder);
        m_rowsLayout->addWidget(m_olderButton, 0, Qt::AlignHCenter);
    }
    // Rows still wanted are moved from here into the new cache, and whatever is left at the end
    // belongs to no shown message.
    QHash<qint64, RowEntry> previous = std::move(m_cache);
    m_cache.clear();
    const MessageHandlers handlers = _handlers();
    const auto authorOf = [](const Message &x) { return x.user ? std::optional(x.user->id) : std::nullopt; };
    // Index 0 is the newest message, so counting down adds the oldest row first. With a window of
    // 30 and 100 messages, rows 29 to 0 are built.
    for (qsizetype i = shown - 1; i >= 0; --i) {
        const Message &m = m_messages[i];
        // Taken from all loaded messages, not just the built ones, so the top row gets the right
        // separator and author even when its neighbour is not shown.
        const Message *older = i + 1 < m_messages.size() ? &m_messages[i + 1] : nullptr;
        const bool newDay = !older || !sameDay(older->createdAt, m.createdAt);
        // newDay is true when there is no older message, so the pointer is read only when it is
        // set. The author is repeated after a new day, after an event line and when the sender
        // changes.
        const bool showAuthor = newDay || older->kind == MessageKind::event || authorOf(*older) != authorOf(m);
        RowEntry entry{m, showAuthor, newDay ? dayLabel(this, m.createdAt) : QString(), nullptr, nullptr};
        const auto old = previous.find(m.id);
        if (old != previous.end()) {
            // A row is reused only if its message and its author line are both unchanged. Taking
            // it out leaves null behind, which keeps the clean-up at the end from deleting it.
            if (old->row && old->message == m && old->showAuthor == showAuthor)
                entry.row = std::exchange(old->row, nullptr);
            // Compared by label, so after midnight a "Today" that has turned into "Yesterday" gets
            // a new badge.
            if (old->separator && newDay && old->day == entry.day)
                entry.separator = std::exchange(old->separator, nullptr);
        }
        if (newDay) {
            if (!entry.separator)
                entry.separator = daySeparator(entry.day);
            m_rows << entry.separator;
            m_rowsLayout->addWidget(entry.separator);
        }
        if (!entry.row)
            entry.row = m.kind == MessageKind::event ? static_cast<QWidget *>(new EventLine(m, m_me, handlers))
                                                     : new MessageBubble(m, m_me, showAuthor, handlers);
        m_rows << entry.row;
        m_rowsLayout->addWidget(entry.row);
        m_cache.insert(m.id, entry);
    }
    for (const RowEntry &gone : std::as_const(previous))
        for (QWidget *w : {gone.row.data(), gone.separator.data()})
            if (w) {
                // Out of the layout but still a child of the host until it is deleted, so it is
                // hidden at once or it would linger over the new rows.
                w->hide();
                w->deleteLater();
            }
}

// Removes every cached row so that the next rebuild makes all of them anew. The caller has to
// rebuild afterwards, or the list stays empty.
void ChatPane::dropRows()
{
    for (const RowEntry &entry : std::as_const(m_cache))
        for (QWidget *w : {entry.row.data(), entry.separator.data()})
            if (w) {
                w->hide();
                w->deleteLater();
            }
    m_cache.clear();
}

void ChatPane::scrollToNewest(bool animated)
{
    if (!m_scroll)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!animated) {
        m_fromBottom = 0;
        bar->setValue(bar->maximum());
        return;
    }
    // The animation runs on the distance from the bottom, not on the bar's value, so rows arriving
    // on the way do not shift its target.
    m_toNewest.jumpTo(m_fromBottom);
    m_toNewest.setOnStep([this] {
        // The list can be replaced by a placeholder while the animation runs, so the bar is looked
        // up afresh at each step.
        if (!m_scroll)
            return;
        m_fromBottom = int(m_toNewest.value());
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum() - m_fromBottom);
    });
    m_toNewest.animateTo(0);
    // An animation that finished at once may not have stepped, so the end position is set
    // directly.
    if (!m_toNewest.isRunning()) {
        m_fromBottom = 0;
        bar->setValue(bar->maximum());
    }
}

void ChatPane::notifyLast()
{
    // The first message is the newest; an empty chat reports that there is none.
    if (m_onLast)
        m_onLast(m_messages.isEmpty() ? std::nullopt : std::optional(m_messages.first()));
}

// ---- loading ------------------------------------------------------------------------------

QCoro::Task<void> ChatPane::_loadFirst()
{
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api; // the request keeps its own client, whatever becomes of the pane
    const qint64 port = m_thread.port.id;
    // Both are set before _body so that it shows the spinner, also when this is a retry from the
    // error view.
    m_loading = true;
    m_loadError = nullptr;
    _body();
    try {
        auto pageTask = api.page(port, 1);
        MessagePage page = co_await std::move(pageTask);
        if (!self)
            co_return;
        m_messages = std::move(page.items);
        m_hasMore = page.hasMore;
        m_pageCount = 1;
        // A fresh load goes back to one step of built rows, however far the reader had scrolled
        // before.
        m_window = windowStep;
        m_loading = false;
        _body();
        // Comes after _body, which creates the scroll area this needs.
        scrollToNewest();
        notifyLast();
        auto markReadTask = _markRead();
        co_await std::move(markReadTask);
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        // Kept for _body, which shows it with a retry that runs this method again. The mention
        // sources are then not requested.
        m_loadError = std::current_exception();
        m_loading = false;
        _body();
        co_return;
    }
    // Fetched once the messages are on screen. A failure here is only logged by guarded and leaves
    // the history as it is.
    auto mentionSourcesTask = api.mentionSources(port);
    QList<MentionSource> sources = co_await std::move(mentionSourcesTask);
    if (self)
        m_sources = std::move(sources);
}

QCoro::Task<void> ChatPane::_loadOlder()
{
    // Also set while the button shows its spinner, so a second press does not request the same
    // page again.
    if (m_loadingOlder)
        co_return;
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api;
    m_loadingOlder = true;
    if (m_olderButton)
        m_olderButton->setLoading(true);
    try {
        auto pageTask = api.page(m_thread.port.id, m_pageCount + 1);
        MessagePage page = co_await std::move(pageTask);
        if (!self)
            co_return;
        // New messages push older ones onto later pages. If 9, 8, 7 are held and 10 arrives, the
        // next page may begin with 7 again, which is skipped by its id.
        QSet<qint64> ids;
        for (const Message &m : std::as_const(m_messages))
            ids.insert(m.id);
        for (const Message &m : std::as_const(page.items))
            if (!ids.contains(m.id))
                m_messages.append(m);
        ++m_pageCount;
        m_hasMore = page.hasMore;
        m_window = m_messages.size(); // asked for: every loaded row is built
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        m_hasMore = false;
        // A page beyond the last answers 404: paging simply ends.
        if (error.statusCode() != 404)
            showToast(this, errorText(L10nContext::l10n(this), error), ToastTone::error);
    }
    if (!self)
        co_return;
    m_loadingOlder = false;
    _body();
}

QCoro::Task<void> ChatPane::_refresh()
{
    // Loads in progress, other pending work and a pane nobody sees all skip the refresh. It is not
    // queued; a later event, tick or return to the front asks again.
    if (m_loading || m_loadingOlder || m_busy > 0 || !isInFront())
        co_return;
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api;
    try {
        auto pageTask = api.page(m_thread.port.id, 1);
        MessagePage page = co_await std::move(pageTask);
        if (!self)
            co_return;
        // Remembered before the list is replaced, to tell afterwards whether something newer has
        // come in.
        const std::optional<qint64> newestBefore = m_messages.isEmpty() ? std::nullopt : std::optional(m_messages.first().id);
        QList<Message> kept;
        if (!page.items.isEmpty()) {
            // The page replaces everything from its oldest id up, and only older messages are
            // kept. Holding 9, 8, 7, 6 and receiving 10, 9, 8 gives 10, 9, 8, 7, 6. A held message
            // in the page's range that the page lacks disappears, and an empty page clears the
            // list.
            const qint64 oldest = page.items.last().id;
            QSet<qint64> fresh;
            for (const Message &m : std::as_const(page.items))
                fresh.insert(m.id);
            // Never one message twice, even where ids do not follow the order of the history.
            for (const Message &m : std::as_const(m_messages))
                if (m.id < oldest && !fresh.contains(m.id))
                    kept.append(m);
        }
        // Only when nothing older is held does this page tell whether more can be loaded;
        // otherwise its answer is about messages already here.
        if (kept.isEmpty())
            m_hasMore = page.hasMore;
        const qsizetype before = m_messages.size();
        m_messages = page.items + kept;
        m_window += std::max<qsizetype>(0, m_messages.size() - before); // new ones do not push built rows out
        _body();
        notifyLast();
        const std::optional<qint64> newestNow = m_messages.isEmpty() ? std::nullopt : std::optional(m_messages.first().id);
        // Marks read only for a new newest message or when an earlier attempt was put off, so
        // quiet polling sends no such requests.
        if (newestNow != newestBefore || m_readOwed)
            co_await _markRead();
    } catch (...) {
        // The next event or tick tries again.
    }
}

QCoro::Task<void> ChatPane::_markRead()
{
    // Nobody saw it: marked once the pane is in front again.
    if (!isInFront()) {
        m_readOwed = true;
        co_return;
    }
    // Cleared before the request, so a pane that leaves the front later can owe a new one.
    m_readOwed = false;
    QPointer<ChatPane> self(this);
    MessagesApi api = m_api;
    // Copied so that the unread counts are still updated when the pane is destroyed during the
    // request; only the callback needs the pane itself.
    AppServices *services = m_services;
    try {
        auto markReadTask = api.markRead(m_thread.port.id);
        const QMap<qint64, qint64> counts = co_await std::move(markReadTask);
        services->setUnreadMessages(counts);
        if (self && m_onRead)
            m_onRead();
    } catch (...) {
        // Tried again after the next refresh that brings something new.
    }
}

// ---- ChatPage -----------------------------------------------------------------------------

ChatPage::ChatPage(ChatThread thread, MessagesApi api, qint64 me, ChatPane::OnLast onLast, std::function<void()> onRead,
                   QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Copied before the thread is moved into the pane, as the title and the members button still
    // need it.
    const PortRef port = thread.port;
    // Built without its own header, because the scaffold already shows the port's name and the
    // members button opens the same sheet.
    m_pane = new ChatPane(std::move(thread), std::move(api), me, std::move(onLast), std::move(onRead), false);
    auto *members = new AppIconButton(AppIcons::users, QStringLiteral(" "), {});
    // Set after construction because the action captures the button itself, which serves as the
    // sheet's context.
    members->setAction([members, port, me] { auto running = guarded(showPortInfo(members, port, me)); });
    m_members = members;
    auto *scaffold = new AppScaffold(port.name, {members}, m_pane);
    layout->addWidget(scaffold);
}

bool ChatPage::event(QEvent *event)
{
    // The tooltip comes from the catalogue once the page is in the view tree.
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)
        if (WidgetScope<const AppLocalizations>::find(this))
            static_cast<AppIconButton *>(m_members)->setTooltipText(L10nContext::l10n(this).commonMembers());
    return QWidget::event(event);
}

} // namespace velmora
