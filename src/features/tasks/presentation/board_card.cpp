/*
 * Lays out and paints one task's card. geometryAt works out every place for a given width, and
 * heightForWidth, placeChildren, paintEvent, marks and titleText all read from it, so painting,
 * tooltips and child widgets agree. The last geometry and the recent heights are cached; relayout
 * drops both when a child's wished size or the direction changes. The names of the marks come
 * separately through retext, once the card finds a catalogue. A press on the move button runs
 * _pickGroup, which awaits a sheet and hands the chosen group to the owner's callback.
 */
#include "features/tasks/presentation/board_card.h"

#include "core/debug_log.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/time_spent.h"
#include "l10n/app_localizations.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Margins of the card; they stay where they are in right-to-left, only the content is mirrored.
constexpr int padStart = 14;
constexpr int padEnd = 6; // the move button brings its own room
constexpr int padTop = 6;
constexpr int padBottom = 12;
constexpr int titleTop = 8;   // above the title, beside the move button
constexpr int endRoom = 10;   // free after the title without a button, and after the marks
constexpr int marksTop = 10;  // between the title and the marks
constexpr int markSize = 16;
constexpr int keyGap = 6;     // between the type mark and the key
constexpr double markGap = 10;
constexpr double lineGap = 6; // between lines of marks
constexpr double avatarSize = 22;

// x..x+w of a row of width `row` starting at `left`, taken from the other end in right-to-left.
int along(Qt::LayoutDirection direction, int left, int row, int x, int w)
{
    // With left 14, row 280, x 236 and w 44 this gives 250 left-to-right, and 14 + 280 - 236 - 44
    // = 14 right-to-left.
    return direction == Qt::RightToLeft ? left + row - x - w : left + x;
}

} // namespace

struct BoardCard::Geometry {
    int width = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int height = 0;
    QRect title;
    std::optional<LaidText> titleText;
    QRect move;
    QRect type;
    QRect key;
    std::optional<LaidText> keyText;
    QRect priority;
    QRect level;
    QRect time;
    QRect assignees;
    QList<QSize> children; // the sizes the children asked for
};

// A missing child adds an invalid size, so the list has one entry per child in a fixed order and
// two lists can be compared directly.
QList<QSize> BoardCard::childSizes() const
{
    QList<QSize> sizes;
    for (const QWidget *child : {static_cast<const QWidget *>(m_move), static_cast<const QWidget *>(m_time),
                                 static_cast<const QWidget *>(m_assignees)})
        sizes << (child ? child->sizeHint() : QSize());
    return sizes;
}

BoardCard::BoardCard(TaskItem task, Action onTap, MoveAction onMove, bool allowDone, QWidget *parent)
    : Pressable(parent), m_task(std::move(task)), m_onMove(std::move(onMove)), m_allowDone(allowDone)
{
    setAccessibleLabel(m_task.key + QLatin1Char(' ') + m_task.title);
    setAction(std::move(onTap));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_titleLook.font = AppTextStyles::bodyLarge.withWeight(600).font();
    m_titleLook.font.setStrikeOut(m_task.group == TaskGroup::done);
    m_titleLook.lineHeight = AppTextStyles::bodyLarge.lineHeight();
    m_titleLook.maxLines = 3;
    m_keyLook.font = AppTextStyles::caption.withWeight(700).font();
    m_keyLook.lineHeight = AppTextStyles::caption.lineHeight();
    m_keyLook.maxLines = 1;
    // Rounded up here so that the later casts to int lose nothing: 47.3 becomes 48, not 47.
    m_keyWidth = std::ceil(m_keyLook.naturalWidth(m_task.key));

    // A task never timed shows no time, and one without assignees no avatars: neither is built.
    if (m_task.timerStartedAt || m_task.spent != 0)
        m_time = new TimeSpent(m_task, this);
    if (!m_task.assignees.isEmpty())
        m_assignees = new AssigneeStack(m_task.assignees, avatarSize, 3, this);
    // Last, so that Tab reaches it after the card.
    if (m_onMove) {
        m_move = new AppIconButton(AppIcons::columns, QString(), [this] { _pickGroup(); }, AppIconButtonVariant::ghost,
                                   this);
        m_move->setBoxSize(44);
        m_move->setIconSize(19);
    }
}

BoardCard::~BoardCard() = default;

// Both caches depend on the children's sizes and the direction, so they go together; dropping only
// one would let the height disagree with the places.
void BoardCard::forget()
{
    m_geometry.reset();
    m_heights.clear();
}

// Returns the cached geometry when width and direction match, else builds one that replaces it.
// The reference therefore holds only until a call with another width or direction, or until
// forget.
const BoardCard::Geometry &BoardCard::geometryAt(int width) const
{
    const Qt::LayoutDirection direction = layoutDirection();
    if (m_geometry && m_geometry->width == width && m_geometry->direction == direction)
        return *m_geometry;
    auto g = std::make_unique<Geometry>();
    g->width = width;
    g->direction = direction;

    // The top line: the title, and the move button at its end.
    const int row = std::max(0, width - padStart - padEnd);
    // At a width of 300 the row is 280; a move button 44 wide leaves 236 for the title, and
    // without a button the title gets 270.
    const QSize move = m_move ? m_move->sizeHint() : QSize(0, 0);
    const int titleBox = std::max(0, row - move.width());
    const int titleWidth = std::max(0, titleBox - (m_move ? 0 : endRoom));
    g->titleText.emplace(m_titleLook, m_task.title, titleWidth, direction);
    const int titleHeight = int(std::ceil(g->titleText->height()));
    // The taller of title and button decides: a title 24 high needs 8 + 24 = 32, so a button 44
    // high wins and the title's rect becomes 36 high.
    const int top = std::max(titleTop + titleHeight, move.height());
    const int titleLeft = direction == Qt::RightToLeft ? padStart + move.width() : padStart;
    g->title = QRect(titleLeft, padTop + titleTop, titleWidth, top - titleTop);
    if (m_move)
        g->move = QRect(along(direction, padStart, row, titleBox, move.width()), padTop, move.width(), move.height());

    // The marks in lines that wrap, each centred on its line.
    const int inner = std::max(0, row - endRoom);
    // The key is cut when the line is narrower than the type mark and the key.
    const int keyWidth = std::max(0, std::min(int(m_keyWidth), inner - markSize - keyGap));
    g->keyText.emplace(m_keyLook, m_task.key, keyWidth, direction);
    const int keyHeight = int(std::ceil(g->keyText->height()));
    struct Item {
        QRect *rect;
        QSize size;
    };
    // Type and key wrap as one item, so they stay on the same line; their own rects are cut out of
    // it at the end.
    QRect typeAndKey;
    QList<Item> items{{&typeAndKey, QSize(markSize + keyGap + int(m_keyWidth), std::max(markSize, keyHeight))},
                      {&g->priority, QSize(markSize, markSize)},
                      {&g->level, QSize(markSize, markSize)}};
    if (m_time)
        items.append({&g->time, m_time->sizeHint().expandedTo(QSize(0, 0))});
    if (m_assignees)
        items.append({&g->assignees, m_assignees->sizeHint().expandedTo(QSize(0, 0))});
    const double marksY = padTop + top + marksTop;
    double x = 0, y = marksY, lineHeight = 0;
    qsizetype lineStart = 0;
    const auto close = [&](qsizetype end) {
        for (qsizetype i = lineStart; i < end; ++i) {
            Item &item = items[i];
            const int h = item.size.height();
            *item.rect = QRect(item.rect->x(), int(std::round(y + (lineHeight - h) / 2)), item.rect->width(), h);
        }
        lineStart = end;
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        const double w = std::min(double(item.size.width()), double(inner));
        // Items 70, 16, 16 and 90 wide with gaps of 10 bring x to 232; with an inner width of 270,
        // avatars 54 wide would end at 286 and so start a new line. The 0.01 absorbs rounding in
        // the sums. An item wider than the line was cut to it above, so it fits on a line of its
        // own.
        if (i > 0 && x > 0 && x + w > inner + 0.01) {
            close(i);
            x = 0;
            y += lineHeight + lineGap;
            lineHeight = 0;
        }
        const int left = int(std::round(direction == Qt::RightToLeft ? padStart + row - endRoom - x - w : padStart + x));
        *item.rect = QRect(left, 0, int(w), item.size.height());
        lineHeight = std::max(lineHeight, double(item.size.height()));
        x += w + markGap;
    }
    close(items.size());
    g->height = int(std::ceil(y + lineHeight - marksY)) + int(marksY) + padBottom;

    // The type mark and the key inside their item, both centred on it.
    const int h = typeAndKey.height();
    g->type = QRect(along(direction, typeAndKey.x(), typeAndKey.width(), 0, markSize),
                    typeAndKey.y() + (h - markSize) / 2, markSize, markSize);
    g->key = QRect(along(direction, typeAndKey.x(), typeAndKey.width(), markSize + keyGap, keyWidth),
                   typeAndKey.y() + (h - keyHeight) / 2, keyWidth, keyHeight);
    g->children = childSizes();

    m_geometry = std::move(g);
    return *m_geometry;
}

// A miss runs the full layout, which also replaces the cached geometry with that of the asked
// width; the next paint at the real width builds it again if the two differ.
int BoardCard::heightForWidth(int width) const
{
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend())
        return *known;
    const int height = geometryAt(width).height;
    // A window being resized asks at every width on its way: keep only the recent ones.
    if (m_heights.size() >= 16)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

// The width at which the title and the marks each fit on one line. A key 48 wide, a time of 60 and
// avatars of 54 need 22 + 48 + 52 + 10 + 70 + 64 = 266, and the margins make it 286.
// geometryAt(286) then has 256 for the marks, which they fill exactly.
QSize BoardCard::sizeHint() const
{
    const QSize move = m_move ? m_move->sizeHint() : QSize(0, 0);
    const int title = int(std::ceil(m_titleLook.naturalWidth(m_task.title))) + (m_move ? move.width() : endRoom);
    int marks = markSize + keyGap + int(m_keyWidth) + 2 * (markSize + int(markGap)) + endRoom;
    if (m_time && !m_time->isEmpty())
        marks += m_time->sizeHint().width() + int(markGap);
    if (m_assignees)
        marks += m_assignees->sizeHint().width() + int(markGap);
    const int width = std::max(title, marks) + padStart + padEnd;
    return {width, heightForWidth(width)};
}

// The width holds the widest piece that cannot wrap further. The key does not count, since
// geometryAt cuts it when the line is too short.
QSize BoardCard::minimumSizeHint() const
{
    const QSize move = m_move ? m_move->sizeHint() : QSize(0, 0);
    int widest = markSize + keyGap;
    if (m_time)
        widest = std::max(widest, m_time->sizeHint().width());
    if (m_assignees)
        widest = std::max(widest, m_assignees->sizeHint().width());
    const int width = std::max(m_move ? move.width() : endRoom, widest + endRoom) + padStart + padEnd;
    const int oneLine = int(std::ceil(m_titleLook.lineHeight));
    return {width, padTop + std::max(titleTop + oneLine, move.height()) + marksTop + padBottom};
}

BoardCard::Title BoardCard::titleText() const
{
    const Geometry &g = geometryAt(width());
    const bool done = m_task.group == TaskGroup::done;
    const AppColors &c = AppThemeContext::colors(this);
    return {m_task.title, g.title, done, done ? c.textFaint : c.text, m_titleLook.maxLines};
}

QList<BoardCard::Mark> BoardCard::marks() const
{
    const Geometry &g = geometryAt(width());
    return {{Mark::Kind::type, g.type, m_typeName},
            {Mark::Kind::key, g.key, m_task.key},
            {Mark::Kind::priority, g.priority, m_priorityName},
            {Mark::Kind::level, g.level, m_levelName}};
}

// The caches go first: updateGeometry makes a parent layout ask for the height again and
// placeChildren reads the places, and both would otherwise get the old ones.
void BoardCard::relayout()
{
    forget();
    updateGeometry();
    placeChildren();
    update();
}

// The children are placed by hand, so this has to follow each resize and each relayout.
void BoardCard::placeChildren()
{
    const Geometry &g = geometryAt(width());
    if (m_move)
        m_move->setGeometry(g.move);
    if (m_time)
        m_time->setGeometry(g.time);
    if (m_assignees)
        m_assignees->setGeometry(g.assignees);
}

void BoardCard::retext()
{
    // Until it is placed under a catalogue the marks have no names; polishing brings them.
    const AppLocalizations *l10n = L10nContext::find(this);
    if (!l10n)
        return;
    m_typeName = TaskLabels::typeLabel(*l10n, m_task.type);
    m_priorityName = TaskLabels::priorityName(*l10n, m_task.priority);
    m_levelName = TaskLabels::levelName(*l10n, m_task.level);
    setAccessibleDescription(QStringList{m_typeName, m_priorityName, m_levelName}.join(QStringLiteral(", ")));
    if (m_move)
        m_move->setTooltipText(l10n->taskMoveTo());
}

// The button's callback drops the returned task, so nobody awaits it and failures have to be
// caught and logged in here.
QCoro::Task<void> BoardCard::_pickGroup()
{
    // The card can be destroyed while the sheet is open, so self must be checked after the
    // co_await before a member is touched.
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
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::LanguageChange:
        retext();
        break;
    case QEvent::ToolTip: {
        const QPoint at = static_cast<QHelpEvent *>(event)->pos();
        for (const Mark &mark : marks())
            if (mark.kind != Mark::Kind::key && mark.rect.contains(at) && !mark.name.isEmpty()) {
                // Given the mark's rect, Qt hides the tip once the cursor leaves it.
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), mark.name, this, mark.rect);
                return true;
            }
        break;
    }
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
        // A child asks for another size (the time reads its clock once polished, then grows):
        // everything after it moves. Most requests change nothing, and cost nothing.
        if (m_geometry && m_geometry->children != childSizes())
            relayout();
        break;
    // The heights are cached by width alone, so a change of direction has to clear them through
    // relayout.
    case QEvent::LayoutDirectionChange:
        relayout();
        break;
    default:
        break;
    }
    return Pressable::event(event);
}

void BoardCard::resizeEvent(QResizeEvent *event)
{
    Pressable::resizeEvent(event);
    placeChildren();
}

void BoardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = AppThemeContext::colors(this);
    // Inset by half a pixel so that the outline covers whole pixels: a line one pixel wide centred
    // on 0.5 spans 0 to 1.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = AppRadius::all(cornerRadius).path(box);
    p.fillPath(outline, fill());
    p.setPen(QPen(c.divider, 1));
    p.drawPath(outline);

    const Geometry &g = geometryAt(width());
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool done = m_task.group == TaskGroup::done;
    g.titleText->paint(p, g.title.topLeft(), done ? c.textFaint : c.text);
    paintTypeMark(p, g.type, m_task.type, c, g.direction);
    g.keyText->paint(p, g.key.topLeft(), c.textMuted);
    priorityPainter(c, m_task.priority).paint(p, g.priority);
    levelPainter(c, m_task.level).paint(p, g.level);
}

} // namespace velmora
