#pragma once

#include "core/observable.h"
#include "features/notifications/data/app_notification.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <exception>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace velmora {

class AppButton;
class AppIconButton;
class AppScaffold;
class AppServices;
class AppLocalizations;
class NotificationTile;
class NotificationsApi;
class Pressable;
class PullToRefresh;
class SegmentedControl;

// A row of the list: a day heading, or a notification under the heading before it.
struct NotificationEntry {
    QString heading;                    // set on heading rows
    std::optional<AppNotification> item; // set on item rows
};

// The notifications tab: the user's notifications newest first under day headings, all or only
// the unread ones, with mark-all, older pages and pull to refresh. It follows the live stream and
// polls only while the stream is down, and once each time its tab is shown again.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageSize = 30;
    static constexpr double maxWidth = 760;

    enum class ContentKind { spinner, error, empty, list };

    explicit NotificationsScreen(std::chrono::milliseconds pollInterval, QWidget *parent = nullptr);
    ~NotificationsScreen() override;

    // Headings "Today", "Yesterday" (the calendar day before, however few hours ago), else the date.
    static QList<NotificationEntry> entriesOf(const QList<AppNotification> &items, const QDateTime &now,
                                              const AppLocalizations &l10n, const QString &languageCode);

    // What the screen holds and shows.
    const QList<AppNotification> &items() const { return m_items; }
    bool unreadOnly() const { return m_unreadOnly; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    bool isMarkingAll() const { return m_markingAll; }
    ContentKind contentKind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    SegmentedControl *filter() const { return m_filter; }
    // The button on a wide window, else the icon button.
    Pressable *markAllControl() const { return m_markAll; }
    QList<NotificationTile *> tiles() const;
    // Null while there is no older page.
    AppButton *showOlderButton() const { return m_showOlder; }
    AppScaffold *scaffold() const { return m_scaffold; }

    // The operations; each is also what the controls call.
    QCoro::Task<void> _load(bool keep = false);
    QCoro::Task<qint64> _count();
    QCoro::Task<void> _poll();
    QCoro::Task<void> _loadMore();
    QCoro::Task<void> _readAll();
    QCoro::Task<void> _markRead(AppNotification notification);
    void _replace(const AppNotification &notification);
    void _open(const AppNotification &notification);
    QCoro::Task<void> _openOnSite(QString address);
    void _switch(bool unreadOnly);
    bool _hasUnread() const;
    QList<NotificationEntry> _entries() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Fire and forget: failures go to the debug log.
    void _start(QCoro::Task<void> task);
    // A mark through runAction: false on any failure.
    QCoro::Task<bool> _send(std::function<QCoro::Task<void>()> action);
    void _armPoll();
    void _onUnread();
    void _rebuild();
    void _content();
    void _fillList();
    void _placeMarkAll();
    QMargins _sidePadding() const;
    NotificationsApi api() const;

    AppServices *m_services;
    std::chrono::milliseconds m_pollInterval;
    Subscription m_pollTimer;
    Subscription m_live;
    Subscription m_unread;

    bool m_unreadOnly = false;
    QList<AppNotification> m_items;
    bool m_hasMore = false;
    bool m_loading = true;
    bool m_markingAll = false;
    std::exception_ptr m_loadError;
    bool m_visible = true;
    bool m_started = false;

    AppScaffold *m_scaffold;
    QWidget *m_toolbarRow;
    QHBoxLayout *m_toolbarLayout;
    SegmentedControl *m_filter;
    Pressable *m_markAll = nullptr;
    std::optional<bool> m_wide;
    QVBoxLayout *m_contentLayout;
    QMargins m_gutter;
    ContentKind m_kind = ContentKind::spinner;
    QWidget *m_content = nullptr;
    PullToRefresh *m_pull = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<qint64, NotificationTile *> m_tiles;
    AppButton *m_showOlder = nullptr;
};

} // namespace velmora
