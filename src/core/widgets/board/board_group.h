#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class CountBadge;

// Label and width of one board column.
struct BoardColumn {
    QString label;
    double width = 0;

    bool operator==(const BoardColumn &) const = default;
};

// A collapsible group of board rows: a header in the group's colour with the chevron, icon, title
// and count (and a sort control when given), then a bordered body with the column captions and the
// rows. Collapsing shrinks the body to nothing from the bottom over 200 ms; the owner keeps the flag.
class BoardGroup : public QWidget {
    Q_OBJECT
public:
    BoardGroup(const QString &title, const QColor &color, int count, bool collapsed, std::function<void()> onToggle,
               std::vector<QWidget *> rows, const std::vector<BoardColumn> &columns = {},
               const QString &firstColumn = {}, std::optional<AppIcons> icon = std::nullopt,
               QWidget *sortControl = nullptr, QWidget *parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void setCount(int count);

    Pressable *toggle() const { return m_toggle; }
    CountBadge *countBadge() const { return m_count; }
    // The chevron's turn now, in full turns: −0.25 collapsed, 0 expanded.
    double chevronTurn() const;
    // The body as it is drawn now (0 high while collapsed) and the caption row (null without columns).
    QWidget *body() const { return m_body; }
    QWidget *captionRow() const { return m_captions; }
    const std::vector<QWidget *> &rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sizeBody();

    bool m_collapsed;
    Pressable *m_toggle;
    CountBadge *m_count;
    QWidget *m_body;
    QWidget *m_block;
    QWidget *m_captions = nullptr;
    std::vector<QWidget *> m_rows;
    AnimatedValue m_turn;
    AnimatedValue m_open;
};

} // namespace velmora
