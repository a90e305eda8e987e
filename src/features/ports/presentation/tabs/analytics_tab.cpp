/*
 * Shows the analytics of one port as tiles and bar cards. The first time the tab is shown it
 * builds its page and starts _load, which fetches tasks and members; PortFigures::of reduces them
 * to counts, and _show draws these. _show is the one place that switches between spinner, error
 * and content, and it makes the content anew at each call. A new port, language or theme therefore
 * goes through _show without another request. m_started, m_loading and m_error decide what it
 * displays.
 */
#include "features/ports/presentation/tabs/analytics_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/tabs/tab_parts.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHash>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char className[] = "AnalyticsTab";

// Returns a fraction for the bars: 3 of 12 is 0.25. A whole of 0 gives 0 and avoids a division by
// zero.
double shareOf(qint64 part, qint64 whole)
{
    return whole > 0 ? double(part) / double(whole) : 0;
}

// A card of bars under its title and hint.
PortCard *barCard(const QString &title, const QString &hint, const std::vector<BarRow *> &rows)
{
    // The rows may be empty, as in the workload card of a port without a team; the card then has
    // its title and hint over an empty body.
    auto *body = new QWidget;
    QVBoxLayout *layout = tabColumn(body);
    for (BarRow *row : rows)
        layout->addWidget(row);
    return new PortCard(title, hint, body);
}

} // namespace

// Works from its arguments alone, so it can be run again whenever one of them changes. The tasks
// come before the team because the workload lines look up the sums gathered from the tasks.
PortFigures PortFigures::of(const Port &port, const QList<PortTaskBrief> &tasks, const QList<PortMember> &members)
{
    PortFigures f;
    struct Load {
        int open = 0;
        int load = 0;
    };
    QHash<qint64, Load> loads;
    for (const PortTaskBrief &task : tasks) {
        ++f.total;
        const QString type = task.type();
        // A type outside the three counts in the total but in no bar, so the shares by type can
        // add up to less than 1.
        const int typeIndex = type == u"story" ? 0 : type == u"task" ? 1 : type == u"bug" ? 2 : -1;
        if (typeIndex >= 0)
            ++f.byType[size_t(typeIndex)];
        // Done tasks count in the total and by type; the open count, the open bugs and the
        // workload leave them out.
        if (task.isDone())
            continue;
        ++f.open;
        f.openBugs += type == u"bug";
        const int weight = task.weight();
        // Each assignee gets the full weight: a task of weight 3 with two assignees adds 3 to
        // both. A task without assignees adds to nobody's load.
        for (qint64 id : task.assigneeIds()) {
            Load &l = loads[id];
            ++l.open;
            l.load += weight;
        }
    }
    for (const PortMember &member : members) {
        const QString status = member.status();
        // People who were invited have not applied, so they stay out of the applicants and the
        // funnel. An unknown status counts as an applicant without a stage.
        if (status == u"invited")
            continue;
        ++f.applicants;
        const int stage = status == u"request"     ? 0
                          : status == u"candidate" ? 1
                          : status == u"accepted"  ? 2
                          : status == u"rejected"  ? 3
                                                   : -1;
        if (stage >= 0)
            ++f.funnel[size_t(stage)];
    }
    for (const PortTeamEntry &entry : port.team()) {
        const PortUser user = entry.user();
        // A member without open tasks is missing from the hash and gets zeros. Assignees who are
        // not in the team get no line.
        const Load l = loads.value(user.id());
        f.workload.append({user.fullName().isEmpty() ? user.username() : user.fullName(), user.id(), l.open, l.load});
    }
    // Puts the heaviest load first; members with equal loads keep their order in the team.
    std::stable_sort(f.workload.begin(), f.workload.end(),
                     [](const WorkloadLine &a, const WorkloadLine &b) { return a.load > b.load; });
    return f;
}

AnalyticsTab::AnalyticsTab(Port port, PortsApi api, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_api(api), m_layout(tabColumn(this))
{
}

AnalyticsTab::~AnalyticsTab() = default;

// Sends no request: the tasks and members already loaded are counted again with the new port, so
// this suits a newer state of the same port. Before the first show _show returns at once.
void AnalyticsTab::setPort(Port port)
{
    m_port = std::move(port);
    m_figures = PortFigures::of(m_port, m_tasks, m_members);
    _show();
}

void AnalyticsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show made by the program. Later shows, and those the window
    // system causes, such as restoring a minimized window, do not start it again.
    if (m_started || event->spontaneous())
        return;
    // Must be set before _show, which does nothing until then.
    m_started = true;
    m_spinner = new LoadingSpinner(24, 2.4);
    m_layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    auto *host = new QWidget;
    m_pageLayout = tabColumn(host);
    // The page's callback may run after the tab is gone; the guarded pointer is null by then.
    QPointer<AnalyticsTab> self(this);
    m_page = new PortScroll({host}, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->_load();
    }, maxWidth);
    m_layout->addWidget(m_page, 1);
    _show();
    runDetached(className, _load());
}

void AnalyticsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts and the danger colour of the bars are taken when the page is made.
    const auto type = event->type();
    if (m_started && (type == QEvent::LanguageChange || type == QEvent::StyleChange || type == QEvent::PaletteChange))
        _show();
}

QCoro::Task<void> AnalyticsTab::_load()
{
    // The tab can be destroyed while a request is under way. The guard and the copy of the api
    // live in the coroutine, so they stay valid until it ends.
    QPointer<AnalyticsTab> self(this);
    PortsApi api = m_api;
    const qint64 portId = m_port.id();
    // Both requests run at once; each is awaited to its end, so neither outlives the load.
    auto asking = api.tasks(portId);
    auto askingMembers = api.members(portId);
    std::exception_ptr failure;
    QList<PortTaskBrief> tasks;
    QList<PortMember> members;
    try {
        tasks = co_await std::move(asking);
    } catch (...) {
        // The error is stored and not thrown on, so that the second request is still awaited. If
        // both fail, the first error is the one shown.
        failure = std::current_exception();
    }
    try {
        members = co_await std::move(askingMembers);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // From here on members are used, so this check has to stand between the last await and the
    // first access to them.
    if (!self)
        co_return;
    // A failed load leaves the earlier lists and figures as they were. A successful one replaces
    // both lists together and clears the error.
    if (failure) {
        m_error = failure;
    } else {
        m_tasks = std::move(tasks);
        m_members = std::move(members);
        m_error = nullptr;
        m_figures = PortFigures::of(m_port, m_tasks, m_members);
    }
    // Nothing in this method sets it back to true, so during a retry or a refresh the current view
    // stays until the result is in.
    m_loading = false;
    _show();
}

void AnalyticsTab::_show()
{
    if (!m_started)
        return;
    m_spinner->setVisible(m_loading);
    const bool failed = !m_loading && m_error;
    m_page->setVisible(!m_loading && !failed);
    if (failed) {
        // A repeated failure reuses the error view with the new error; the view is deleted once
        // _show runs without one.
        if (!m_errorView) {
            QPointer<AnalyticsTab> self(this);
            m_errorView = new ErrorState(m_error, [self] {
                if (self)
                    runDetached(className, self->_load());
            });
            m_layout->addWidget(m_errorView, 1);
        } else {
            m_errorView->setError(m_error);
        }
    } else if (m_errorView) {
        delete m_errorView;
        m_errorView = nullptr;
    }
    // Deleting the content also takes it out of the page's layout. The pointer is cleared because
    // the return below may leave without new content, and the next call would delete it a second
    // time.
    delete m_content;
    m_content = nullptr;
    if (m_loading || failed)
        return;

    const AppLocalizations &l10n = L10nContext::l10n(this);
    const AppColors &colors = AppThemeContext::colors(this);
    const PortFigures &f = m_figures;
    const TaskStats stats = m_port.stats();
    const QString number = QStringLiteral("%1");

    QString paid = QStringLiteral("—");
    QString paidHint = l10n.portNoPriceSet();
    // Without a budget the tile keeps the dash and its hint. With one, a missing paid amount is
    // written as 0 in the hint.
    if (const std::optional<QString> budget = m_port.budget()) {
        paid = QString::number(percentOf(m_port.paidAmount(), budget)) + u'%';
        paidHint = l10n.portPaidOf(isolated(moneyText(m_port.paidAmount().value_or(QStringLiteral("0")), m_port.currency())),
                                   isolated(moneyText(budget, m_port.currency())));
    }
    auto *tiles = new StatGrid({
        new StatTile(l10n.portAnalyticsCompleted(), QString::number(stats.percent()) + u'%', l10n.portStatProgressHint()),
        new StatTile(l10n.portStatOpen(), number.arg(f.open), l10n.portAnalyticsTotal(f.total)),
        new StatTile(l10n.portAnalyticsBugs(), number.arg(f.openBugs),
                     f.openBugs ? l10n.portAnalyticsFixBugs() : l10n.portAnalyticsNoBugs()),
        new StatTile(l10n.portPaid(), paid, paidHint),
    });

    // These counts come from the port's own stats, not from the loaded tasks. Counts of 2, 1, 1
    // and 4 add up to 8 and give bars of 0.25, 0.125, 0.125 and 0.5.
    const qint64 counters[] = {stats.todo(), stats.progress(), stats.review(), stats.done()};
    const qint64 counted = counters[0] + counters[1] + counters[2] + counters[3];
    const QString statusLabels[] = {l10n.commonToDo(), l10n.commonInProgress(), l10n.portStatusReviewTask(),
                                    l10n.commonDone()};
    std::vector<BarRow *> byStatus;
    for (int i = 0; i < 4; ++i)
        byStatus.push_back(new BarRow(statusLabels[i], shareOf(counters[i], counted), number.arg(counters[i])));

    // Bars are relative to the heaviest member: loads of 8 and 2 give 1 and 0.25. Starting at 1
    // keeps the divisor above zero when nobody has any load.
    int heaviest = 1;
    for (const WorkloadLine &line : f.workload)
        heaviest = std::max(heaviest, line.load);
    std::vector<BarRow *> workload;
    // The colour changes above heavyLoad; a load equal to it keeps the default.
    for (const WorkloadLine &line : f.workload)
        workload.push_back(new BarRow(line.name, shareOf(line.load, heaviest), l10n.portAnalyticsOpenCount(line.open),
                                      line.load > heavyLoad ? std::optional<QColor>(colors.danger) : std::nullopt));

    // The labels follow the indices that PortFigures::of gives to story, task and bug; the two
    // orders must change together.
    const QString typeLabels[] = {l10n.portTypeStories(), l10n.navTasks(), l10n.portTypeBugs()};
    std::vector<BarRow *> byType;
    for (int i = 0; i < 3; ++i)
        byType.push_back(new BarRow(typeLabels[i], shareOf(f.byType[size_t(i)], f.total), number.arg(f.byType[size_t(i)])));

    // Same rule as for the types: the labels stand in the order of the stage numbers 0 to 3.
    const QString stageLabels[] = {l10n.portStageRequested(), l10n.portStageCandidates(), l10n.portStageAccepted(),
                                   l10n.portStageRejected()};
    std::vector<BarRow *> funnel;
    for (int i = 0; i < 4; ++i)
        funnel.push_back(new BarRow(stageLabels[i], shareOf(f.funnel[size_t(i)], f.applicants), number.arg(f.funnel[size_t(i)])));

    auto *cards = new PortGrid({
        barCard(l10n.portAnalyticsByStatus(), l10n.portAnalyticsByStatusHint(), byStatus),
        barCard(l10n.portAnalyticsWorkload(), l10n.portAnalyticsWorkloadHint(), workload),
        barCard(l10n.portAnalyticsByType(), l10n.portAnalyticsByTypeHint(), byType),
        barCard(l10n.portAnalyticsFunnel(), l10n.portAnalyticsFunnelHint(), funnel),
    });
    // Tiles and cards share one parent, so deleting m_content at the next call removes them
    // together.
    m_content = _gapped({tiles, cards});
    m_pageLayout->addWidget(m_content);
}

} // namespace velmora
