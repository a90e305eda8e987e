#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/data/task_item.h"

#include <QDate>
#include <QList>

#include <functional>
#include <optional>

namespace velmora {

class AppButton;
class AppIconButton;
class PaneLine;
class PaneStatGrid;
class SidePane;

// The ports the overview lists under "Due soon": open ports with a deadline, earliest first
// (so late ones lead), at most four.
QList<Port> dueSoonPorts(const QList<Port> &ports);

// The side pane while no port is selected: counts of the loaded ports and of the user's open
// tasks (none while they load), the first six of those tasks, the ports due soon and a tip.
class PortsOverview : public _CatalogueView {
    Q_OBJECT
public:
    static constexpr int shownTasks = 6;
    PortsOverview(QList<Port> ports, std::optional<QList<TaskItem>> tasks, std::function<void(const Port &)> onSelect,
                  std::function<void(const TaskItem &)> onOpenTask, QWidget *parent = nullptr);

    SidePane *pane() const { return m_pane; }
    PaneStatGrid *stats() const { return m_stats; }
    // The lines of the tasks and of the ports due soon, in order.
    const QList<PaneLine *> &taskLines() const { return m_taskLines; }
    const QList<PaneLine *> &dueLines() const { return m_dueLines; }

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    QList<Port> m_ports;
    std::optional<QList<TaskItem>> m_tasks;
    std::function<void(const Port &)> m_onSelect;
    std::function<void(const TaskItem &)> m_onOpenTask;
    SidePane *m_pane = nullptr;
    PaneStatGrid *m_stats = nullptr;
    QList<PaneLine *> m_taskLines;
    QList<PaneLine *> m_dueLines;
};

// The side pane of the selected port: its status with a close button, logo, name, description
// and "Open port", its progress with a legend, and its key facts.
class PortSummary : public _CatalogueView {
    Q_OBJECT
public:
    PortSummary(Port port, std::function<void()> onClose, std::function<void()> onOpen, QWidget *parent = nullptr);

    SidePane *pane() const { return m_pane; }
    AppIconButton *closeButton() const { return m_close; }
    AppButton *openButton() const { return m_open; }
    PortProgress *progress() const { return m_progress; }
    DisplayText *percentText() const { return m_percent; }
    // The legend's texts, in order.
    QStringList legend() const { return m_legend; }
    // The fact rows as label and shown value.
    QList<QPair<QString, QString>> facts() const { return m_facts; }

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    Port m_port;
    std::function<void()> m_onClose;
    std::function<void()> m_onOpen;
    SidePane *m_pane = nullptr;
    AppIconButton *m_close = nullptr;
    AppButton *m_open = nullptr;
    PortProgress *m_progress = nullptr;
    DisplayText *m_percent = nullptr;
    QStringList m_legend;
    QList<QPair<QString, QString>> m_facts;
};

} // namespace velmora
