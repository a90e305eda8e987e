#include "core/widgets/board/board_group.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/rounded_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace velmora {

namespace {

constexpr double stripWidth = 5;
constexpr double captionHeight = 38;

// The column captions: the group's strip, the first column's caption, then each column's label
// behind a divider, exactly the column's width.
class CaptionRow : public QWidget {
public:
    CaptionRow(const QColor &color, const QString &first, const std::vector<BoardColumn> &columns, QWidget *parent)
        : QWidget(parent), m_color(color)
    {
        setFixedHeight(int(captionHeight));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 1);
        row->setSpacing(0);
        row->addSpacing(int(stripWidth));
        const TextStyle style = AppTextStyles::caption.withWeight(600);
        auto *firstCaption = new DisplayText(first, style, &AppColors::textMuted, this);
        firstCaption->setMaxLines(1);
        row->addSpacing(14);
        row->addWidget(firstCaption, 1, Qt::AlignVCenter);
        for (const BoardColumn &column : columns) {
            auto *label = new DisplayText(column.label, style, &AppColors::textMuted, this);
            label->setMaxLines(1);
            label->setAlignment(Qt::AlignHCenter);
            auto *cell = new QWidget(this);
            cell->setFixedWidth(qRound(column.width));
            auto *layout = new QHBoxLayout(cell);
            // One for the divider at the start edge, then 6 of padding.
            layout->setContentsMargins(isRightToLeft() ? 6 : 7, 0, isRightToLeft() ? 7 : 6, 0);
            layout->addWidget(label, 1, Qt::AlignVCenter);
            m_cells.push_back(cell);
            row->addWidget(cell);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.fillRect(rect(), c.surfaceAlt);
        p.fillRect(QRectF(rtl ? width() - stripWidth : 0, 0, stripWidth, height() - 1), m_color);
        for (QWidget *cell : m_cells) {
            const QRect g = cell->geometry();
            p.fillRect(QRectF(rtl ? g.right() : g.left(), 0, 1, height() - 1), c.divider);
        }
        p.fillRect(QRectF(0, height() - 1, width(), 1), c.divider);
    }

private:
    QColor m_color;
    std::vector<QWidget *> m_cells;
};

// The clickable part of the header: the turning chevron, the icon, the title and the count.
class GroupToggle : public Pressable {
public:
    GroupToggle(const QString &title, const QColor &color, std::optional<AppIcons> icon, const AnimatedValue &turn,
                CountBadge *count, QWidget *parent)
        : Pressable(parent), m_color(color), m_icon(icon), m_turn(turn)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(18 + 8); // the chevron, drawn here
        if (icon)
            row->addSpacing(17 + 6);
        m_title = new DisplayText(title, AppTextStyles::heading, &AppColors::text, this);
        m_title->setColor(color);
        m_title->setMaxLines(1);
        row->addWidget(m_title, 1, Qt::AlignVCenter);
        row->addSpacing(8);
        count->setParent(this);
        row->addWidget(count, 0, Qt::AlignVCenter);
        row->addSpacing(8);
        setAccessibleLabel(title);
        setMinimumHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double cy = height() / 2.0;
        const QRectF chevron(rtl ? width() - 18 : 0, cy - 9, 18, 18);
        p.save();
        p.translate(chevron.center());
        // A quarter turn anticlockwise: collapsed, it points right in either text direction.
        p.rotate(m_turn.value() * 360);
        AppIcon::paint(p, QRectF(-9, -9, 18, 18), AppIcons::chevronDown, 2.2, m_color, Qt::LeftToRight);
        p.restore();
        if (m_icon) {
            const double x = 18 + 8;
            AppIcon::paint(p, QRectF(rtl ? width() - x - 17 : x, cy - 8.5, 17, 17), *m_icon, 2, m_color,
                           layoutDirection());
        }
    }

private:
    QColor m_color;
    std::optional<AppIcons> m_icon;
    const AnimatedValue &m_turn;
    DisplayText *m_title;
};

} // namespace

BoardGroup::BoardGroup(const QString &title, const QColor &color, int count, bool collapsed,
                       std::function<void()> onToggle, std::vector<QWidget *> rows,
                       const std::vector<BoardColumn> &columns, const QString &firstColumn,
                       std::optional<AppIcons> icon, QWidget *sortControl, QWidget *parent)
    : QWidget(parent), m_collapsed(collapsed), m_rows(std::move(rows)),
      m_turn(this, AppMotion::state, collapsed ? -0.25 : 0),
      m_open(this, AppMotion::transition, collapsed ? 0 : 1, QEasingCurve::OutCubic)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    m_count = new CountBadge(QString::number(count), 20, false);
    m_toggle = new GroupToggle(title, color, icon, m_turn, m_count, this);
    m_toggle->setAction(std::move(onToggle));
    // Rows that take the focus were made before the header: they follow it in the Tab order.
    QWidget *previous = m_toggle;
    if (sortControl && sortControl->focusPolicy() & Qt::TabFocus && previous->focusPolicy() & Qt::TabFocus) {
        setTabOrder(previous, sortControl);
        previous = sortControl;
    }
    for (QWidget *row : m_rows) {
        if (row->focusPolicy() & Qt::TabFocus && previous->focusPolicy() & Qt::TabFocus) {
            setTabOrder(previous, row);
            previous = row;
        }
    }
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    if (sortControl) {
        header->addSpacing(12);
        header->addWidget(sortControl, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    column->addLayout(header);

    // The body clips the block and grows or shrinks from the top.
    m_body = new QWidget(this);
    // Made in the window the rows already are in: moving them to a parentless widget would walk
    // the window's whole focus chain for each of them.
    auto *content = new QWidget(m_body);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    if (!columns.empty()) {
        m_captions = new CaptionRow(color, firstColumn, columns, content);
        list->addWidget(m_captions);
    }
    for (QWidget *row : m_rows)
        list->addWidget(row);
    m_block = new RoundedFrame(content, 14, &AppColors::surface, &AppColors::divider, m_body);
    column->addWidget(m_body);
    m_body->installEventFilter(this);
    m_block->installEventFilter(this);
    m_turn.setOnStep([this] { m_toggle->update(); });
    m_open.setOnStep([this] { _sizeBody(); });
    _sizeBody();
}

double BoardGroup::chevronTurn() const
{
    return m_turn.value();
}

void BoardGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_turn.animateTo(collapsed ? -0.25 : 0);
    m_open.animateTo(collapsed ? 0 : 1);
    _sizeBody();
}

void BoardGroup::setCount(int count)
{
    m_count->setText(QString::number(count));
}

void BoardGroup::_sizeBody()
{
    // Closed, the rows are neither measured nor placed; opening does both.
    if (m_open.value() <= 0) {
        m_body->setFixedHeight(0);
        m_block->setVisible(false);
        return;
    }
    // Until the layout places the body its width is a default one: measuring the rows at it is wasted.
    const bool placed = m_body->testAttribute(Qt::WA_Resized);
    const int w = placed ? m_body->width() : 0;
    const int natural = m_block->hasHeightForWidth() && w > 0 ? m_block->heightForWidth(w) : m_block->sizeHint().height();
    const int shown = qRound(natural * m_open.value());
    m_body->setFixedHeight(shown);
    if (placed)
        m_block->setGeometry(0, 0, w, natural);
    m_block->setVisible(shown > 0);
}

bool BoardGroup::eventFilter(QObject *watched, QEvent *event)
{
    // The body follows the group's width and the block's own height (rows that change size).
    if ((watched == m_body && event->type() == QEvent::Resize)
        || (watched == m_block && event->type() == QEvent::LayoutRequest))
        _sizeBody();
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
