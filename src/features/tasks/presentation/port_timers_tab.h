#pragma once

#include "core/observable.h"
#include "features/ports/presentation/port_screen.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/data/timer_entry.h"
#include "features/tasks/data/timer_summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace velmora {

class AppButton;
class AppLocalizations;
class DisplayText;
class ErrorState;
class LiveClock;
class LoadingSpinner;
class PortScroll;

// A stat tile: label, large value (accent while live) and hint.
class _Stat : public QWidget {
    Q_OBJECT
public:
    _Stat(const QString &label, const QString &value, const QString &hint, bool highlighted, QWidget *parent = nullptr);
    DisplayText *value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_value;
};

// A bordered card: bold title, muted subtitle and the body stretched to its width.
class _Card : public QWidget {
    Q_OBJECT
public:
    _Card(const QString &title, const QString &subtitle, QWidget *body, QWidget *parent = nullptr);
    QWidget *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_body;
};

// One line of muted text.
class _Empty : public QWidget {
    Q_OBJECT
public:
    explicit _Empty(const QString &text, QWidget *parent = nullptr);
};

// A labelled bar: avatar, label, running dot and value over a track filled to the share.
class _Bar : public QWidget {
    Q_OBJECT
public:
    _Bar(const QString &label, double share, const QString &value, QWidget *avatar = nullptr, bool running = false,
         bool done = false, bool highlighted = false, QWidget *parent = nullptr);

    double share() const { return m_share; }
    void setShare(double share);
    QString value() const;
    void setValue(const QString &value);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    DisplayText *label() const { return m_label; }
    // The filled part of the track as drawn.
    QRectF fill() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double m_share;
    bool m_highlighted;
    DisplayText *m_label;
    DisplayText *m_value;
    QWidget *m_track;
};

// The state and view of a port's timers tab: totals, running timers, time by member and task, and
// the paged time log of one period.
class _PortTimersTabState : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds refreshEvery{60};
    static constexpr double maxWidth = 1200;
    // A live age never grows past this, so running figures cannot overflow.
    static constexpr qint64 maxElapsed = 2147483648LL;

    _PortTimersTabState(QString uid, bool closed, QWidget *parent = nullptr);
    ~_PortTimersTabState() override;

    // Another port: the held one is forgotten and the tab loads again.
    void setUid(const QString &uid);
    // The port was closed or reopened: tasks open read-only, and the empty log says so.
    void setClosed(bool closed);

    QCoro::Task<void> _reload(bool quiet = false);
    QCoro::Task<void> _loadMore();
    QCoro::Task<void> _pause(TimerEntry entry);
    QCoro::Task<void> _pickMember();
    QCoro::Task<void> _openTask(qint64 taskId);
    static QString _periodHint(const AppLocalizations &l10n, const QString &period);
    QString _endLabel(const TimerEntry &entry) const;
    static double _share(qint64 seconds, qint64 max);
    bool _manage() const;
    std::optional<QDateTime> _since() const;
    qint64 _me() const;

    void setPeriod(const QString &period);

    // Read by tests.
    const std::optional<PortRef> &port() const { return m_port; }
    const std::optional<TimerSummary> &summary() const { return m_summary; }
    const QList<TimerEntry> &entries() const { return m_entries; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    QString period() const { return m_period; }
    std::optional<qint64> user() const { return m_user; }
    std::optional<qint64> pausing() const { return m_pausing; }
    bool closed() const { return m_closed; }
    LiveClock *clock() const { return m_clock; }
    QWidget *content() const { return m_content; }
    ErrorState *errorState() const { return m_errorView; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TasksApi _api();
    void _armRefresh();
    void build();
    // Builds the content for the held data; the live figures follow at every tick.
    QWidget *_content(const TimerSummary &summary, const QDateTime &now);
    void _tick(const QDateTime &now);
    bool _anyRunning() const;
    void _redraw();

    QString m_uid;
    bool m_closed;
    std::optional<TasksApi> m_api;
    std::optional<PortRef> m_port;
    std::optional<TimerSummary> m_summary;
    QList<TimerEntry> m_entries;
    QDateTime m_fetchedAt;
    std::optional<QDateTime> m_logSince; // the start the shown log was asked with
    bool m_hasMore = false;
    int m_page = 1;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::exception_ptr m_error;
    QString m_period = QStringLiteral("week");
    std::optional<qint64> m_user;
    std::optional<qint64> m_pausing;
    qint64 m_sequence = 0;
    Subscription m_refresh;
    bool m_started = false;

    QVBoxLayout *m_layout;
    LoadingSpinner *m_spinner = nullptr;
    ErrorState *m_errorView = nullptr;
    PortScroll *m_page_ = nullptr;
    LiveClock *m_clock = nullptr;
    QPointer<QWidget> m_content;
    bool m_dirty = true;
    // What each tick brings up to date: given the summary's age and the log's age.
    std::vector<std::function<void(qint64, qint64)>> m_live;
};

// The "timers" tab of a port's screen; a new record of the same port keeps what it shows.
class PortTimersTab : public QWidget, public PortTabFollower {
    Q_OBJECT
public:
    PortTimersTab(QString uid, bool closed, QWidget *parent = nullptr);
    _PortTimersTabState *state() const { return m_state; }
    void followPort(const Port &port) override;

private:
    _PortTimersTabState *m_state;
};

} // namespace velmora
