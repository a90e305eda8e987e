#pragma once

#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/data/task_item.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class SidePane;

// One person's line of the overview: none is the line of the unassigned tasks.
struct _PersonStat {
    std::optional<Person> person;
    QString name;
    int total = 0;
    int done = 0;

    int open() const { return total - done; }
    // Done of total in whole percent, halves away from zero; 0 without tasks.
    int percent() const;
};

// One port's share of done tasks.
struct _PortStat {
    qint64 portId = 0;
    int count = 0;
    int done = 0;

    int percent() const;
};

// The people's lines: a task counts once for each assignee, or once for nobody; people before the
// unassigned line, more open tasks first, the order of first sight among equals.
QList<_PersonStat> _byPerson(const QList<TaskItem> &tasks, const QString &unassigned);
// The ports in the order of first sight, the least advanced first (a stable sort).
QList<_PortStat> _byPort(const QList<TaskItem> &tasks);

// What the overview counts and what it may do.
struct TaskOverviewOptions {
    // The per-port and per-person sections.
    bool team = false;
    // Names a port; without it there is no per-port section.
    std::function<QString(qint64)> portName;
    // Tapping a status cell; none leaves the cells inert.
    std::function<void(TaskGroup)> onGroup;
    std::optional<QString> tip;
    // The port card, shown as it is before the tip; the overview takes it over.
    QWidget *info = nullptr;
    // Built once a frame has shown it (empty): the first frame of a page need not wait for the
    // overview beside its list.
    bool afterFirstFrame = false;
};

// A row of a person's line: the avatar (or the outlined unassigned mark), the name with the open
// count and done percent, and a thin bar of the percent.
class _PersonRow : public QWidget {
    Q_OBJECT
public:
    _PersonRow(const _PersonStat &stat, const QString &statText, const QColor &barColor, QWidget *parent = nullptr);
};

// The statistics of a set of tasks: effort-weighted progress, counts by status, open tasks by
// priority and, for a team, progress by port and by person. Made afresh from its inputs.
class TaskOverview : public _CatalogueView {
    Q_OBJECT
public:
    using Options = TaskOverviewOptions;

    explicit TaskOverview(QList<TaskItem> tasks, Options options = {}, QWidget *parent = nullptr);

    SidePane *pane() const { return m_pane; }
    // The section captions shown, in order (upper case, as drawn).
    QStringList sectionCaptions() const;

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TaskItem> m_tasks;
    Options m_options;
    QPointer<QWidget> m_info;
    SidePane *m_pane = nullptr;
    bool m_restyling = false;
    bool m_buildQueued = false;
};

} // namespace velmora
