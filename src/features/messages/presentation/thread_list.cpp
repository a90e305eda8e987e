#include "features/messages/presentation/thread_list.h"

#include "app/app_services.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icons.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/application/mentions.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The message as it reads: mentions by their names, documents by their keys.
QString readable(const Message &message)
{
    QString out;
    for (const MessagePart &part : splitMessage(message, true))
        out += part.text;
    return out;
}

// Line breaks of a one-line text as spaces.
QString oneLine(QString text)
{
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029), QChar(0x85)})
        text.replace(c, u' ');
    return text;
}

} // namespace

QList<ChatThread> sortThreads(const QList<ChatThread> &threads)
{
    QList<ChatThread> sorted = threads;
    const auto when = [](const ChatThread &t) { return t.last ? t.last->createdAt.toMSecsSinceEpoch() : qint64(0); };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ChatThread &a, const ChatThread &b) {
        if (a.port.isClosed() != b.port.isClosed())
            return !a.port.isClosed();
        return when(a) > when(b);
    });
    return sorted;
}

QList<ChatThread> filterThreads(const QList<ChatThread> &threads, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return threads;
    QList<ChatThread> out;
    for (const ChatThread &t : threads) {
        bool match = t.port.name.toLower().contains(q);
        for (const TeamMember &member : t.port.team)
            match = match || member.user.displayName().toLower().contains(q) || member.user.username.toLower().contains(q);
        match = match || (t.last && readable(*t.last).toLower().contains(q));
        if (match)
            out.append(t);
    }
    return out;
}

QString lastLine(const QWidget *context, const ChatThread &thread, qint64 me)
{
    const AppLocalizations &l10n = L10nContext::l10n(context);
    if (!thread.last)
        return l10n.chatNoMessagesYet();
    const Message &m = *thread.last;
    // A name keeps its own direction inside the line.
    const QString who = !m.user                ? l10n.chatDeletedUser()
                        : m.user->id == me     ? l10n.commonYou()
                                               : isolated(oneLine(m.user->displayName()));
    // The service's text keeps its own direction too, its end punctuation with it.
    if (m.kind == MessageKind::event)
        return who + u' ' + isolated(oneLine(readable(m)));
    if (m.deletedAt)
        return who + QStringLiteral(": ") + l10n.chatMessageDeleted();
    const QString text = oneLine(readable(m));
    return who + QStringLiteral(": ") + (text.isEmpty() ? l10n.chatPhoto() : isolated(text));
}

// ---- ThreadTile ---------------------------------------------------------------------------

ThreadTile::ThreadTile(const ChatThread &thread, qint64 unread, bool selected, qint64 me, Action onTap, QWidget *parent)
    : Pressable(parent), m_thread(thread), m_unread(unread), m_me(me)
{
    setMinimumHeight(int(minHeight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_avatarHost = new QWidget;
    m_avatarHost->setFixedSize(int(avatarSize), int(avatarSize));
    row->addWidget(m_avatarHost, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    m_name = new DisplayText({}, AppTextStyles::body, &AppColors::textStrong);
    m_name->setMaxLines(1);
    first->addWidget(m_name, 1);
    m_age = new DisplayText({}, AppTextStyles::caption, &AppColors::textMuted);
    m_age->setMaxLines(1);
    first->addWidget(m_age);
    lines->addLayout(first);
    m_secondRow = new QHBoxLayout;
    m_secondRow->setSpacing(8);
    m_line = new DisplayText({}, AppTextStyles::small, &AppColors::textMuted);
    m_line->setMaxLines(1);
    m_secondRow->addWidget(m_line, 1);
    lines->addLayout(m_secondRow);
    row->addLayout(lines, 1);
    for (QWidget *child : {m_avatarHost, static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_age),
                           static_cast<QWidget *>(m_line)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAction(std::move(onTap));
    setSelected(selected);
    restyle();
}

void ThreadTile::present(const ChatThread &thread, qint64 unread, bool selected, qint64 me)
{
    const bool same = thread == m_thread && unread == m_unread && me == m_me && selected == this->selected().value_or(false);
    if (same)
        return;
    m_thread = thread;
    m_unread = unread;
    m_me = me;
    setSelected(selected);
    restyle();
}

CountBadge *ThreadTile::badge() const
{
    return m_badge;
}

void ThreadTile::restyle()
{
    const PortRef &port = m_thread.port;
    setAccessibleLabel(port.name);
    if (!m_avatar || m_avatar->name() != port.name) {
        delete m_avatar;
        m_avatar = new UserAvatar(port.name, std::nullopt, avatarSize, true, m_avatarHost);
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avatar->setGeometry(0, 0, int(avatarSize), int(avatarSize));
        m_avatar->show();
    }
    if (port.isClosed()) {
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_avatar->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_avatar);
            m_avatar->setGraphicsEffect(fade);
        }
        fade->setOpacity(closedOpacity);
    } else {
        m_avatar->setGraphicsEffect(nullptr);
    }
    const bool unread = m_unread >= 1;
    m_name->setText(oneLine(port.name));
    m_name->setWeight(unread ? 700 : 600);
    const bool hasLast = bool(m_thread.last);
    m_age->setVisible(hasLast);
    const bool inTree = WidgetScope<const AppLocalizations>::find(this) && WidgetScope<AppServices>::find(this);
    if (hasLast && inTree)
        m_age->setText(DateFormatting(this).timeAgo(L10nContext::l10n(this), m_thread.last->createdAt,
                                                    AppServicesScope::of(this).now()));
    if (inTree)
        m_line->setText(lastLine(this, m_thread, m_me));
    m_line->setWeight(unread ? 600 : 400);
    m_line->setColorRole(unread ? &AppColors::textStrong : &AppColors::textMuted);
    if (unread) {
        const QString count = m_unread >= 100 ? QStringLiteral("99+") : QString::number(m_unread);
        if (!m_badge) {
            m_badge = new CountBadge(count, 20, true);
            m_secondRow->addWidget(m_badge, 0, Qt::AlignVCenter);
        }
        m_badge->setText(count);
        if (inTree)
            m_badge->setAccessibleName(L10nContext::l10n(this).chatUnread(int(m_unread)));
    } else if (m_badge) {
        m_badge->hide();
        m_badge->deleteLater();
        m_badge = nullptr;
    }
    update();
}

QColor ThreadTile::background() const
{
    const AppColors &colors = AppThemeContext::colors(this);
    if (selected().value_or(false))
        return colors.accentSoft;
    if (pressState().highlighted())
        return colors.surfaceAlt;
    return Qt::transparent;
}

void ThreadTile::pressStateChanged(const PressState &state)
{
    Pressable::pressStateChanged(state);
    update();
}

void ThreadTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (pressState().focused) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppThemeContext::colors(this).accentRing, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
}

void ThreadTile::changeEvent(QEvent *event)
{
    // The catalogue texts and the age follow the language; the first polish is when the view tree is there.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange
        || event->type() == QEvent::ParentChange)
        restyle();
    Pressable::changeEvent(event);
}

// ---- ThreadList ---------------------------------------------------------------------------

ThreadList::ThreadList(AppTextField *search, std::function<void(const QString &)> onSearch, OnOpen onOpen, QWidget *parent)
    : QWidget(parent), m_search(search), m_onSearch(std::move(onSearch)), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 8);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    connect(m_search, &AppTextField::changed, this, [this](const QString &text) {
        fill();
        if (m_onSearch)
            m_onSearch(text);
    });

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(8, 0, 8, 12);
    m_rows->setSpacing(2);
    m_scroll->setWidget(rows);
    layout->addWidget(m_scroll, 1);
}

void ThreadList::present(const QList<ChatThread> &threads, const QMap<qint64, qint64> &unread,
                         std::optional<qint64> selected, qint64 me)
{
    m_threads = threads;
    m_unread = unread;
    m_selected = selected;
    m_me = me;
    fill();
}

QList<ThreadTile *> ThreadList::tiles() const
{
    QList<ThreadTile *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *tile = qobject_cast<ThreadTile *>(m_rows->itemAt(i)->widget()))
            out << tile;
    return out;
}

void ThreadList::fill()
{
    if (!WidgetScope<const AppLocalizations>::find(this))
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Tiles are kept by port, so a new count or last line keeps the row and its focus.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !qobject_cast<ThreadTile *>(w)) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_completed = nullptr;
    m_noMatch = nullptr;
    const QString query = m_search->text();
    const QList<ChatThread> shown = filterThreads(sortThreads(m_threads), query);
    QHash<qint64, ThreadTile *> kept;
    const auto place = [&](const ChatThread &t) {
        const qint64 id = t.port.id;
        const qint64 count = m_unread.value(id, 0);
        const bool selected = m_selected && *m_selected == id;
        ThreadTile *tile = m_tiles.take(id);
        if (tile)
            tile->present(t, count, selected, m_me);
        else
            tile = new ThreadTile(t, count, selected, m_me, [this, id] {
                for (const ChatThread &thread : std::as_const(m_threads))
                    if (thread.port.id == id && m_onOpen) {
                        m_onOpen(thread);
                        return;
                    }
            });
        kept.insert(id, tile);
        m_rows->addWidget(tile);
        tile->show();
    };
    for (const ChatThread &t : shown)
        if (!t.port.isClosed())
            place(t);
    bool anyClosed = false;
    for (const ChatThread &t : shown) {
        if (!t.port.isClosed())
            continue;
        if (!anyClosed) {
            anyClosed = true;
            auto *label = new SectionLabel(l10n.chatCompleted());
            auto *section = new QWidget;
            auto *sectionLayout = new QHBoxLayout(section);
            sectionLayout->setContentsMargins(12, 16, 12, 6);
            sectionLayout->addWidget(label);
            m_rows->addWidget(section);
            m_completed = section;
        }
        place(t);
    }
    for (ThreadTile *gone : std::as_const(m_tiles)) {
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = kept;
    if (shown.isEmpty()) {
        m_noMatch = new DisplayText(l10n.chatNoMatches(query.trimmed()), AppTextStyles::small, &AppColors::textMuted);
        m_noMatch->setAlignment(Qt::AlignHCenter);
        m_noMatch->setContentsMargins(16, 32, 16, 0);
        m_rows->addWidget(m_noMatch);
    }
    m_rows->addStretch(1);
}

void ThreadList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_search->setHint(L10nContext::l10n(this).chatSearchHint());
        fill();
    }
    QWidget::changeEvent(event);
}

} // namespace velmora
