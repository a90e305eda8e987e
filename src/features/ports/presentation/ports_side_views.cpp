/*
 * Fills the side pane beside the ports list: PortsOverview while nothing is selected, PortSummary
 * for one port. Both store their data and callbacks in members and then call ensureBuilt from the
 * constructor; build makes the widgets from those members. Each build first empties the lists that
 * its getters expose, so running it again does not double the entries. The helpers above them make
 * boxes, labels, task lines and the legend, and dueSoonPorts picks the ports for the overview's
 * deadline section.
 */
#include "features/ports/presentation/ports_side_views.h"

#include "core/format/date_formatting.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Stacks the children in the given order, or sets them side by side, without outer margins. The
// layout makes the box their parent; the box itself has none until the caller places it.
QWidget *boxOf(std::initializer_list<QWidget *> children, double spacing, bool horizontal = false)
{
    auto *box = new QWidget;
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacing));
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

// The role is a pointer to a member of AppColors: it names which colour to use and does not fix a
// colour value.
DisplayText *text(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines = 0)
{
    auto *label = new DisplayText(value, style, role);
    label->setMaxLines(maxLines);
    return label;
}

// One task of the user: its type, title, and key with its group.
PaneLine *_TaskLine(const AppLocalizations &l10n, const TaskItem &task, std::function<void(const TaskItem &)> onOpen)
{
    const QString subtitle = isolatedText(task.key) + QStringLiteral(" · ") + TaskLabels::groupLabel(l10n, task.group);
    // The click handler holds its own copy of the task, so the line does not depend on the list it
    // was made from. With an empty onOpen a click does nothing.
    return new PaneLine(new TypeMark(task.type, 16), task.title, subtitle, nullptr, [onOpen, task] {
        if (onOpen)
            onOpen(task);
    });
}

// A dot of 8 in a colour role.
class LegendDot : public QWidget {
public:
    explicit LegendDot(QColor AppColors::*role) : m_role(role) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The role is resolved at each paint, so the dot takes the colour of the current theme
        // whenever it is redrawn.
        painter.setBrush(AppThemeContext::colors(this).*m_role);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor AppColors::*m_role;
};

// The dot and the text after it.
class LegendEntry : public QWidget {
public:
    LegendEntry(const QString &label, QColor AppColors::*role)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new LegendDot(role), 0, Qt::AlignVCenter);
        auto *shown = text(label, AppTextStyles::caption, &AppColors::textSecondary, 1);
        row->addWidget(shown, 1);
        // The 14 is the dot of 8 plus the spacing of 6, so a text 50 wide gives 64. It is measured
        // once, here, and Legend reads it for its column width.
        m_natural = 14 + shown->sizeHint().width();
    }
    int naturalWidth() const { return m_natural; }

private:
    int m_natural;
};

// The legend's entries, as many to a row as fit the widest of them.
class Legend : public _WrapGrid {
public:
    // The entries are copied to the base and not moved, because the body still walks through them.
    explicit Legend(std::vector<QWidget *> entries) : _WrapGrid(entries, 10)
    {
        // The cast is unchecked, so a Legend may be given LegendEntry widgets and nothing else;
        // PortSummary::build does so.
        for (QWidget *entry : entries)
            m_widest = std::max(m_widest, static_cast<LegendEntry *>(entry)->naturalWidth());
    }
    // Gives the entries one common width, so that they line up in columns. With a widest entry of
    // 90 that is 96, or 80 if no more than 80 is available.
    double childWidth(double available) const override { return std::min(available, double(m_widest + 6)); }

private:
    int m_widest = 0;
};

} // namespace

// Collects the ports that are not done and have a deadline day, sorts them and then cuts the list.
// Deadlines on the 9th, 3rd, 5th, 12th and 4th of a month give the 3rd, 4th, 5th and 9th.
QList<Port> dueSoonPorts(const QList<Port> &ports)
{
    QList<QPair<QDate, Port>> due;
    for (const Port &port : ports)
        if (port.status() != u"done")
            if (const std::optional<QDate> day = portDeadlineDay(port))
                due.append({*day, port});
    // Compares days without the time, and the stable sort keeps the incoming order of ports due on
    // the same day. Past days are smaller, which brings late ports to the front.
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Port> result;
    // The limit applies after sorting; cutting earlier could drop a port that is due sooner.
    for (qsizetype i = 0; i < due.size() && i < 4; ++i)
        result.append(due[i].second);
    return result;
}

// --- PortsOverview

PortsOverview::PortsOverview(QList<Port> ports, std::optional<QList<TaskItem>> tasks,
                             std::function<void(const Port &)> onSelect,
                             std::function<void(const TaskItem &)> onOpenTask, QWidget *parent)
    : _CatalogueView(parent), m_ports(std::move(ports)), m_tasks(std::move(tasks)), m_onSelect(std::move(onSelect)),
      m_onOpenTask(std::move(onOpenTask))
{
    // Has to come after the members are set, since build reads them. It is called here and not in
    // the base constructor, where the override of build would not be reached yet.
    ensureBuilt();
}

void PortsOverview::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    // The lists hold pointers to the lines of the previous build, so they are emptied before new
    // lines are added.
    m_taskLines.clear();
    m_dueLines.clear();
    int active = 0, review = 0;
    // The comparisons add 0 or 1. Two ports on track, one at risk, one in review and one done give
    // 3 active and 1 in review; the done port counts in neither.
    for (const Port &port : m_ports) {
        active += port.status() == u"track" || port.status() == u"risk";
        review += port.status() == u"review";
    }
    // No list means that the tasks are still loading and shows a dash, while an empty list shows
    // 0.
    const QString myTasks = m_tasks ? QString::number(m_tasks->size()) : QStringLiteral("–");
    m_stats = new PaneStatGrid({{QString::number(active), l10n.taskTabActive()},
                                {QString::number(review), l10n.commonInReview()},
                                {myTasks, l10n.taskScreenTitle()}},
                               3);
    std::vector<QWidget *> sections{new PaneSection(std::nullopt, {m_stats})};

    std::vector<QWidget *> mine;
    // Three cases: a spinner while there is no list, a hint for an empty list, else the lines. The
    // test for a missing list must come first, as the others read through the optional.
    if (!m_tasks) {
        auto *loading = new QWidget;
        loading->setFixedHeight(44);
        auto *row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new LoadingSpinner(18, 2), 0, Qt::AlignCenter);
        mine.push_back(loading);
    } else if (m_tasks->isEmpty()) {
        mine.push_back(new PaneHint(l10n.portsNoMyTasks()));
    } else {
        // Takes the first tasks in the order they came in. With nine tasks six lines appear, while
        // the figure above still says 9.
        for (qsizetype i = 0; i < m_tasks->size() && i < shownTasks; ++i) {
            PaneLine *line = _TaskLine(l10n, m_tasks->at(i), m_onOpenTask);
            m_taskLines.append(line);
            mine.push_back(line);
        }
    }
    sections.push_back(new PaneSection(l10n.portsAssignedToMe(), mine));

    const QList<Port> due = dueSoonPorts(m_ports);
    // With no port due the whole section is left out, title included.
    if (!due.isEmpty()) {
        std::vector<QWidget *> lines;
        const DateFormatting dates(this);
        // Read once, so that the lines are all judged by the same day even if midnight passes
        // during the build.
        const QDate today = QDate::currentDate();
        for (const Port &port : due) {
            auto *date = text(dates.formatDate(port.deadlineDate()), AppTextStyles::caption.withWeight(600),
                              portIsLate(port, today) ? &AppColors::dangerText : &AppColors::textSecondary, 1);
            // The handler copies the port because the list it comes from ends with this build,
            // while the line lives on.
            auto *line = new PaneLine(new PortLogo(port.name(), port.id(), 28), port.name(), std::nullopt, date,
                                      [select = m_onSelect, port] {
                                          if (select)
                                              select(port);
                                      });
            m_dueLines.append(line);
            lines.push_back(line);
        }
        sections.push_back(new PaneSection(l10n.portsDueSoon(), lines));
    }
    auto *tipBox = new QWidget;
    auto *tipLayout = new QVBoxLayout(tipBox);
    tipLayout->setContentsMargins(16, 16, 16, 16);
    tipLayout->addWidget(new PaneTip(l10n.portsSelectHint()));
    sections.push_back(tipBox);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *section : sections)
        column->addWidget(section);
    m_pane = new SidePane(new PaneHeader(new PaneTitle(l10n.commonOverview()), {}, true), body);
    layout->addWidget(m_pane);
}

// --- PortSummary

PortSummary::PortSummary(Port port, std::function<void()> onClose, std::function<void()> onOpen, QWidget *parent)
    : _CatalogueView(parent), m_port(std::move(port)), m_onClose(std::move(onClose)), m_onOpen(std::move(onOpen))
{
    // Comes last for the same reason as in PortsOverview: build reads m_port and both callbacks.
    ensureBuilt();
}

void PortSummary::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    const Port &port = m_port;
    m_legend.clear();
    m_facts.clear();

    auto *badgeBox = new QWidget;
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(new StatusBadge(portStatusLabel(l10n, port.status()), portStatusTone(port.status())));
    // The stretch takes the spare width, so the badge keeps its own size at the start of the
    // header.
    badgeRow->addStretch(1);
    // The callback is copied from the member and not moved out, so a later build can still hand it
    // to a new button. The same holds for m_onOpen below.
    m_close = new AppIconButton(AppIcons::x, l10n.close(), m_onClose);
    auto *header = new PaneHeader(badgeBox, {m_close});

    // Who, what, and the way in.
    auto *intro = new QWidget;
    auto *introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(0, 0, 0, 0);
    introColumn->setSpacing(0);
    introColumn->addWidget(new PortLogo(port.name(), port.id(), 48));
    introColumn->addSpacing(12);
    introColumn->addWidget(text(port.name(), AppTextStyles::heading, &AppColors::textStrong));
    // The gap belongs to the description, so both are left out when there is none.
    if (!port.desc().isEmpty()) {
        introColumn->addSpacing(4);
        introColumn->addWidget(text(port.desc(), AppTextStyles::small, &AppColors::textSecondary, 4));
    }
    introColumn->addSpacing(14);
    m_open = new AppButton(l10n.commonOpenPort(), m_onOpen);
    m_open->setTrailingIcon(AppIcons::arrowRight);
    // Lets the button fill the width of the pane and keeps the vertical policy it came with.
    m_open->setSizePolicy(QSizePolicy::Expanding, m_open->sizePolicy().verticalPolicy());
    introColumn->addWidget(m_open);

    // Progress and the counters behind it.
    const TaskStats stats = port.stats();
    const qint64 percent = stats.percent();
    // The text shows the percent as it is and the bar is limited to 0 to 100: a value of 120 would
    // read "120%" beside a full bar.
    m_percent = text(QString::number(percent) + QStringLiteral("%"), AppTextStyles::caption.withWeight(600),
                     &AppColors::textSecondary, 1);
    m_progress = new PortProgress(int(std::clamp<qint64>(percent, 0, 100)), 8);
    std::vector<QWidget *> entries;
    // The order here is the order of the legend. Counters of zero are listed too, so there are
    // four entries for any port.
    const std::pair<qint64, std::pair<QString, QColor AppColors::*>> counters[] = {
        {stats.todo(), {l10n.commonToDo(), &AppColors::textFaint}},
        {stats.progress(), {l10n.commonInProgress(), &AppColors::accent}},
        {stats.review(), {l10n.commonInReview(), &AppColors::warning}},
        {stats.done(), {l10n.commonDone(), &AppColors::success}},
    };
    for (const auto &[count, label] : counters) {
        const QString shown = QString::number(count) + QLatin1Char(' ') + label.first;
        m_legend << shown;
        entries.push_back(new LegendEntry(shown, label.second));
    }

    // Facts.
    std::vector<QWidget *> facts;
    // Adds a row to the pane and the same fact as plain text to m_facts, which keeps the two in
    // step. The text is passed separately because the widget may be a box with an avatar or a
    // badge.
    auto fact = [&](const QString &label, const QString &shown, QWidget *value) {
        m_facts.append({label, shown});
        facts.push_back(new PaneFact(label, value));
    };
    // A port without an owner gets no owner row, while a missing deadline or price still has a row
    // with a placeholder.
    if (const std::optional<PortUser> owner = port.owner()) {
        auto *who = boxOf({new UserAvatar(owner->name(), owner->photo(), 20), PaneFact::valueText(owner->name())}, 6,
                          true);
        fact(l10n.commonOwner(), owner->name(), who);
    }
    const QString due = port.deadlineDate() ? DateFormatting(this).formatDate(port.deadlineDate()) : QStringLiteral("–");
    DisplayText *dueText = PaneFact::valueText(due);
    if (portIsLate(port))
        dueText->setColorRole(&AppColors::dangerText);
    fact(l10n.commonDueDate2(), due, dueText);
    const std::optional<QString> budget = port.budget();
    const QString price = budget ? isolatedText(moneyText(budget, port.currency())) : l10n.commonNotSet();
    QWidget *priceView = PaneFact::valueText(price);
    // The badge joins the price inside one box; m_facts still records the price text alone.
    if (port.paymentVerified())
        priceView = boxOf({priceView, new StatusBadge(l10n.commonPaymentVerified(), BadgeTone::success)}, 6, true);
    fact(l10n.portPrice(), price, priceView);
    // The last row depends on the reader. An owner of a port with a budget sees the amount paid,
    // or a dash if none is given. Anyone else sees their role, and so does an owner when no budget
    // is set.
    if (port.role() == u"owner" && budget) {
        const std::optional<QString> paid = port.paidAmount();
        const QString shown = paid ? isolatedText(moneyText(paid, port.currency())) : QStringLiteral("–");
        fact(l10n.portPaid(), shown, PaneFact::valueText(shown));
    } else {
        // Any role other than owner is shown as member.
        const QString role = port.role() == u"owner" ? l10n.commonOwner() : l10n.commonMember();
        fact(l10n.portYourRole(), role, PaneFact::valueText(role));
    }

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PaneSection(std::nullopt, {intro}));
    auto *progress = new QWidget;
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(12);
    progressColumn->addWidget(m_progress);
    progressColumn->addWidget(new Legend(entries));
    column->addWidget(new PaneSection(l10n.commonProgress(), {progress}, m_percent));
    column->addWidget(new PaneSection(std::nullopt, facts));
    m_pane = new SidePane(header, body);
    layout->addWidget(m_pane);
}

} // namespace velmora
