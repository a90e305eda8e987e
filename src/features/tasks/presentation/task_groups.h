#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/views/rounded_frame.h"
#include "features/tasks/data/task_enums.h"

#include <QColor>
#include <QList>

namespace velmora {

// The fixed colours and icons of the task groups, the same in both themes, for every task view
// (rows, cards, board columns, grouped lists).
QColor groupColor(TaskGroup group);
AppIcons groupIcon(TaskGroup group);
// The fixed colour of a priority cell (not the theme's priority mark colour).
QColor priorityCellColor(TaskPriority priority);

// Rows stacked in a rounded, bordered box on the surface, cut to its shape.
class RowGroup : public RoundedFrame {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 18;
    explicit RowGroup(const QList<QWidget *> &rows, QWidget *parent = nullptr);
};

} // namespace velmora
