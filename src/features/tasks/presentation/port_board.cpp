/*
 * Shows tasks as cards in four columns and lets a card be dragged to another column or place. The
 * inputs hold the tasks, rights and callbacks; each column builds cards from them only near its
 * visible part. A filter on the cards turns a press that moves far enough into a drag, after which
 * the board grabs the mouse. Every move then updates one shared drag state, which is handed to the
 * columns so that they hide the card and open a slot. The end of the drag clears that state first
 * and only then reports a drop; the board does not move the task itself.
 */
#include "features/tasks/presentation/port_board.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/views/count_badge.h"
#include "core/theme/app_motion.h"
#include "core/widgets/paint/animation.h"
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

#include <QHash>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The columns stand in this order, and a group's enum value is also its index in the per-group
// arrays.
constexpr std::array groups{TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
constexpr int shadowBlur = 22;
constexpr int shadowDrop = 10;

// With `across` the area scrolls sideways only, otherwise up and down only. The content may be
// null when it needs the scroll area for its own construction; the caller then sets it later and
// turns its background off itself.
QScrollArea *scrollerOf(QWidget *content, bool across, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    if (content) {
        // Setting the widget turns its background fill on, so the fill can only be switched off
        // afterwards.
        scroll->setWidget(content);
        // What lies behind shows through.
        content->setAutoFillBackground(false);
    }
    return scroll;
}

} // namespace

// --- _Feedback

_Feedback::_Feedback(const QPixmap &card, QWidget *parent) : QWidget(parent), m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const QSizeF size = m_card.deviceIndependentSize();
    // Room for the blurred, dropped shadow and the tilted corners: 22 + 10 + 8 = 40 on each side,
    // so a card of 200 by 100 gets a widget of 280 by 180.
    const int margin = shadowBlur + shadowDrop + 8;
    resize(int(size.width()) + 2 * margin, int(size.height()) + 2 * margin);
}

// The point is in the parent's coordinates.
void _Feedback::follow(QPoint point)
{
    // The pointer sits on the card's horizontal middle, a fixed lift below its top edge.
    const QSizeF size = m_card.deviceIndependentSize();
    // Recovers the margin the constructor added. With a card 200 wide in a widget of 280 it is 40;
    // a pointer at x 500 puts the widget at 360, the card's left edge at 400 and its middle at
    // 500.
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
    // The card's rectangle is centred on the origin, so moving the origin to the widget's middle
    // makes the card turn about its own centre. The tilt is in radians, while the painter takes
    // degrees.
    painter.translate(rect().center());
    painter.rotate(tilt * 180 / M_PI);
    QColor shade = colors.shadow;
    shade.setAlphaF(0.28);
    paint::shadow(painter, card, BoardCard::cornerRadius, shade, QPointF(0, shadowDrop), shadowBlur);
    QPainterPath clip;
    clip.addRoundedRect(card, BoardCard::cornerRadius, BoardCard::cornerRadius);
    // Set only after the shadow is drawn, which lies outside this path and would be cut off. It
    // rounds the corners of the picture.
    painter.setClipPath(clip);
    painter.drawPixmap(card.topLeft(), m_card);
}

// --- the column pieces

namespace {

// The column's box: calm, or tinted in the group's colour while it would take the dragged card.
class ColumnFrame : public QWidget {
public:
    ColumnFrame(TaskGroup group, QWidget *parent) : QWidget(parent), m_group(group), m_hot(this, AppMotion::state) {}
    void setHot(bool hot) { m_hot.animateTo(hot ? 1 : 0); }
    // Reads where the animation is heading, so the answer changes at once while the tint is still
    // on its way.
    bool isHot() const { return m_hot.target() > 0; }
    // The box's colour at this moment of the animation. BodyFade paints with it too, so the fade
    // ends in the same colour as the box around it.
    QColor fill() const
    {
        const AppColors &colors = AppThemeContext::colors(this);
        const QColor hot = paint::mix(colors.background, groupColor(m_group), 0.10);
        return paint::mix(colors.surfaceAlt, hot, m_hot.value());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double hot = m_hot.value();
        paint::box(painter, QRectF(rect()), 18, fill(), paint::mix(colors.divider, groupColor(m_group), hot),
                   1 + 0.5 * hot);
    }

private:
    TaskGroup m_group;
    AnimatedValue m_hot;
};

// The group's label on a pill of its colour.
class GroupPill : public QWidget {
public:
    GroupPill(TaskGroup group, QWidget *parent) : QWidget(parent), m_group(group)
    {
        // The size hint is the most the pill takes; in a narrow head it may shrink towards its
        // minimum, and the label is then elided.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFont font = paint::font(AppTextStyles::caption, 12, 700);
        const double text = paint::textWidth(font, label());
        // Padding, icon, gap, text, padding: a label 41.3 wide gives 80.3, rounded up to 81 so
        // that the text is not elided at its own preferred width.
        return {int(std::ceil(10 + 14 + 5 + text + 10)), int(std::ceil(5 + 16 + 5))};
    }
    QSize minimumSizeHint() const override { return {10 + 14 + 5 + 10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF all(rect());
        paint::box(painter, all, 10, groupColor(m_group));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The rectangles are written for left-to-right; `visual` places them for the layout
        // direction, so the icon and the text change sides together.
        const QRectF icon = paint::visual(layoutDirection(), all, QRectF(10, (height() - 14) / 2.0, 14, 14));
        AppIcon::paint(painter, icon, groupIcon(m_group), 2.2, colors.surface, layoutDirection());
        const QRectF text = paint::visual(layoutDirection(), all, QRectF(10 + 14 + 5, 0, width() - 10 - 14 - 5 - 10, height()));
        paint::elidedLine(painter, text, label(), paint::font(AppTextStyles::caption, 12, 700), colors.surface,
                          rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
    void changeEvent(QEvent *event) override
    {
        // Both change the width of the label, so the layout has to ask for the size hint again.
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }

private:
    QString label() const { return TaskLabels::groupLabel(L10nContext::l10n(this), m_group); }
    TaskGroup m_group;
};

// Where the dragged card would land.
class DropSlot : public QWidget {
public:
    DropSlot(TaskGroup group, QWidget *parent) : QWidget(parent), m_group(group)
    {
        setObjectName(QStringLiteral("dropSlot"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = groupColor(m_group);
        paint::box(painter, QRectF(rect()), BoardCard::cornerRadius, paint::withAlpha(color, 0.14),
                   paint::withAlpha(color, 0.60), 1.5);
    }

private:
    TaskGroup m_group;
};

// The column's last pixels fade into its box.
class BodyFade : public QWidget {
public:
    // Hides QWidget::height() within this class, which is why the painting below names the base
    // class to get the actual height.
    static constexpr int height = 28;
    BodyFade(ColumnFrame *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, QWidget::height());
        const QColor fill = m_frame->fill();
        gradient.setColorAt(0, paint::withAlpha(fill, 0));
        gradient.setColorAt(1, fill);
        painter.fillRect(rect(), gradient);
    }

private:
    // Also the parent of this widget, so it is there as long as the fade is.
    ColumnFrame *m_frame;
};

} // namespace

// The cards of one column, built only within a screen of the visible part; cards not built yet
// count with the estimated height.
class _BoardColumnCards : public QWidget {
public:
    static constexpr int inset = 10;
    // As high as the fade over the column's end, so the last card comes clear of it when scrolled
    // all the way down.
    static constexpr int bottom = 28;

    _BoardColumnCards(PortBoard *board, TaskGroup group, QScrollArea *scroller, QWidget *parent)
        : QWidget(parent), m_board(board), m_group(group), m_scroller(scroller)
    {
        m_empty = new DisplayText(QString(), AppTextStyles::small, &AppColors::textSubtle, this);
        m_empty->setAlignment(Qt::AlignHCenter);
        m_slot = new DropSlot(group, this);
        m_slot->hide();
        // Scrolling brings other cards into range, and the layout pass is what builds them.
        connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
        // A taller view shows more cards without this widget changing its size.
        scroller->viewport()->installEventFilter(this);
    }

    // Replaces the column's tasks but keeps the card widgets that still fit. The others are
    // dropped here and built again by the layout pass if they are in range.
    void setTasks(const QList<TaskItem> &tasks, const QString &empty)
    {
        QHash<qint64, TaskItem> next;
        for (const TaskItem &task : tasks)
            next.insert(task.id, task);
        // A card stays while its task and its rights are the same.
        for (auto it = m_built.begin(); it != m_built.end();) {
            const auto found = next.constFind(it.key());
            BoardCard *card = it.value();
            if (card && found != next.cend() && card->task() == *found && m_movable.value(it.key()) == movable(*found)) {
                ++it;
                continue;
            }
            if (card) {
                // Deletion waits for the event loop, since the card may be handling an event right
                // now; hiding it takes it out of sight until then.
                card->hide();
                card->deleteLater();
            }
            m_heights.remove(it.key());
            m_movable.remove(it.key());
            it = m_built.erase(it);
        }
        m_tasks = tasks;
        m_empty->setText(empty);
        relayout();
    }

    void setDrag(std::optional<qint64> dragged, std::optional<qsizetype> slot, double slotHeight)
    {
        // The board sends the drag to all columns at each change, so a column that is not affected
        // stops here without a layout pass.
        if (dragged == m_dragged && slot == m_slotAt && slotHeight == m_slotHeight)
            return;
        m_dragged = dragged;
        m_slotAt = slot;
        m_slotHeight = slotHeight;
        relayout();
    }

    // Follows the order of the tasks, not that of the hash, and leaves out tasks whose card is not
    // built.
    QList<BoardCard *> built() const
    {
        QList<BoardCard *> cards;
        for (const TaskItem &task : m_tasks)
            if (BoardCard *card = m_built.value(task.id))
                cards.append(card);
        return cards;
    }

    // The number of cards besides the dragged one, which is also the slot behind the last of them.
    // A card dragged in from another column is not among these tasks, so all of them count.
    qsizetype restCount(qint64 dragged) const
    {
        qsizetype count = 0;
        for (const TaskItem &task : m_tasks)
            count += task.id != dragged;
        return count;
    }

    // The slot for a pointer at y: before the first other card whose middle, as the column shows
    // it now (with the slot where it stands), lies below the pointer.
    qsizetype slotAt(int y, qint64 dragged) const
    {
        // Retraces the positions `relayout` gives out. With cards 100 high and a gap of 10, y 40
        // gives slot 0, y 120 gives 1 (the second card's middle is at 160) and y 200 gives 2, the
        // end. Counting the open slot matters: it pushes cards down, and without it the answer
        // would not match what is on screen.
        int top = 0;
        qsizetype index = 0;
        for (const TaskItem &task : m_tasks) {
            if (task.id == dragged)
                continue;
            if (m_slotAt && index == *m_slotAt)
                top += int(m_slotHeight) + PortBoard::cardGap;
            const int h = cardHeight(task.id);
            if (y < top + h / 2.0)
                return index;
            top += h + PortBoard::cardGap;
            ++index;
        }
        return index;
    }

    // Places the cards from top to bottom, building those in range, and sets the column's height
    // from the sum. It can run at any time and repeats without effect when nothing changed.
    void relayout()
    {
        QScrollBar *bar = m_scroller->verticalScrollBar();
        const int screen = std::max(m_scroller->viewport()->height(), 1);
        // This widget follows the view's width a moment after it changes.
        int w = std::min(width(), m_scroller->viewport()->width()) - 2 * inset;
        // Cards that overflow bring the scroll bar, which narrows the view a moment later: measure
        // them at the width it leaves from the start, not once at each width.
        if (!bar->isVisible() && m_scroller->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && minimumHeight() > screen)
            w -= bar->sizeHint().width();
        // Before the first real layout there is no width to measure at; the resize that brings one
        // calls this again.
        if (w <= 0)
            return;
        // Heights hold for one width only. Built cards are measured again in the loop below, the
        // others fall back to the estimate.
        if (w != m_cardWidth) {
            m_cardWidth = w;
            m_heights.clear();
        }
        // What is in view gets built at once; half a screen on either side once it has been painted.
        const int margin = m_withMargin ? screen / 2 : 0;
        // With a view 600 high scrolled to 1000 the range is 1000 to 1600, and 700 to 1900 with
        // the margin.
        const int from = bar->value() - margin;
        const int to = bar->value() + screen + margin;
        int y = 0;
        qsizetype rest = 0;
        bool slotShown = false;
        // Puts the slot at the current y and moves y on, so the cards after it shift down.
        auto placeSlot = [&] {
            m_slot->setGeometry(inset, y, w, int(m_slotHeight));
            m_slot->show();
            slotShown = true;
            y += int(m_slotHeight) + PortBoard::cardGap;
        };
        for (const TaskItem &task : m_tasks) {
            BoardCard *card = m_built.value(task.id);
            // Skipped before `rest` is counted, so slot numbers refer to the other cards only. The
            // widget is hidden but kept, and shows again once the drag is over.
            if (task.id == m_dragged) {
                // The dragged card leaves no gap.
                if (card)
                    card->hide();
                continue;
            }
            if (m_slotAt && rest == *m_slotAt)
                placeSlot();
            // Built once shown, at the width the column has then, not at each width on the way.
            if (!card && isVisible() && y + estimated() >= from && y <= to)
                card = build(task);
            else if (card && !m_heights.contains(task.id))
                measure(card);
            // The measured height, or the estimate for a card not built; the column's total
            // therefore shifts a little as more cards get built.
            const int h = cardHeight(task.id);
            if (card) {
                card->setGeometry(inset, y, w, h);
                card->show();
            }
            y += h + PortBoard::cardGap;
            ++rest;
        }
        // A slot behind the last card has no card to precede, so the loop does not reach it; this
        // also covers a column without other cards.
        if (m_slotAt && !slotShown && rest == *m_slotAt)
            placeSlot();
        if (!slotShown)
            m_slot->hide();
        // The text gives way to the slot while a card hovers over an empty column.
        const bool empty = m_tasks.isEmpty() && !m_slotAt;
        m_empty->setVisible(empty);
        if (empty) {
            const int textWidth = std::max(width() - 24, 1);
            m_empty->setGeometry(12, 32, textWidth, m_empty->heightForWidth(textWidth));
            y = 32 + m_empty->height() + 32;
        }
        const int total = y + bottom;
        // A new height resizes the widget, which runs this method again; the check ends that
        // circle once the height is settled.
        if (minimumHeight() != total)
            setFixedHeight(total);
    }

    BoardCard *cardOf(qint64 id) const { return m_built.value(id); }
    int builtCount() const { return int(m_built.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        relayout();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_scroller->viewport() && event->type() == QEvent::Resize)
            relayout();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted here; the event only tells that the column is on screen. The margin
        // is built in the next turn of the event loop, so the visible cards come first, and
        // several paints before that share one pass.
        if (m_marginQueued)
            return;
        m_marginQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_marginQueued = false;
            m_withMargin = true;
            relayout();
            // The margin counts for this one pass, so a pass started by scrolling builds only what
            // comes into view.
            m_withMargin = false;
        });
    }
    bool event(QEvent *event) override
    {
        // A built card changed its size (another language, a rebuilt line of marks): measure again.
        if (event->type() == QEvent::LayoutRequest) {
            for (BoardCard *card : m_built)
                if (card)
                    measure(card);
            relayout();
        }
        return QWidget::event(event);
    }

private:
    // The default slot height includes the gap below a card, which is taken off here because the
    // layout adds the gap itself.
    static int estimated() { return int(_PortBoardState::slotHeight) - PortBoard::cardGap; }
    int cardHeight(qint64 id) const { return m_heights.value(id, estimated()); }
    bool movable(const TaskItem &task) const { return m_board->m_inputs.canMove && m_board->m_inputs.canMove(task); }

    // The board makes the card, since it also has to watch it for drags. The right to move is
    // noted so that `setTasks` can tell when it changes.
    BoardCard *build(const TaskItem &task)
    {
        BoardCard *card = m_board->_card(task, this);
        m_built.insert(task.id, card);
        m_movable.insert(task.id, movable(task));
        measure(card);
        return card;
    }

    // Needs `m_cardWidth`, so a layout pass must have set it. Polishing comes first because the
    // style can change the font and with it the height.
    void measure(BoardCard *card)
    {
        card->ensurePolished();
        const int h = card->hasHeightForWidth() ? card->heightForWidth(m_cardWidth) : card->sizeHint().height();
        m_heights.insert(card->task().id, std::max(h, 1));
    }

    PortBoard *m_board;
    TaskGroup m_group;
    QScrollArea *m_scroller;
    QList<TaskItem> m_tasks;
    // The pointers turn null when a card is destroyed elsewhere, hence the null checks wherever
    // they are read.
    QHash<qint64, QPointer<BoardCard>> m_built;
    // Valid for `m_cardWidth` only; a task without an entry counts with the estimate.
    QHash<qint64, int> m_heights;
    QHash<qint64, bool> m_movable;
    std::optional<qint64> m_dragged;
    // Counted among the cards other than the dragged one; none while this column is not the
    // target.
    std::optional<qsizetype> m_slotAt;
    double m_slotHeight = _PortBoardState::slotHeight;
    int m_cardWidth = 0;
    bool m_withMargin = false;
    bool m_marginQueued = false;
    DisplayText *m_empty;
    DropSlot *m_slot;
};

// --- PortBoard

PortBoard::PortBoard(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    // The side margins and the spacing come back as numbers in `_sizeColumns`; change them
    // together.
    rowLayout->setContentsMargins(16, 0, 16, 16);
    rowLayout->setSpacing(12);
    for (TaskGroup group : groups)
        rowLayout->addWidget(_column(group));
    rowLayout->addStretch(1);
    m_scroll = scrollerOf(row, true, this);
    layout->addWidget(m_scroll);
    m_scrollTimer.setInterval(scrollEvery);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { _nudge(); });
    _fillHeads();
    for (TaskGroup group : groups)
        m_cards[std::size_t(group)]->setTasks(m_inputs.columns[std::size_t(group)],
                                              m_inputs.emptyText[std::size_t(group)]);
}

PortBoard::~PortBoard()
{
    m_scrollTimer.stop();
    if (m_state.dragged)
        releaseMouse();
    // The picture is a child of the overlay host, not of the board, so it would outlive the board.
    if (m_feedback)
        delete m_feedback;
}

// The new inputs are stored first, so the check of a running drag uses the new tasks and rights.
void PortBoard::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    if (m_state.dragged) {
        // The drag runs on with the task's new state while it is still shown and movable.
        std::optional<TaskItem> still;
        for (const QList<TaskItem> &column : m_inputs.columns)
            for (const TaskItem &task : column)
                if (task.id == m_state.dragged->id)
                    still = task;
        if (still && m_inputs.canMove && m_inputs.canMove(*still))
            m_state.dragged = still;
        else
            _end(false);
    }
    _fillHeads();
    for (TaskGroup group : groups)
        m_cards[std::size_t(group)]->setTasks(m_inputs.columns[std::size_t(group)],
                                              m_inputs.emptyText[std::size_t(group)]);
    if (m_state.dragged) {
        // The tasks under the pointer may have changed, so the target is found afresh. `_hover`
        // passes on changes only; if it finds no column, say because the right to finish was
        // withdrawn over the done column, the call after it clears the old slot.
        m_state.hovered.reset();
        _hover(mapToGlobal(m_state.pointer));
        _placeSlot();
    }
}

BoardCard *PortBoard::_card(const TaskItem &task, QWidget *parent)
{
    // The callbacks and the task are copied into the card's actions, which then do not depend on
    // `m_inputs` being unchanged.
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
        move, m_inputs.manage, parent);
    // Lets the board see the card's mouse events before the card does, which is how a drag begins.
    card->installEventFilter(this);
    return card;
}

QWidget *PortBoard::_column(TaskGroup group)
{
    auto *frame = new ColumnFrame(group, this);
    frame->setObjectName(QStringLiteral("column:") + QLatin1String(memberName(group).data()));
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto *head = new QWidget(frame);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(12, 12, 12, 10);
    headRow->setSpacing(8);
    inner->addWidget(head);
    // Created empty because the cards widget needs the scroll area in its constructor.
    QScrollArea *scroll = scrollerOf(nullptr, false, frame);
    auto *cards = new _BoardColumnCards(this, group, scroll, scroll);
    scroll->setWidget(cards);
    cards->setAutoFillBackground(false);
    inner->addWidget(scroll, 1);
    auto *fade = new BodyFade(frame, frame);
    // The fade follows the body's bottom edge.
    scroll->installEventFilter(this);
    // The event filter finds the fade by this name among the direct children of the scroll area's
    // parent, so both must stay children of the frame.
    fade->setObjectName(QStringLiteral("fade"));
    m_columns[std::size_t(group)] = frame;
    m_heads[std::size_t(group)] = head;
    m_cards[std::size_t(group)] = cards;
    m_columnScrolls[std::size_t(group)] = scroll;
    return frame;
}

void PortBoard::_fillHeads()
{
    for (TaskGroup group : groups) {
        QWidget *head = m_heads[std::size_t(group)];
        QLayout *row = head->layout();
        // An item taken from a layout belongs to the caller and is deleted here. Its widget is
        // deleted later, as it may be the sort button whose click led here.
        while (QLayoutItem *item = row->takeAt(0)) {
            if (QWidget *view = item->widget())
                view->deleteLater();
            delete item;
        }
        auto *headRow = static_cast<QHBoxLayout *>(row);
        const qsizetype count = m_inputs.columns[std::size_t(group)].size();
        headRow->addWidget(new GroupPill(group, head), 0, Qt::AlignVCenter);
        headRow->addWidget(new CountBadge(QString::number(count), 20, false, head), 0, Qt::AlignVCenter);
        headRow->addStretch(1);
        if (m_inputs.onSort && count >= 2) {
            auto onSort = m_inputs.onSort;
            headRow->addWidget(new SortByPriorityButton([onSort, group] { onSort(group); }, false, head), 0,
                               Qt::AlignVCenter);
        }
    }
}

QList<BoardCard *> PortBoard::_cardsOf(TaskGroup group) const
{
    return m_cards[std::size_t(group)]->built();
}

void PortBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _sizeColumns();
}

void PortBoard::_sizeColumns()
{
    // Wide: the row's margins (32) and three gaps of 12 (36) come off first, so 1400 gives (1400 -
    // 68) / 4 = 333, unless the minimum is larger and the row scrolls. Otherwise 84 percent, so
    // 400 gives 336.
    const int available = width();
    // Four columns side by side on a wide window; otherwise one and a part of the next.
    const double columnWidth = boardWide(this) ? std::max(minColumnWidth, (available - 32 - 36) / 4.0) : 0.84 * available;
    m_columnWidth = columnWidth;
    for (QWidget *frame : m_columns)
        frame->setFixedWidth(int(columnWidth));
    m_scroll->setHorizontalScrollBarPolicy(boardWide(this) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

// Watches two kinds of objects: the columns' scroll areas, to keep the fade in place, and the
// cards, to tell a drag from a click. While a drag runs, card events pass through untouched.
bool PortBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *scroll = qobject_cast<QScrollArea *>(watched)) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            if (auto *fade = scroll->parentWidget()->findChild<QWidget *>(QStringLiteral("fade"),
                                                                          Qt::FindDirectChildrenOnly)) {
                const QRect body = scroll->geometry();
                // QRect's bottom is the last row inside, hence the + 1: a body from 50 with height
                // 500 ends at 549, and the fade starts at 522.
                fade->setGeometry(body.left(), body.bottom() + 1 - BodyFade::height, body.width(), BodyFade::height);
                fade->raise();
            }
        return QWidget::eventFilter(watched, event);
    }
    auto *card = qobject_cast<BoardCard *>(watched);
    if (!card || m_state.dragged)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Only noted; the press still goes on to the card, which needs it for a click.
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
            // This card may not be moved, so the press is forgotten and further moves are not
            // checked again.
            m_pressed.clear();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed.clear();
    }
    return QWidget::eventFilter(watched, event);
}

void PortBoard::_start(BoardCard *card, QPoint global)
{
    // A copy of the task, so the drag does not depend on the card, which may be replaced while it
    // runs. It is set before the synthetic release below, which the event filter then lets
    // straight through.
    m_state.dragged = card->task();
    // The slot takes the card and the gap below it.
    m_state.draggedHeight = card->height() > 0 ? card->height() + cardGap : _PortBoardState::slotHeight;
    m_pressed.clear();
    // Taken before `_placeSlot` hides the card.
    const QPixmap picture = card->grab();
    // A synthetic release far outside ends the card's own press without a click.
    QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &cancel);
    m_feedback = new _Feedback(picture, overlayHost(this));
    m_feedback->show();
    // The press went to the card, so without the grab the moves and the release would not come to
    // the board.
    grabMouse(Qt::ClosedHandCursor);
    // Hides the card in its column even if the pointer is over no column, when `_hover` may find
    // nothing changed and place nothing.
    _placeSlot();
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
        // The drop counts where the button was released, which may differ from the last move.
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
    // Kept in the board's coordinates for the scrolling near the edges, which goes on while the
    // pointer rests.
    m_state.pointer = mapFromGlobal(global);
    if (m_feedback)
        m_feedback->follow(m_feedback->parentWidget()->mapFromGlobal(global));
    _autoScroll();

    std::optional<TaskGroup> hovered;
    // Only the horizontal position decides, so a pointer above or below a column still hits it,
    // while one in the gap between two columns hits none.
    for (TaskGroup group : groups) {
        QWidget *frame = m_columns[std::size_t(group)];
        const int left = frame->mapToGlobal(QPoint(0, 0)).x();
        if (global.x() >= left && global.x() < left + frame->width())
            hovered = group;
    }
    // Only a manager finishes a task.
    if (hovered == TaskGroup::done && !m_inputs.manage)
        hovered.reset();
    qsizetype slot = 0;
    if (hovered) {
        _BoardColumnCards *cards = m_cards[std::size_t(*hovered)];
        const qint64 dragged = m_state.dragged->id;
        // Without reordering the card goes behind the last one, wherever the pointer is.
        slot = m_inputs.reorder ? cards->slotAt(cards->mapFromGlobal(global).y(), dragged) : cards->restCount(dragged);
    }
    // Only a new column or slot redraws.
    if (hovered != m_state.hovered || slot != m_state.slot) {
        m_state.hovered = hovered;
        m_state.slot = slot;
        _placeSlot();
    }
}

// Hands the drag state to all columns: each learns which card to hide, and only the hovered one
// gets a slot. With the state cleared, the same call takes everything back.
void PortBoard::_placeSlot()
{
    for (TaskGroup group : groups) {
        auto *frame = static_cast<ColumnFrame *>(m_columns[std::size_t(group)]);
        const bool hot = m_state.dragged && m_state.hovered == group;
        frame->setHot(hot);
        std::optional<qint64> dragged;
        if (m_state.dragged)
            dragged = m_state.dragged->id;
        m_cards[std::size_t(group)]->setDrag(dragged, hot ? std::optional<qsizetype>(m_state.slot) : std::nullopt,
                                             m_state.draggedHeight);
    }
}

void PortBoard::_autoScroll()
{
    // Near an edge of the board, towards that edge: the row sideways, the hovered column up or down.
    const QPoint at = m_state.pointer;
    QPoint direction;
    if (at.x() < edge)
        direction.setX(-1);
    else if (at.x() > width() - edge)
        direction.setX(1);
    if (m_state.hovered) {
        if (at.y() < edge)
            direction.setY(-1);
        else if (at.y() > height() - edge)
            direction.setY(1);
    }
    m_across = direction;
    // Started only when idle, because starting a running timer begins its interval anew and steady
    // moves would keep putting off the next step.
    if (!direction.isNull() && !m_scrollTimer.isActive())
        m_scrollTimer.start();
    else if (direction.isNull())
        m_scrollTimer.stop();
}

void PortBoard::_nudge()
{
    if (!m_state.dragged || m_across.isNull() || !isVisible()) {
        m_scrollTimer.stop();
        return;
    }
    // Does nothing when the bar has no range, and stops at its ends.
    auto nudge = [](QScrollBar *bar, int delta) {
        if (delta && bar->maximum() > bar->minimum())
            bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
    };
    // The value runs the other way in right-to-left: follow the physical edge.
    const int towardsRight = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    nudge(m_scroll->horizontalScrollBar(), m_across.x() * towardsRight * scrollStep);
    if (m_state.hovered)
        nudge(m_columnScrolls[std::size_t(*m_state.hovered)]->verticalScrollBar(), m_across.y() * scrollStep);
    // The content has moved under a resting pointer, so the column and slot are looked up again at
    // the same point; this also decides whether the scrolling goes on.
    _hover(mapToGlobal(m_state.pointer));
}

void PortBoard::_end(bool drop)
{
    m_scrollTimer.stop();
    releaseMouse();
    // The result is copied and the state cleared before the callback runs, because `onDrop` may
    // lead to new inputs, which would otherwise find a drag still running.
    const std::optional<TaskItem> task = m_state.dragged;
    const std::optional<TaskGroup> target = m_state.hovered;
    const qsizetype slot = m_state.slot;
    m_state.dragged.reset();
    m_state.hovered.reset();
    m_state.slot = 0;
    m_across = {};
    if (m_feedback)
        m_feedback->deleteLater();
    m_feedback = nullptr;
    // With no drag left this closes the slot, calms the columns and shows the card again.
    _placeSlot();
    // A release outside the columns has no target and reports nothing. A card put back where it
    // was is reported too; the slot counts the target column without the dragged card.
    if (drop && task && target && m_inputs.onDrop)
        m_inputs.onDrop(*task, *target, slot);
}

} // namespace velmora
