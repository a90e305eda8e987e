/*
 * Turns a task's group or priority into a fixed colour and icon, and builds the column of rows
 * that a RowGroup frames. Both group functions read one table, lookOf, so a group's colour and
 * icon are changed together there.
 */
#include "features/tasks/presentation/task_groups.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

struct GroupLook {
    QRgb color;
    AppIcons icon;
};

constexpr GroupLook lookOf(TaskGroup group)
{
    switch (group) {
    case TaskGroup::todo:
        break;
    case TaskGroup::progress:
        return {0xFF204ECF, AppIcons::circleDot};
    case TaskGroup::review:
        return {0xFFB45309, AppIcons::eye};
    case TaskGroup::done:
        return {0xFF15803D, AppIcons::checkCircle};
    }
    return {0xFF64748B, AppIcons::circle};
}

// The layout makes box the parent of the rows, so they are deleted with it.
QWidget *stacked(const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return box;
}

} // namespace

QColor groupColor(TaskGroup group)
{
    return QColor::fromRgba(lookOf(group).color);
}

AppIcons groupIcon(TaskGroup group)
{
    return lookOf(group).icon;
}

QColor priorityCellColor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return QColor::fromRgba(0xFFDC2626);
    case TaskPriority::medium:
        return QColor::fromRgba(0xFF0F766E);
    case TaskPriority::low:
        break;
    }
    return QColor::fromRgba(0xFF64748B);
}

RowGroup::RowGroup(const QList<QWidget *> &rows, QWidget *parent)
    : RoundedFrame(stacked(rows), cornerRadius, &AppColors::surface, &AppColors::divider, parent)
{
}

} // namespace velmora
