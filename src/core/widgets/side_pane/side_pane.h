#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/views/rounded_frame.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class PaneHeader;

// The frame of a side pane: the surface with a line along its start edge, the header, and the
// body scrolling below it. It adds no padding; sections bring their own.
class SidePane : public QWidget {
    Q_OBJECT
public:
    SidePane(PaneHeader *header, QWidget *body, QWidget *parent = nullptr);

    PaneHeader *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _placeLine();

    PaneHeader *m_header;
    QWidget *m_body;
    QScrollArea *m_scroll;
};

// The header row of a pane: the title taking the free width, then the actions.
class PaneHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double minHeight = 60;

    PaneHeader(QWidget *title, std::vector<QWidget *> actions = {}, bool divider = false, QWidget *parent = nullptr);

    bool hasDivider() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_divider;
};

// A pane's title on one line, cut with an ellipsis.
class PaneTitle : public DisplayText {
    Q_OBJECT
public:
    explicit PaneTitle(const QString &text, QWidget *parent = nullptr);
};

// A titled block of a pane: padding, a line below, an optional upper-case caption with a trailing
// view, then the children without spacing of their own. Lines (PaneLine) reach 10 into the padding
// on both sides so their highlight frames them.
class PaneSection : public QWidget {
    Q_OBJECT
public:
    PaneSection(std::optional<QString> caption, std::vector<QWidget *> children, QWidget *trailing = nullptr,
                double gap = 10, QWidget *parent = nullptr);

    DisplayText *caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_caption = nullptr;
};

// A clickable line of a pane: the leading view, the title and an optional subtitle, and an optional
// trailing view. Without a tap action it is not clickable and never highlighted.
class PaneLine : public Pressable {
    Q_OBJECT
public:
    // How far the highlight reaches beyond the line on both sides.
    static constexpr double reach = 10;
    static constexpr double minHeight = 48;

    PaneLine(QWidget *leading, const QString &title, std::optional<QString> subtitle = std::nullopt,
             QWidget *trailing = nullptr, Action onTap = {}, QWidget *parent = nullptr);

    DisplayText *title() const { return m_title; }
    DisplayText *subtitle() const { return m_subtitle; }
    // The highlight's colour now.
    QColor highlight() const;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_title;
    DisplayText *m_subtitle = nullptr;
    AnimatedValue m_highlight;
};

// A tinted block of advice across the pane.
class PaneTip : public QWidget {
    Q_OBJECT
public:
    explicit PaneTip(const QString &text, QWidget *parent = nullptr);

    DisplayText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_text;
};

// A quiet line of explanation.
class PaneHint : public DisplayText {
    Q_OBJECT
public:
    explicit PaneHint(const QString &text, QWidget *parent = nullptr);
};

// A progress bar: the track, and from the start edge the filled fraction (outside 0..1 it is drawn
// empty or full); the height is also the corner radius.
class PaneBar : public QWidget {
    Q_OBJECT
public:
    PaneBar(double value, const QColor &color, double height = 6, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // The filled fraction as drawn.
    double filled() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    QColor m_color;
    double m_height;
};

// A row 34 high: a label view in a box, a bar 6 high, and the value in a box at the end.
class PaneBarRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 34;

    PaneBarRow(QWidget *leading, double labelWidth, double value, const QColor &color, const QString &valueText,
               double valueWidth, QWidget *parent = nullptr);

    PaneBar *bar() const { return m_bar; }
    DisplayText *valueText() const { return m_value; }

private:
    PaneBar *m_bar;
    DisplayText *m_value;
};

// One cell of a PaneStatGrid.
struct PaneStat {
    QString value;
    QString label;
    std::optional<AppIcons> icon;
    std::optional<QColor> iconColor;
    std::function<void()> onTap;
};

// Statistics in equal cells, `columns` to a row, 8 apart both ways.
class PaneStatGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 8;

    PaneStatGrid(std::vector<PaneStat> stats, int columns, QWidget *parent = nullptr);

    // The width of every cell for a grid width.
    static double cellWidth(double width, int columns);
    const std::vector<QWidget *> &cells() const { return m_cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layOut();

    std::vector<QWidget *> m_cells;
    int m_columns;
};

// A label and value row; the value view takes the free width and sits at the end.
class PaneFact : public QWidget {
    Q_OBJECT
public:
    static constexpr double minHeight = 32;

    PaneFact(const QString &label, QWidget *value, QWidget *parent = nullptr);
    // With the value as text in the facts' own style.
    PaneFact(const QString &label, const QString &value, QWidget *parent = nullptr);

    // The facts' value style: small, weight 600, textStrong, aligned to the end.
    static DisplayText *valueText(const QString &text);
    QWidget *value() const { return m_value; }

private:
    QWidget *m_value;
};

// The child on a bordered surface with rounded corners; no padding of its own.
class PaneCard : public RoundedFrame {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 16;

    explicit PaneCard(QWidget *child, QWidget *parent = nullptr);
};

} // namespace velmora
