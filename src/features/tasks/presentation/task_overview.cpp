/*
 * Turns a list of tasks into a side pane of statistics and decides when that pane is built. build
 * counts the tasks by group and priority, takes the port and person lines from _byPort and
 * _byPerson, gathers the sections in display order and hands them to one SidePane. The tasks are
 * set in the constructor and not changed here afterwards, so building again serves new texts and
 * colours. The constructor asks for the build at once or, with afterFirstFrame, leaves it to the
 * first paint; a palette change queues another through the base class's language change handling.
 */
#include "features/tasks/presentation/task_overview.h"

#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/user_avatar.h"
#include "features/tasks/application/task_progress.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr TaskGroup groups[] = {TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
constexpr TaskPriority priorities[] = {TaskPriority::high, TaskPriority::medium, TaskPriority::low};

// The guard keeps an empty whole from dividing by zero. 1 of 8 is 12.5 and gives 13; 2 of 3 gives
// 67.
int percentOf(int part, int whole)
{
    return whole <= 0 ? 0 : int(std::lround(double(part) * 100.0 / double(whole)));
}

QString percentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

// The outlined circle with the user icon that stands for nobody; colours read when painted.
class UnassignedMark : public QWidget {
public:
    explicit UnassignedMark(double size) : m_size(size) { setFixedSize(int(size), int(size)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1.5));
        // The 1.5 wide pen straddles the outline, so an inset of half its width keeps the whole
        // stroke inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        // The 12 wide icon is centred: with a size of 26 it starts at (26 - 12) / 2 = 7 on both
        // axes.
        AppIcon::paint(p, QRectF((m_size - 12) / 2, (m_size - 12) / 2, 12, 12), AppIcons::user, 1.7, c.textFaint,
                       layoutDirection());
    }

private:
    double m_size;
};

QColor groupTone(const AppColors &c, TaskGroup group)
{
    switch (group) {
    case TaskGroup::todo:
        break;
    case TaskGroup::progress:
        return c.accent;
    case TaskGroup::review:
        return c.warning;
    case TaskGroup::done:
        return c.success;
    }
    return c.textMuted;
}

// The children one below the other, `gap` apart.
QWidget *stacked(const std::vector<QWidget *> &children, int gap)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    // Adding a child to the layout also makes it a child of box, so the box owns the widgets from
    // here on and deletes them with itself.
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

QWidget *padded(QWidget *child)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(child);
    return box;
}

} // namespace

int _PersonStat::percent() const
{
    return percentOf(done, total);
}

int _PortStat::percent() const
{
    return percentOf(done, count);
}

QList<_PersonStat> _byPerson(const QList<TaskItem> &tasks, const QString &unassigned)
{
    QList<_PersonStat> lines;
    // Holds positions rather than pointers, because lines may move its elements in memory as it
    // grows.
    QHash<qint64, qsizetype> index; // user id → line; nobody is 0
    const auto count = [&](qint64 key, const std::optional<Person> &person, bool done) {
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.insert(key, lines.size());
            lines.append({person, person ? person->displayName() : unassigned, 0, 0});
        }
        // Taken only after a possible append, which could otherwise leave the reference dangling.
        _PersonStat &line = lines[*found];
        ++line.total;
        line.done += done ? 1 : 0;
    };
    for (const TaskItem &task : tasks) {
        const bool done = task.group == TaskGroup::done;
        if (task.assignees.isEmpty())
            count(0, std::nullopt, done);
        // A task with two assignees raises the total of both lines, so the totals of the lines can
        // add up to more than the number of tasks.
        for (const Person &person : task.assignees)
            count(person.id, person, done);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const _PersonStat &a, const _PersonStat &b) {
        // Decides only when exactly one of the two is the unassigned line, which thereby goes last
        // however many open tasks it has. Among people, 3 tasks with none done (3 open) come
        // before 5 with 3 done (2 open).
        if (bool(a.person) != bool(b.person))
            return bool(a.person);
        return a.open() > b.open();
    });
    return lines;
}

QList<_PortStat> _byPort(const QList<TaskItem> &tasks)
{
    QList<_PortStat> ports;
    QHash<qint64, qsizetype> index;
    for (const TaskItem &task : tasks) {
        auto found = index.find(task.portId);
        if (found == index.end()) {
            found = index.insert(task.portId, ports.size());
            ports.append({task.portId, 0, 0});
        }
        ++ports[*found].count;
        ports[*found].done += task.group == TaskGroup::done ? 1 : 0;
    }
    // Compares the rounded percents, so 1 of 3 and 33 of 100 are equal at 33 and keep the order in
    // which the tasks first named them.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const _PortStat &a, const _PortStat &b) { return a.percent() < b.percent(); });
    return ports;
}

// --- _PersonRow

_PersonRow::_PersonRow(const _PersonStat &stat, const QString &statText, const QColor &barColor, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (stat.person)
        row->addWidget(new UserAvatar(stat.name, stat.person->photo, 26), 0, Qt::AlignVCenter);
    else
        row->addWidget(new UnassignedMark(26), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(5);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *name = new DisplayText(stat.name, AppTextStyles::small.withWeight(600), &AppColors::textStrong);
    name->setObjectName(QStringLiteral("personName"));
    name->setMaxLines(1);
    // With its width hint ignored, a long name takes the space that is left instead of widening
    // the row, and the figures beside it keep their width.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    auto *figures = new DisplayText(statText, AppTextStyles::caption, &AppColors::textSecondary);
    figures->setObjectName(QStringLiteral("personStat"));
    figures->setMaxLines(1);
    line->addWidget(figures);
    texts->addLayout(line);
    // The bar takes a fraction, not a percent: 67 becomes 0.67.
    texts->addWidget(new PaneBar(stat.percent() / 100.0, barColor, 5));
    row->addLayout(texts, 1);
}

// --- TaskOverview

TaskOverview::TaskOverview(QList<TaskItem> tasks, Options options, QWidget *parent)
    : _CatalogueView(parent), m_tasks(std::move(tasks)), m_options(std::move(options)), m_info(m_options.info)
{
    // The card gets an owner at once, so it is deleted with the overview even if no build ever
    // places it. It stays hidden until build puts it among the sections.
    if (m_info) {
        m_info->hide();
        m_info->setParent(this);
    }
    if (!m_options.afterFirstFrame)
        ensureBuilt();
}

void TaskOverview::showEvent(QShowEvent *event)
{
    // While a deferred build is pending the event goes straight to QWidget, past _CatalogueView,
    // which leaves the first build to paintEvent.
    if (m_options.afterFirstFrame && !isBuilt()) {
        QWidget::showEvent(event);
        return;
    }
    _CatalogueView::showEvent(event);
}

void TaskOverview::paintEvent(QPaintEvent *event)
{
    _CatalogueView::paintEvent(event);
    // After this frame, not in it.
    if (!isBuilt() && !m_buildQueued) {
        // Several paints can come before the timer fires; the flag lets only the first of them
        // queue a build. With this as the timer's context, nothing runs once the overview is
        // destroyed.
        m_buildQueued = true;
        QTimer::singleShot(0, this, [this] { ensureBuilt(); });
    }
}

void TaskOverview::changeEvent(QEvent *event)
{
    _CatalogueView::changeEvent(event);
    // The bars hold their theme colours: built again, once per round of palette changes.
    if (event->type() == QEvent::PaletteChange && isBuilt() && !m_restyling) {
        m_restyling = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the rebuild, so a palette change arriving from then on can queue
                // another. The made-up event goes directly to the base handler and not through
                // this override.
                m_restyling = false;
                QEvent again(QEvent::LanguageChange);
                _CatalogueView::changeEvent(&again);
            },
            Qt::QueuedConnection);
    }
}

QStringList TaskOverview::sectionCaptions() const
{
    QStringList captions;
    if (!m_pane)
        return captions;
    // The search is recursive, so it also finds sections nested deeper in the pane, such as any
    // inside the info card.
    for (PaneSection *section : m_pane->findChildren<PaneSection *>())
        if (section->caption())
            captions << section->caption()->text();
    return captions;
}

void TaskOverview::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    const AppColors &c = AppThemeContext::colors(this);
    // Both arrays are indexed by the enum's own value, so the groups must lie in 0 to 3 and the
    // priorities in 0 to 2. A new enumerator needs a larger array here as well as an entry in the
    // lists at the top.
    int byGroup[4] = {0, 0, 0, 0};
    int openByPriority[3] = {0, 0, 0};
    for (const TaskItem &task : std::as_const(m_tasks)) {
        ++byGroup[int(task.group)];
        if (task.group != TaskGroup::done)
            ++openByPriority[int(task.priority)];
    }
    const int total = int(m_tasks.size());
    const int done = byGroup[int(TaskGroup::done)];
    const int open = total - done;
    // Comes from progressPercent and not from done / total, so the bar need not match the counts
    // in the hint below it.
    const int percent = progressPercent(m_tasks);

    std::vector<QWidget *> sections;
    auto *percentLabel = new DisplayText(percentText(percent), AppTextStyles::small.withWeight(700),
                                         &AppColors::textSecondary);
    percentLabel->setObjectName(QStringLiteral("progressPercent"));
    auto *hint = new PaneHint(l10n.taskProgressHint(isolated(QString::number(done)), total) + QStringLiteral(" · ")
                              + l10n.portStatProgressHint());
    hint->setObjectName(QStringLiteral("progressHint"));
    sections.push_back(new PaneSection(l10n.commonProgress(),
                                       {stacked({new PaneBar(percent / 100.0, c.accent, 8), hint}, 10)},
                                       percentLabel, 10));

    std::vector<PaneStat> stats;
    for (const TaskGroup group : groups) {
        // Stays empty without onGroup. Otherwise the cell holds its own copy of the callback and
        // the group, and does not reach back into the overview.
        std::function<void()> tap;
        if (m_options.onGroup)
            tap = [onGroup = m_options.onGroup, group] { onGroup(group); };
        stats.push_back({QString::number(byGroup[int(group)]), TaskLabels::groupLabel(l10n, group),
                         groupIcon(group), groupTone(c, group), tap});
    }
    sections.push_back(new PaneSection(l10n.taskByStatus(), {new PaneStatGrid(std::move(stats), 2)}));

    std::vector<QWidget *> priorityRows;
    for (const TaskPriority priority : priorities) {
        auto *label = new QWidget;
        auto *row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new PriorityMark(priority, 15), 0, Qt::AlignVCenter);
        auto *name = new DisplayText(TaskLabels::priorityLabel(l10n, priority), AppTextStyles::small,
                                     &AppColors::textSecondary);
        name->setMaxLines(1);
        row->addWidget(name, 1, Qt::AlignVCenter);
        // The bar shows the share of the open tasks, not of all: 3 high ones among 12 open fill
        // 0.25. With nothing open the fraction is 0 instead of a division by zero.
        const int count = openByPriority[int(priority)];
        priorityRows.push_back(new PaneBarRow(label, 96, open > 0 ? double(count) / open : 0.0,
                                              priorityColor(c, priority), QString::number(count), 24));
    }
    sections.push_back(new PaneSection(l10n.taskByPriority(), priorityRows));

    if (m_options.team && m_options.portName) {
        const QList<_PortStat> ports = _byPort(m_tasks);
        // A single port gets no section. The rows use the plain count of done tasks, unlike the
        // overall progress above.
        if (ports.size() >= 2) {
            std::vector<QWidget *> rows;
            for (const _PortStat &port : ports) {
                auto *name = new DisplayText(m_options.portName(port.portId), AppTextStyles::small.withWeight(600),
                                             &AppColors::textStrong);
                name->setMaxLines(1);
                rows.push_back(new PaneBarRow(name, 120, port.percent() / 100.0, c.accent,
                                              percentText(port.percent()), 40));
            }
            sections.push_back(new PaneSection(l10n.taskByPort(), rows));
        }
    }
    if (m_options.team) {
        const QList<_PersonStat> people = _byPerson(m_tasks, l10n.taskUnassigned());
        if (!people.isEmpty()) {
            std::vector<QWidget *> rows;
            for (const _PersonStat &line : people)
                rows.push_back(new _PersonRow(
                    line, l10n.taskPersonStat(isolated(QString::number(line.open())), isolated(QString::number(line.percent()))), c.accent));
            sections.push_back(new PaneSection(l10n.taskByPerson(), {stacked(rows, 12)}, nullptr, 12));
        }
    }
    if (m_info) {
        sections.push_back(m_info);
        // Undoes the hide from the constructor; a widget hidden explicitly would stay hidden even
        // when its new parent is shown.
        m_info->show();
    }
    if (m_options.tip)
        sections.push_back(padded(new PaneTip(*m_options.tip)));

    QWidget *body = stacked(sections, 0);
    // The stretch takes the spare height, so the sections keep to the top. The cast relies on
    // stacked giving its box a QVBoxLayout.
    static_cast<QVBoxLayout *>(body->layout())->addStretch(1);
    m_pane = new SidePane(new PaneHeader(new PaneTitle(l10n.commonOverview()), {}, true), body);
    layout->addWidget(m_pane);
}

} // namespace velmora
