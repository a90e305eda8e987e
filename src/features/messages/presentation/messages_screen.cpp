#include "features/messages/presentation/messages_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/network/live_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/messages/presentation/chat_pane.h"
#include "features/messages/presentation/thread_list.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "MessagesScreen";

QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

// The one-pixel line between the list and the chat.
class Divider : public QWidget {
public:
    Divider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppThemeContext::colors(this).divider);
    }
};

} // namespace

MessagesScreen::MessagesScreen(std::optional<QString> port, QWidget *parent) : QWidget(parent), m_port(std::move(port))
{
    auto *body = new QWidget;
    m_contentLayout = new QVBoxLayout(body);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    AppTextFieldOptions options;
    options.icon = AppIcons::search;
    options.inputAction = TextInputAction::search;
    options.autocorrect = false;
    m_search = new AppTextField(options);

    m_threadsView = new QWidget;
    auto *row = new QHBoxLayout(m_threadsView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A search edit only redraws: the list filters itself.
    m_list = new ThreadList(m_search, [](const QString &) {}, [this](const ChatThread &thread) { _open(thread); });
    row->addWidget(m_list);
    m_divider = new Divider;
    row->addWidget(m_divider);
    m_sideHost = new QWidget;
    m_sideLayout = new QVBoxLayout(m_sideHost);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sideHost, 1);
    m_threadsView->hide();
    m_contentLayout->addWidget(m_threadsView, 1);

    m_scaffold = new AppScaffold(QString(), {}, body, {}, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
}

MessagesScreen::~MessagesScreen() = default;

void MessagesScreen::_start(QCoro::Task<void> task)
{
    auto running = guarded(std::move(task));
}

bool MessagesScreen::isWide() const
{
    // The window's width, not what the shell leaves.
    return window()->width() >= wideFrom;
}

qint64 MessagesScreen::_me() const
{
    const auto &account = m_services->auth().account();
    return account ? account->id() : 0;
}

MessagesApi &MessagesScreen::api()
{
    if (!m_api)
        m_api.emplace(m_services->api());
    return *m_api;
}

// ---- set-up -------------------------------------------------------------------------------

void MessagesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    // First shown: the services are above us now.
    m_services = &AppServicesScope::of(this);
    _armPoll();
    m_live = m_services->live()
                 .of({QStringLiteral("message"), QStringLiteral("read"), QStringLiteral("ready")})
                 .listen([this](const LiveEvent &) { _start(_refreshQuiet()); });
    _start(_load());
}

void MessagesScreen::_armPoll()
{
    m_poll = m_services->startTimer()(pollInterval, [this] {
        // While the stream is up its events keep the list fresh.
        if (!m_services->live().connected().value())
            _start(_refreshQuiet());
        _armPoll();
    });
}

void MessagesScreen::followRoute(const RouteMatch &match)
{
    if (match.args.port.value_or(QString()) == m_port.value_or(QString()))
        return;
    m_port = match.args.port;
    m_opened = false;
    _selectWanted();
}

// ---- operations ---------------------------------------------------------------------------

QCoro::Task<void> MessagesScreen::_load()
{
    QPointer<MessagesScreen> self(this);
    m_loading = true;
    m_error = nullptr;
    _body();
    MessagesApi &messages = api();
    // Both requests are under way before either is awaited.
    auto threads = messages.threads();
    auto unread = messages.unread();
    std::exception_ptr failure;
    QList<ChatThread> loaded;
    QMap<qint64, qint64> counts;
    try {
        loaded = co_await std::move(threads);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        counts = co_await std::move(unread);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        m_error = failure;
        _body();
        co_return;
    }
    m_threads = loaded;
    m_unread = counts;
    // Quiet answers asked before this load are older than it.
    m_applied = m_issued;
    _selectWanted(true);
    _body();
}

QCoro::Task<void> MessagesScreen::_refreshQuiet()
{
    if (m_loading)
        co_return;
    QPointer<MessagesScreen> self(this);
    const quint64 generation = ++m_issued;
    MessagesApi &messages = api();
    auto recent = messages.recent();
    auto unread = messages.unread();
    QMap<qint64, Message> newest;
    QMap<qint64, qint64> counts;
    bool failed = false;
    try {
        newest = co_await std::move(recent);
    } catch (...) {
        failed = true;
    }
    try {
        counts = co_await std::move(unread);
    } catch (...) {
        failed = true;
    }
    // A failed refresh changes nothing; the next one tries again.
    if (failed || !self || m_loading || generation < m_applied)
        co_return;
    m_applied = generation;
    for (ChatThread &thread : m_threads) {
        const auto found = newest.constFind(thread.port.id);
        if (found != newest.cend() && (!thread.last || found->id >= thread.last->id))
            thread.last = *found;
    }
    m_unread = counts;
    _body();
}

std::optional<ChatThread> MessagesScreen::_wanted() const
{
    if (!m_port || m_port->isEmpty())
        return std::nullopt;
    for (const ChatThread &thread : m_threads)
        if (thread.port.uid == *m_port || QString::number(thread.port.id) == *m_port)
            return thread;
    return std::nullopt;
}

void MessagesScreen::_selectWanted(bool initial)
{
    std::optional<ChatThread> wanted = _wanted();
    if (isWide()) {
        if (!wanted && initial && !m_selected) {
            const QList<ChatThread> sorted = sortThreads(m_threads);
            if (!sorted.isEmpty())
                wanted = sorted.first();
        }
        if (wanted && wanted->port.id != m_selected) {
            m_selected = wanted->port.id;
            _body();
        }
        return;
    }
    if (wanted && !m_opened) {
        m_opened = true;
        // After the frame in front has been drawn.
        QTimer::singleShot(0, this, [this, thread = *wanted] { _start(_openPage(thread)); });
    }
}

void MessagesScreen::_open(const ChatThread &thread)
{
    if (isWide()) {
        m_selected = thread.port.id;
        _body();
        return;
    }
    _start(_openPage(thread));
}

QCoro::Task<void> MessagesScreen::_openPage(ChatThread thread)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<MessagesScreen> self(this);
    const qint64 port = thread.port.id;
    auto *page = new ChatPage(thread, api(), _me(), _onLast(port), _onRead(port));
    auto closing = navigator->pushPage(page);
    co_await std::move(closing);
    if (!self)
        co_return;
    _start(_refreshQuiet());
}

ChatPane::OnLast MessagesScreen::_onLast(qint64 port)
{
    return [self = QPointer<MessagesScreen>(this), port](const std::optional<Message> &message) {
        if (self)
            self->_setLast(port, message);
    };
}

std::function<void()> MessagesScreen::_onRead(qint64 port)
{
    return [self = QPointer<MessagesScreen>(this), port] {
        if (self)
            self->_markRead(port);
    };
}

void MessagesScreen::_setLast(qint64 port, const std::optional<Message> &message)
{
    for (ChatThread &thread : m_threads) {
        if (thread.port.id == port) {
            thread = ChatThread{thread.port, message};
            _body();
            return;
        }
    }
}

void MessagesScreen::_markRead(qint64 port)
{
    // The pane has marked the port read on the service already.
    if (m_unread.value(port, 0) == 0)
        return;
    m_unread.remove(port);
    _body();
}

// ---- view ---------------------------------------------------------------------------------

void MessagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_started && m_shownWide != isWide())
        _body();
}

void MessagesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_started) {
        // The placeholders are made anew in the new language.
        if (m_kind != ContentKind::threads && m_content) {
            delete m_content;
            m_content = nullptr;
        }
        delete m_pick;
        _body();
    }
    QWidget::changeEvent(event);
}

void MessagesScreen::_body()
{
    if (!m_services)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_scaffold->setTitle(l10n.navMessages());
    m_search->setHint(l10n.chatSearchHint());
    const ContentKind kind = m_loading           ? ContentKind::spinner
                             : m_error           ? ContentKind::error
                             : m_threads.isEmpty() ? ContentKind::empty
                                                 : ContentKind::threads;
    if (kind != m_kind || (kind != ContentKind::threads && !m_content) || kind == ContentKind::error) {
        if (m_content && m_content != m_threadsView) {
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = nullptr;
        m_kind = kind;
        switch (kind) {
        case ContentKind::spinner:
            m_content = new LoadingSpinner(24, 2.4);
            break;
        case ContentKind::error:
            m_content = new ErrorState(m_error, [this] { _start(_load()); });
            break;
        case ContentKind::empty:
            m_content = new EmptyState(AppIcons::message, l10n.chatNoConversationsTitle(),
                                       l10n.chatNoConversationsHint());
            break;
        case ContentKind::threads:
            m_content = m_threadsView;
            break;
        }
        if (m_content != m_threadsView)
            m_contentLayout->addWidget(m_content, 1, Qt::AlignCenter);
        m_threadsView->setVisible(kind == ContentKind::threads);
    }
    if (kind != ContentKind::threads) {
        delete m_pane;
        return;
    }
    const bool wide = isWide();
    m_shownWide = wide;
    m_list->present(m_threads, m_unread, wide ? m_selected : std::nullopt, _me());
    _side();
}

void MessagesScreen::_side()
{
    const bool wide = *m_shownWide;
    m_divider->setVisible(wide);
    m_sideHost->setVisible(wide);
    if (wide) {
        m_list->setFixedWidth(listWidth);
    } else {
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const ChatThread *shown = nullptr;
    if (wide && m_selected)
        for (const ChatThread &thread : std::as_const(m_threads))
            if (thread.port.id == *m_selected)
                shown = &thread;
    // A fresh pane per port; none while narrow, where the chat is a page of its own.
    if (m_pane && (!shown || m_pane->thread().port.id != shown->port.id)) {
        m_pane->hide();
        m_pane->deleteLater();
        m_pane = nullptr;
    }
    if (shown && !m_pane) {
        const qint64 port = shown->port.id;
        m_pane = new ChatPane(*shown, api(), _me(), _onLast(port), _onRead(port), true);
        m_sideLayout->addWidget(m_pane, 1);
    }
    if (shown || !wide) {
        if (m_pick) {
            m_pick->hide();
            m_pick->deleteLater();
            m_pick = nullptr;
        }
    } else if (!m_pick) {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        m_pick = new EmptyState(AppIcons::message, l10n.chatPickTitle(), l10n.chatPickHint());
        m_sideLayout->addWidget(m_pick, 1, Qt::AlignCenter);
    }
}

} // namespace velmora
