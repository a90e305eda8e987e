#pragma once

#include "core/observable.h"
#include "features/ports/data/port_models.h"
#include "features/tasks/data/task_item.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppScaffold;
class AppServices;
class AppTextField;
class BoardGroup;
class BoardRow;
class ChipGroup;
class PortsApi;
class PullToRefresh;
class SegmentedControl;
class SidePaneHost;
class StatusCell;
struct BoardColumn;

// The layout classes of the list, from the window width and the width the list itself gets.
struct PortsLayout {
    static constexpr double splitFrom = 1100;
    static constexpr double wideTableFrom = 1180;

    bool compact = false;
    bool boardWide = false;
    bool split = false;
    bool wideTable = false;

    static PortsLayout of(double windowWidth, double listWidth);
    bool sameFrame(const PortsLayout &other) const
    {
        return compact == other.compact && boardWide == other.boardWide && split == other.split;
    }
};

// The ports of the user in four status groups, with role and status filters, a search, pages of
// 20, the pending invitations, the owner's status change and, on a wide window, the side pane
// with the overview or the summary of the selected port.
class PortsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{350};
    static constexpr std::chrono::milliseconds doubleTapWithin{300};
    static const QStringList groupOrder; // "track", "risk", "review", "done"

    enum class BodyKind { skeleton, error, empty, list };

    explicit PortsScreen(QWidget *parent = nullptr);
    ~PortsScreen() override;

    // The columns of a board-wide list.
    static std::vector<BoardColumn> columnsFor(const class AppLocalizations &l10n, const PortsLayout &layout);

    // What the screen holds.
    const QList<Port> &ports() const { return m_ports; }
    const QList<PortMember> &invitations() const { return m_invitations; }
    const QSet<QString> &collapsed() const { return m_collapsed; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::optional<QString> &selectedUid() const { return m_selectedUid; }
    std::optional<Port> selectedPort() const;
    const std::optional<QList<TaskItem>> &myTasks() const { return m_myTasks; }
    QString role() const { return m_role; }
    QString status() const { return m_status; }
    PortsLayout layoutClass() const { return m_layout; }

    // What it shows.
    BodyKind bodyKind() const { return m_kind; }
    AppScaffold *scaffold() const { return m_scaffold; }
    AppTextField *searchField() const { return m_search; }
    SegmentedControl *roleControl() const { return m_roleControl; }
    ChipGroup *statusChips() const { return m_statusChips; }
    AppButton *newPortButton() const { return m_newPort; }
    SidePaneHost *paneHost() const { return m_paneHost; }
    QWidget *listArea() const { return m_listArea; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<BoardGroup *> groups() const;
    // The row of each shown port, in list order, and the status cell of a port's row.
    QList<BoardRow *> rows() const;
    BoardRow *rowOf(const QString &uid) const;
    StatusCell *statusCellOf(const QString &uid) const;
    QList<QWidget *> invitationBanners() const;
    AppButton *showMoreButton() const { return m_showMore; }

    // The operations, each also what the controls call.
    QCoro::Task<void> _load(bool more = false);
    QCoro::Task<QList<PortMember>> _loadInvitations();
    QCoro::Task<void> _loadMyTasks();
    QCoro::Task<void> _changeStatus(Port port);
    QCoro::Task<void> _answer(PortMember invitation, bool accept);
    QCoro::Task<void> _open(Port port);
    void _restart();
    void _onChanged();
    void _tap(const Port &port);
    void _step(int delta);
    void _setRole(const QString &role);
    void _setStatus(const QString &status);
    void _toggle(const QString &status);
    void _replace(const Port &port);
    // Builds the list body anew from what is held (the benchmark measures it).
    void _rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _start(QCoro::Task<void> task);
    void _onSearch();
    PortsLayout _measure() const;
    void _relayout(bool force = false);
    void _buildToolbar();
    void _fillList();
    void _updatePane();
    void _markSelection();
    PortsApi _api() const;
    qint64 _userId() const;

    AppServices *m_services = nullptr;
    bool m_started = false;

    QString m_role = QStringLiteral("team");
    QString m_status;
    QList<Port> m_ports;
    QList<PortMember> m_invitations;
    QSet<QString> m_collapsed{QStringLiteral("done")};
    int m_page = 0;
    bool m_hasMore = false;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::exception_ptr m_error;
    qint64 m_loadSeq = 0;
    std::optional<QString> m_selectedUid;
    std::optional<std::pair<QString, std::chrono::milliseconds>> m_lastTap;
    std::optional<QList<TaskItem>> m_myTasks;
    bool m_myTasksLoading = false;
    Subscription m_portSub;
    Subscription m_versionSub;
    Subscription m_debounce;

    PortsLayout m_layout;
    bool m_framed = false;
    AppScaffold *m_scaffold = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_toolbarHost = nullptr;
    QVBoxLayout *m_toolbarLayout = nullptr;
    AppTextField *m_search = nullptr;
    SegmentedControl *m_roleControl = nullptr;
    ChipGroup *m_statusChips = nullptr;
    AppButton *m_newPort = nullptr;
    SidePaneHost *m_paneHost = nullptr;
    QWidget *m_listArea = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    BodyKind m_kind = BodyKind::skeleton;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    AppButton *m_showMore = nullptr;
    QList<BoardRow *> m_rows;
    QList<QWidget *> m_banners;
};

} // namespace velmora
