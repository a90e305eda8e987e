#pragma once

#include "core/widgets/board/board_group.h"
#include "features/tasks/data/task_enums.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmora {

class AppLocalizations;
struct AppColors;

// --- Colours and labels -------------------------------------------------------------

// Colour roles of the current theme above `context`.
QColor priorityColor(const QWidget *context, TaskPriority priority);
QColor levelColor(const QWidget *context, TaskLevel level);
QColor typeColor(const QWidget *context, TaskType type);
QColor priorityColor(const AppColors &colors, TaskPriority priority);
QColor levelColor(const AppColors &colors, TaskLevel level);
// The level colours by position: story, task, bug as easy, normal, hard.
QColor typeColor(const AppColors &colors, TaskType type);

namespace TaskLabels {
QString groupLabel(const AppLocalizations &l10n, TaskGroup group);
QString levelLabel(const AppLocalizations &l10n, TaskLevel level);
QString priorityLabel(const AppLocalizations &l10n, TaskPriority priority);
QString typeLabel(const AppLocalizations &l10n, TaskType type);
// What a mark is read by: "Priority: High", "Effort: Hard".
QString priorityName(const AppLocalizations &l10n, TaskPriority priority);
QString levelName(const AppLocalizations &l10n, TaskLevel level);
} // namespace TaskLabels

// Status, priority and assignees, and with `showAction` an unlabelled column for a row action.
QList<BoardColumn> taskBoardColumns(const AppLocalizations &l10n, bool showAction = true);

// --- Painters -----------------------------------------------------------------------

// One stroke on the 16-unit design grid; without an opacity it takes the colour as it is.
struct _Polyline {
    QList<QPointF> points;
    std::optional<double> opacity;

    bool operator==(const _Polyline &) const = default;
};

// Strokes of a mark, scaled by the painted width / 16, 1.8 units wide with round caps and joins.
class _PolylinePainter {
public:
    _PolylinePainter(QList<_Polyline> lines, QColor color) : m_lines(std::move(lines)), m_color(color) {}

    struct Stroke {
        QPolygonF points;
        double width;
        QColor color;
    };
    QList<Stroke> strokes(double paintedWidth) const;
    void paint(QPainter &painter, const QRectF &rect) const;
    bool shouldRepaint(const _PolylinePainter &old) const { return old.m_color != m_color || old.m_lines != m_lines; }

private:
    QList<_Polyline> m_lines;
    QColor m_color;
};

// The three rising bars of an effort mark, the first `count` in the filled colour.
class _LevelPainter {
public:
    _LevelPainter(int count, QColor filled, QColor muted) : m_count(count), m_filled(filled), m_muted(muted) {}

    struct Bar {
        QRectF rect;
        double radius;
        QColor color;
    };
    QList<Bar> bars(double paintedWidth) const;
    void paint(QPainter &painter, const QRectF &rect) const;
    bool shouldRepaint(const _LevelPainter &old) const
    {
        return old.m_count != m_count || old.m_filled != m_filled || old.m_muted != m_muted;
    }

private:
    int m_count;
    QColor m_filled;
    QColor m_muted;
};

// The polylines of a priority: chevrons up fading down for high, three lines for medium,
// chevrons down fading up for low.
const QList<_Polyline> &priorityLines(TaskPriority priority);

// The marks alone, for views that paint them themselves.
_PolylinePainter priorityPainter(const AppColors &colors, TaskPriority priority);
_LevelPainter levelPainter(const AppColors &colors, TaskLevel level);
void paintTypeMark(QPainter &painter, const QRectF &rect, TaskType type, const AppColors &colors,
                   Qt::LayoutDirection direction);

// --- Marks --------------------------------------------------------------------------

// A drawn mark, size by size, followed by its label or carrying it as tooltip.
class _TaskMark : public QWidget {
    Q_OBJECT
public:
    double markSize() const { return m_size; }
    bool showsLabel() const { return m_showLabel; }
    // The name the mark is read by, and its tooltip when the label is not shown.
    QString accessibleLabel() const { return accessibleName(); }
    // The text beside the mark; empty when not shown.
    QString labelText() const { return m_showLabel ? m_label : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    _TaskMark(double size, bool showLabel, QWidget *parent);
    // Reads the texts again (at start and on a change of language).
    void retext();
    virtual QString labelOf(const AppLocalizations &l10n) const = 0;
    virtual QString accessibleOf(const AppLocalizations &l10n) const = 0;
    virtual void paintMark(QPainter &painter, const QRectF &rect) const = 0;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
    bool m_showLabel;
    QString m_label;
};

class PriorityMark : public _TaskMark {
    Q_OBJECT
public:
    explicit PriorityMark(TaskPriority priority, double size = 16, bool showLabel = false, QWidget *parent = nullptr);

    TaskPriority priority() const { return m_priority; }
    void setPriority(TaskPriority priority);
    _PolylinePainter painter() const;

protected:
    QString labelOf(const AppLocalizations &l10n) const override;
    QString accessibleOf(const AppLocalizations &l10n) const override;
    void paintMark(QPainter &painter, const QRectF &rect) const override;

private:
    TaskPriority m_priority;
};

class LevelMark : public _TaskMark {
    Q_OBJECT
public:
    explicit LevelMark(TaskLevel level, double size = 16, bool showLabel = false, QWidget *parent = nullptr);

    TaskLevel level() const { return m_level; }
    void setLevel(TaskLevel level);
    _LevelPainter painter() const;

protected:
    QString labelOf(const AppLocalizations &l10n) const override;
    QString accessibleOf(const AppLocalizations &l10n) const override;
    void paintMark(QPainter &painter, const QRectF &rect) const override;

private:
    TaskLevel m_level;
};

// The type's icon in its colour; the type label is its name and tooltip.
class TypeMark : public _TaskMark {
    Q_OBJECT
public:
    explicit TypeMark(TaskType type, double size = 16, QWidget *parent = nullptr);

    TaskType type() const { return m_type; }
    void setType(TaskType type);

protected:
    QString labelOf(const AppLocalizations &l10n) const override;
    QString accessibleOf(const AppLocalizations &l10n) const override;
    void paintMark(QPainter &painter, const QRectF &rect) const override;

private:
    TaskType m_type;
};

} // namespace velmora
