#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/port_screen.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <array>
#include <exception>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppServices;
class ErrorState;
class LoadingSpinner;
class PortScroll;

// One member's open tasks and their load (the sum of the tasks' level weights).
struct WorkloadLine {
    QString name;
    qint64 userId = 0;
    int open = 0;
    int load = 0;
};

// What the analytics show, counted on the client in one pass over each list.
struct PortFigures {
    int total = 0;
    int open = 0;
    int openBugs = 0;
    // story, task, bug; done tasks included.
    std::array<int, 3> byType{};
    // request, candidate, accepted, rejected; invitations are no applicants.
    std::array<int, 4> funnel{};
    int applicants = 0;
    // Highest load first; members of equal load keep the team's order.
    QList<WorkloadLine> workload;

    static PortFigures of(const Port &port, const QList<PortTaskBrief> &tasks, const QList<PortMember> &members);
};

// The owner's figures of a port: completion, open tasks and bugs, money paid in, and bars by
// status, workload, type and hiring stage.
class AnalyticsTab : public QWidget, public PortTabFollower {
    Q_OBJECT
public:
    static constexpr double maxWidth = 1200;
    // A load above this draws the member's bar in the danger colour.
    static constexpr int heavyLoad = 8;

    AnalyticsTab(Port port, PortsApi api, QWidget *parent = nullptr);
    ~AnalyticsTab() override;

    // The figures that come from the port record follow the one the screen holds now.
    void setPort(Port port);
    void followPort(const Port &port) override { setPort(port); }

    bool isLoading() const { return m_loading; }
    bool hasError() const { return bool(m_error); }
    ErrorState *errorState() const { return m_errorView; }
    // The page's content, null while loading or failed.
    QWidget *content() const { return m_content; }
    const PortFigures &figures() const { return m_figures; }

    QCoro::Task<void> _load();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _show();

    Port m_port;
    PortsApi m_api;
    QList<PortTaskBrief> m_tasks;
    QList<PortMember> m_members;
    PortFigures m_figures;
    std::exception_ptr m_error;
    bool m_loading = true;
    bool m_started = false;

    QVBoxLayout *m_layout;
    LoadingSpinner *m_spinner = nullptr;
    ErrorState *m_errorView = nullptr;
    PortScroll *m_page = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace velmora
