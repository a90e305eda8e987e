#include "features/tasks/presentation/board_card.h"

#include "core/debug_log.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/wrap_row.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/task_row.h"
#include "features/tasks/presentation/time_spent.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double padStart = 14;
constexpr double padEnd = 6;  // the move button brings its own room
constexpr double endRoom = 10; // free after the title without a button, and after the marks

} // namespace

BoardCard::BoardCard(TaskItem task, Action onTap, MoveAction onMove, bool allowDone, QWidget *parent)
    : Pressable(parent), m_task(std::move(task)), m_onMove(std::move(onMove)), m_allowDone(allowDone)
{
    setAccessibleLabel(m_task.key + QLatin1Char(' ') + m_task.title);
    setAction(std::move(onTap));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(padStart), 6, int(padEnd), 12);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_title = new DisplayText(m_task.title, AppTextStyles::bodyLarge.withWeight(600), &AppColors::text);
    m_title->setMaxLines(3);
    styleTaskTitle(m_title, m_task, &AppColors::text);
    m_title->setContentsMargins(0, 0, 0, 0);
    auto *titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(0, 8, m_onMove ? 0 : int(endRoom), 0);
    titleBox->addWidget(m_title);
    top->addLayout(titleBox, 1);
    column->addLayout(top);
    column->addSpacing(10);

    m_marks = new WrapRow(10, 6);
    m_marks->setContentsMargins(0, 0, int(endRoom), 0);
    column->addWidget(m_marks);

    if (m_onMove) {
        m_move = new AppIconButton(AppIcons::columns, QString(), [this] { _pickGroup(); });
        m_move->setBoxSize(44);
        m_move->setIconSize(19);
        top->addWidget(m_move, 0, Qt::AlignTop);
    }
    build();
}

void BoardCard::build()
{
    auto *typeAndKey = new QWidget;
    auto *row = new QHBoxLayout(typeAndKey);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new TypeMark(m_task.type, 16), 0, Qt::AlignVCenter);
    auto *key = new DisplayText(m_task.key, AppTextStyles::caption.withWeight(700), &AppColors::textMuted);
    key->setMaxLines(1);
    row->addWidget(key, 0, Qt::AlignVCenter);
    m_marks->addWidget(typeAndKey);
    m_marks->addWidget(new PriorityMark(m_task.priority, 16));
    m_marks->addWidget(new LevelMark(m_task.level, 16));
    auto *time = new TimeSpent(m_task);
    m_marks->addWidget(time);
    // A task never timed shows no time, and takes no room.
    time->setVisible(!time->isEmpty());
    if (!m_task.assignees.isEmpty())
        m_marks->addWidget(new AssigneeStack(m_task.assignees, 22));
}

QCoro::Task<void> BoardCard::_pickGroup()
{
    QPointer<BoardCard> self(this);
    try {
        const std::optional<TaskGroup> group = co_await pickTaskGroup(this, m_task.group, m_allowDone);
        if (!self || !group || !m_onMove)
            co_return;
        m_onMove(*group);
    } catch (const std::exception &e) {
        logFailure("BoardCard", e);
    }
}

QColor BoardCard::fill() const
{
    const AppColors &c = AppThemeContext::colors(this);
    return pressState().highlighted() ? c.surfaceAlt : c.surface;
}

bool BoardCard::event(QEvent *event)
{
    if (m_move && (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange))
        m_move->setTooltipText(L10nContext::l10n(this).taskMoveTo());
    return Pressable::event(event);
}

void BoardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = AppRadius::all(cornerRadius).path(box);
    p.fillPath(outline, fill());
    p.setPen(QPen(AppThemeContext::colors(this).divider, 1));
    p.drawPath(outline);
}

} // namespace velmora
