#include "features/tasks/presentation/port_board.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "features/tasks/presentation/board_card.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr std::array groups{TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
constexpr int shadowBlur = 22;
constexpr int shadowDrop = 10;

QScrollArea *scrollerOf(QWidget *content, bool across, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// --- _Feedback

_Feedback::_Feedback(const QPixmap &card, QWidget *parent) : QWidget(parent), m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const QSizeF size = m_card.deviceIndependentSize();
    const int margin = shadowBlur + shadowDrop + 8;
    resize(int(size.width()) + 2 * margin, int(size.height()) + 2 * margin);
}

void _Feedback::follow(QPoint point)
{
    // The pointer sits on the card's horizontal middle, a fixed lift below its top edge.
    const QSizeF size = m_card.deviceIndependentSize();
    const int margin = (width() - int(size.width())) / 2;
    move(point.x() - int(size.width() / 2) - margin, point.y() - int(lift) - margin);
    raise();
}

void _Feedback::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_card.deviceIndependentSize();
    const QRectF card(QPointF(-size.width() / 2, -size.height() / 2), size);
    painter.translate(rect().center());
    painter.rotate(tilt * 180 / M_PI);
    QColor shade = colors.shadow;
    shade.setAlphaF(0.28);
    paint::shadow(painter, card, BoardCard::cornerRadius, shade, QPointF(0, shadowDrop), shadowBlur);
    QPainterPath clip;
    clip.addRoundedRect(card, BoardCard::cornerRadius, BoardCard::cornerRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(card.topLeft(), m_card);
}

// --- PortBoard

PortBoard::PortBoard(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 0, 16, 16);
    rowLayout->setSpacing(12);
    for (TaskGroup group : groups)
        rowLayout->addWidget(_column(group));
    rowLayout->addStretch(1);
    m_scroll = scrollerOf(row, true, this);
    layout->addWidget(m_scroll);
    m_scrollTimer.setInterval(scrollEvery);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { _nudge(); });
}

PortBoard::~PortBoard()
{
    m_scrollTimer.stop();
    if (m_feedback)
        delete m_feedback;
}

QWidget *PortBoard::_column(TaskGroup group)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QList<TaskItem> &tasks = m_inputs.columns[std::size_t(group)];
    auto *cards = new QWidget(this);
    auto *cardLayout = new QVBoxLayout(cards);
    cardLayout->setContentsMargins(10, 0, 10, 10);
    cardLayout->setSpacing(10);

    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 12, 10, 8);
    headRow->setSpacing(8);
    headRow->addWidget(new AppIcon(groupIcon(group), 16, 1.9, groupColor(group)));
    auto *title = new DisplayText(TaskLabels::groupLabel(l10n, group), AppTextStyles::small, &AppColors::textStrong);
    title->setMaxLines(1);
    headRow->addWidget(title, 1);
    headRow->addWidget(new DisplayText(QString::number(tasks.size()), AppTextStyles::small, &AppColors::textMuted));
    if (m_inputs.onSort && m_inputs.reorder && tasks.size() >= 2) {
        auto onSort = m_inputs.onSort;
        headRow->addWidget(new SortByPriorityButton([onSort, group] { onSort(group); }));
    }

    if (tasks.isEmpty()) {
        auto *empty = new DisplayText(m_inputs.emptyText[std::size_t(group)], AppTextStyles::small,
                                      &AppColors::textMuted);
        empty->setAlignment(Qt::AlignHCenter);
        cardLayout->addWidget(empty);
    }
    for (const TaskItem &task : tasks) {
        auto onOpen = m_inputs.onOpen;
        auto onMove = m_inputs.onMove;
        const bool movable = m_inputs.canMove && m_inputs.canMove(task);
        BoardCard::MoveAction move;
        if (movable && onMove)
            move = [onMove, task](TaskGroup target) { onMove(task, target); };
        auto *card = new BoardCard(
            task,
            [onOpen, task] {
                if (onOpen)
                    onOpen(task);
            },
            move, m_inputs.manage);
        card->installEventFilter(this);
        cardLayout->addWidget(card);
    }
    cardLayout->addStretch(1);

    auto *inner = new QWidget(this);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->addWidget(head);
    QScrollArea *columnScroll = scrollerOf(cards, false, inner);
    innerLayout->addWidget(columnScroll, 1);
    auto *frame = new RoundedFrame(inner, 18, &AppColors::surfaceAlt, &AppColors::divider);
    frame->setObjectName(QStringLiteral("column:") + QLatin1String(memberName(group).data()));
    frame->setFixedWidth(int(columnWidth));
    m_columns[std::size_t(group)] = frame;
    m_cardLayouts[std::size_t(group)] = cardLayout;
    m_columnScrolls[std::size_t(group)] = columnScroll;
    return frame;
}

QList<BoardCard *> PortBoard::_cardsOf(TaskGroup group) const
{
    QList<BoardCard *> cards;
    QVBoxLayout *layout = m_cardLayouts[std::size_t(group)];
    for (int i = 0; i < layout->count(); ++i)
        if (auto *card = qobject_cast<BoardCard *>(layout->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

bool PortBoard::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<BoardCard *>(watched);
    if (!card || m_state.dragged)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = card;
            m_pressAt = mouse->globalPosition().toPoint();
        }
    } else if (event->type() == QEvent::MouseMove && m_pressed == card) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        // Below the drag distance it is still a click.
        if ((mouse->buttons() & Qt::LeftButton)
            && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            if (m_inputs.canMove && m_inputs.canMove(card->task())) {
                _start(card, at);
                return true;
            }
            m_pressed.clear();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed.clear();
    }
    return QWidget::eventFilter(watched, event);
}

void PortBoard::_start(BoardCard *card, QPoint global)
{
    m_state.dragged = card->task();
    m_state.draggedHeight = card->height() > 0 ? card->height() : _PortBoardState::slotHeight;
    m_draggedCard = card;
    m_pressed.clear();
    const QPixmap picture = card->grab();
    // A synthetic release far outside ends the card's own press without a click.
    QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &cancel);
    card->hide();
    m_feedback = new _Feedback(picture, overlayHost(this));
    m_feedback->show();
    grabMouse(Qt::ClosedHandCursor);
    _hover(global);
}

void PortBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_state.dragged)
        _hover(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PortBoard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_state.dragged && event->button() == Qt::LeftButton) {
        _hover(event->globalPosition().toPoint());
        _end(true);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PortBoard::_hover(QPoint global)
{
    if (!m_state.dragged)
        return;
    m_state.pointer = mapFromGlobal(global);
    if (m_feedback)
        m_feedback->follow(m_feedback->parentWidget()->mapFromGlobal(global));
    _autoScroll();

    std::optional<TaskGroup> hovered;
    for (TaskGroup group : groups) {
        QWidget *frame = m_columns[std::size_t(group)];
        const QRect area(frame->mapTo(this, QPoint(0, 0)), frame->size());
        if (global.x() >= mapToGlobal(area.topLeft()).x() && global.x() < mapToGlobal(area.topLeft()).x() + area.width())
            hovered = group;
    }
    // Only a manager finishes a task.
    if (hovered == TaskGroup::done && !m_inputs.manage)
        hovered.reset();
    qsizetype slot = 0;
    if (hovered) {
        QList<BoardCard *> others = _cardsOf(*hovered);
        others.removeIf([this](BoardCard *card) { return card == m_draggedCard; });
        if (!m_inputs.reorder) {
            slot = others.size();
        } else {
            QWidget *cards = m_cardLayouts[std::size_t(*hovered)]->parentWidget();
            const int y = cards->mapFromGlobal(global).y();
            for (int i = 0; i < others.size(); ++i) {
                BoardCard *card = others[i];
                // Cards not laid out yet count with the estimated height.
                const double middle = card->height() > 0 ? card->y() + card->height() / 2.0
                                                         : i * _PortBoardState::slotHeight + _PortBoardState::slotHeight / 2;
                if (y > middle)
                    slot = i + 1;
            }
        }
    }
    if (hovered != m_state.hovered || slot != m_state.slot) {
        m_state.hovered = hovered;
        m_state.slot = slot;
        _placeSlot();
    }
}

void PortBoard::_placeSlot()
{
    if (m_slot) {
        if (QLayout *layout = m_slot->parentWidget() ? m_slot->parentWidget()->layout() : nullptr)
            layout->removeWidget(m_slot);
        delete m_slot;
    }
    if (!m_state.hovered)
        return;
    QVBoxLayout *layout = m_cardLayouts[std::size_t(*m_state.hovered)];
    const QList<BoardCard *> cards = _cardsOf(*m_state.hovered);
    int visible = 0;
    int at = -1;
    for (int i = 0; i < layout->count(); ++i) {
        auto *card = qobject_cast<BoardCard *>(layout->itemAt(i)->widget());
        if (!card || card == m_draggedCard)
            continue;
        if (visible == m_state.slot) {
            at = i;
            break;
        }
        ++visible;
    }
    if (at < 0)
        at = layout->count() - 1; // before the stretch
    auto *slot = new RoundedFrame(nullptr, BoardCard::cornerRadius, &AppColors::surface, &AppColors::border);
    slot->setObjectName(QStringLiteral("dropSlot"));
    slot->setFixedHeight(int(m_state.draggedHeight));
    layout->insertWidget(at, slot);
    m_slot = slot;
    (void)cards;
}

void PortBoard::_autoScroll()
{
    const QPoint inView = m_scroll->viewport()->mapFrom(this, m_state.pointer);
    const int width = m_scroll->viewport()->width();
    int direction = 0;
    if (inView.x() < edge)
        direction = -1;
    else if (inView.x() > width - edge)
        direction = 1;
    m_scrollDirection = direction;
    if (direction && !m_scrollTimer.isActive())
        m_scrollTimer.start();
    else if (!direction)
        m_scrollTimer.stop();
}

void PortBoard::_nudge()
{
    if (!m_state.dragged || !m_scrollDirection) {
        m_scrollTimer.stop();
        return;
    }
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // The value runs the other way in right-to-left: follow the physical edge.
    const int towardsRight = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    bar->setValue(bar->value() + m_scrollDirection * towardsRight * scrollStep);
    _hover(mapToGlobal(m_state.pointer));
}

void PortBoard::_end(bool drop)
{
    m_scrollTimer.stop();
    releaseMouse();
    const std::optional<TaskItem> task = m_state.dragged;
    const std::optional<TaskGroup> target = m_state.hovered;
    const qsizetype slot = m_state.slot;
    m_state.dragged.reset();
    m_state.hovered.reset();
    m_state.slot = 0;
    if (m_feedback)
        m_feedback->deleteLater();
    m_feedback = nullptr;
    _placeSlot();
    if (m_draggedCard)
        m_draggedCard->show();
    m_draggedCard.clear();
    if (drop && task && target && m_inputs.onDrop)
        m_inputs.onDrop(*task, *target, slot);
}

} // namespace velmora
