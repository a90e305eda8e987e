#pragma once

#include "app/router.h"
#include "core/icons/app_icons.h"
#include "core/observable.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/paint/animation.h"
#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/port_visitor_view.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class AppScaffold;
class CountBadge;

// One tab the port screen offers: its id and, for tabs that count, the number on its badge.
struct PortTab {
    QString id;
    std::optional<qint64> count;
    bool operator==(const PortTab &) const = default;
};

// The tabs offered to a member of the team, in order: by the viewer's role and whether the
// window is board-wide.
QList<PortTab> _tabsFor(const Port &port, bool boardWide);
QString portTabLabel(const AppLocalizations &l10n, const QString &id);
AppIcons portTabIcon(const QString &id);
// The key a tab body is kept under: the three task views share "tasks".
QString portTabKey(const QString &id);

// A tab body that takes the reloaded port in place and keeps its own state; other bodies are
// built again for every new port.
class PortTabFollower {
public:
    virtual ~PortTabFollower() = default;
    virtual void followPort(const Port &port) = 0;
};

// A row on the surface: a title, a middle part filling the width and the actions.
class _HeaderBar : public QWidget {
    Q_OBJECT
public:
    _HeaderBar(QWidget *title, QWidget *middle, QList<QWidget *> actions, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One cell of the tab row: icon, label and count, underlined while shown.
class _TabCell : public Pressable {
    Q_OBJECT
public:
    _TabCell(AppIcons icon, const QString &label, std::optional<qint64> count, bool shown, Action action,
             QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    CountBadge *badge() const { return m_badge; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    QString m_label;
    bool m_shown;
    CountBadge *m_badge = nullptr;
    AnimatedValue m_selected;
};

// The horizontally scrolling row of tabs with a divider along its bottom.
class _ViewTabs : public QWidget {
    Q_OBJECT
public:
    _ViewTabs(const AppLocalizations &l10n, const QList<PortTab> &tabs, const QString &shown,
              std::function<void(QString)> onSelect, QWidget *parent = nullptr);
    const QList<_TabCell *> &cells() const { return m_cells; }
    _TabCell *cell(const QString &id) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<_TabCell *> m_cells;
    QStringList m_ids;
};

// The page of one port: the members' view (header, tabs, one tab body) or the visitor view. It
// reloads on every change event of the port; only the answer of the newest load is shown.
class PortScreen : public QWidget, public RouteFollower {
    Q_OBJECT
public:
    PortScreen(QString uid, std::optional<QString> tab = std::nullopt, std::optional<QString> taskKey = std::nullopt,
               QWidget *parent = nullptr);
    ~PortScreen() override;

    // The tab stays the one chosen on the page; a new query does not change it.
    void followRoute(const RouteMatch &) override {}

    const std::optional<Port> &port() const { return m_port; }
    const QList<PublicTask> &publicTasks() const { return m_publicTasks; }
    std::exception_ptr loadError() const { return m_loadError; }
    QString selectedTab() const { return m_tab; }
    // The tab drawn now: the selected one when offered, else "tasks".
    QString shownTab() const;
    QList<PortTab> offeredTabs() const;
    bool isInline() const { return m_inline; }
    AppScaffold *scaffold() const { return m_scaffold; }
    _ViewTabs *viewTabs() const { return m_viewTabs; }
    StatusCell *statusCell() const { return m_statusCell; }
    AppIconButton *chatButton() const { return m_chat; }
    AppIconButton *backButton() const { return m_back; }
    QWidget *header() const { return m_header; }
    QWidget *closedNote() const { return m_closedNote; }
    QWidget *deadlineText() const { return m_deadline; }
    QWidget *tabBody() const { return m_tabBody; }
    _VisitorView *visitorView() const { return m_visitor; }
    // Loads whose answers are in, shown or dropped.
    int loadsFinished() const { return m_loadsFinished; }

    QCoro::Task<void> _load();
    // A reload for a tab that waits for it; nothing once the page is gone.
    static QCoro::Task<void> _reloadOf(QPointer<PortScreen> self);
    QCoro::Task<void> _changeStatus();
    void _select(const QString &id);
    void _retry();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    PortsApi &_api();
    // Builds the page again from the state; the tab body is kept when its key and port stay.
    void _rebuild();
    void _ensureScaffold();
    // The shown tab's body under its key, kept while the key stays.
    void _placeBody();
    QWidget *_portTitle(const AppLocalizations &l10n);
    QList<QWidget *> _actions(const AppLocalizations &l10n);
    QWidget *_teamView(const AppLocalizations &l10n, QVBoxLayout *column);
    QWidget *_portHeader(const AppLocalizations &l10n);
    QWidget *_tabBody(const QString &id, const Port &port);
    void _goBack();

    QString m_uid;
    std::optional<QString> m_requestedTab;
    std::optional<QString> m_taskKey;
    std::optional<PortsApi> m_apiClient;
    std::optional<Port> m_port;
    QList<PublicTask> m_publicTasks;
    std::exception_ptr m_loadError;
    QString m_tab;
    bool m_tabChosen = false;
    Subscription m_changes;
    bool m_started = false;
    qint64 m_loadSeq = 0;
    int m_loadsFinished = 0;

    bool m_inline = false;
    bool m_wide = false;
    std::optional<std::pair<bool, bool>> m_scaffoldMode;
    AppScaffold *m_scaffold = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_tabBody;
    QString m_tabBodyKey;
    std::optional<Port> m_tabBodyPort;
    QPointer<_ViewTabs> m_viewTabs;
    QPointer<StatusCell> m_statusCell;
    QPointer<AppIconButton> m_chat;
    QPointer<AppIconButton> m_back;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_closedNote;
    QPointer<QWidget> m_deadline;
    QPointer<_VisitorView> m_visitor;
};

} // namespace velmora
