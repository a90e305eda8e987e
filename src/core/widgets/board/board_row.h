#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// One cell of a board row: a width (none: the cell's own width), its view, and where in the cell a
// view of its own size sits (none: the view fills the cell).
struct BoardCell {
    std::optional<double> width;
    QWidget *view = nullptr;
    Qt::Alignment alignment = {};
};

// One board row: a colour strip, the first cell taking the free width, then cells of fixed
// widths, each after a divider line; as tall as its tallest part and at least the minimum height.
class BoardRow : public Pressable {
    Q_OBJECT
public:
    static constexpr double stripWidth = 5;

    BoardRow(const QColor &strip, QWidget *firstCell, std::vector<BoardCell> cells, Action onTap = {},
             const QString &label = {}, double minHeight = 52, bool tint = false, bool selected = false,
             QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The fill drawn now.
    QColor fill() const;
    QWidget *firstCell() const { return m_first; }
    // The frames that hold the cells, in order (their width is the cell's, divider included).
    const std::vector<QWidget *> &cellFrames() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_strip;
    QWidget *m_first;
    std::vector<QWidget *> m_frames;
    bool m_tint;
    bool m_selected;
};

} // namespace velmora
