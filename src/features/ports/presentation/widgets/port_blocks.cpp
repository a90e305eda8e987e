/*
 * Draws and lays out the building blocks of a port's pages, from icons and progress bars up to the
 * scrolling page with one or two columns. Child widgets come in as raw pointers and are adopted by
 * the block's layout or, in the wrapping grids, by setParent. Those grids have no Qt layout: one
 * pass both measures and places their children. PortColumns hands its columns to PortScroll, which
 * limits their width and adds pull to refresh when given an action. Painted blocks look theme
 * colours up at paint time, so a repaint is enough to pick up another theme.
 */
#include "features/ports/presentation/widgets/port_blocks.h"

#include "core/format/number_format.h"
#include "core/icons/app_icon.h"
#include "core/layout/page_width.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/user_avatar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// Used by _gapped and by the box of PortColumns, so stacked columns stand as far apart as the
// children inside them.
constexpr double gap = 14;

const AppColors &colorsOf(const QWidget *w)
{
    return AppThemeContext::colors(w);
}

// A new layout takes its margins from the style, hence the explicit zeros. The spacing is cut to
// whole pixels, so 2.7 would become 2.
QVBoxLayout *column(QWidget *owner, double spacing = 0)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacing));
    return layout;
}

QHBoxLayout *row(QWidget *owner, double spacing = 0)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacing));
    return layout;
}

// The label has no parent yet; the layout it is added to must give it one. The role is a pointer
// to an AppColors member, so the label gets the role and not a fixed colour.
DisplayText *text(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines = 0)
{
    auto *label = new DisplayText(value, style, role);
    label->setMaxLines(maxLines);
    return label;
}

} // namespace

// --- _PortIcon

_PortIcon::_PortIcon(AppIcons icon, double size, double stroke, QColor AppColors::*role, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_stroke(stroke), m_role(role)
{
    // Rounded up so that a fractional size is not cut: 14.5 gives a 15 by 15 widget, and the icon
    // is painted to fill all of it.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void _PortIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppIcon::paint(painter, QRectF(rect()), m_icon, m_stroke, colorsOf(this).*m_role, layoutDirection());
}

// --- _CatalogueView

_CatalogueView::_CatalogueView(QWidget *parent) : QWidget(parent), m_layout(column(this)) {}

void _CatalogueView::ensureBuilt()
{
    if (!m_built)
        _rebuild();
}

// Looks the catalogue up before touching the old content. If the lookup throws, the view stays as
// it was, and a view not yet built keeps m_built false, so the next show tries again.
void _CatalogueView::_rebuild()
{
    const AppLocalizations *l10n = nullptr;
    try {
        l10n = &L10nContext::l10n(this);
    } catch (const std::logic_error &) {
        return; // no root view above yet
    }
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater waits for the event loop, so the old widget is hidden now to keep it
            // from showing beside the new content. The delay also lets a rebuild start from a
            // handler of one of these widgets.
            w->hide();
            w->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller. Deleting the item does not
        // delete its widget, which is why the widget is handled separately above.
        delete item;
    }
    build(*l10n, m_layout);
    m_built = true;
}

void _CatalogueView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A view not yet built can ignore the change, as its first build reads the catalogue current
    // at that time.
    if (event->type() == QEvent::LanguageChange && m_built)
        _rebuild();
}

void _CatalogueView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureBuilt();
}

// Null children are skipped, so a caller can pass nullptr for a block it leaves out without
// getting a double gap. An empty list gives an empty box, not null.
QWidget *_gapped(const std::vector<QWidget *> &children, QWidget *parent)
{
    auto *box = new QWidget(parent);
    QVBoxLayout *layout = column(box, gap);
    for (QWidget *child : children)
        if (child)
            layout->addWidget(child);
    return box;
}

// --- PortCard

PortCard::PortCard(std::optional<QString> title, std::optional<QString> subtitle, QWidget *body, double inset,
                   QWidget *parent)
    : QWidget(parent), m_body(body)
{
    QVBoxLayout *layout = column(this);
    layout->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
    if (title) {
        m_title = text(*title, AppTextStyles::heading, &AppColors::textStrong);
        layout->addWidget(m_title);
        // The subtitle is looked at only inside the title branch: without a title it is dropped,
        // subtitle() stays null and the body starts right at the inset.
        if (subtitle) {
            m_subtitle = text(*subtitle, AppTextStyles::caption, &AppColors::textSubtle);
            layout->addWidget(m_subtitle);
        }
        layout->addSpacing(12);
    }
    if (body)
        layout->addWidget(body);
}

void PortCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = colorsOf(this);
    paint::box(painter, QRectF(rect()), 22, colors.surface, colors.divider, 1);
}

// --- _WrapGrid

_WrapGrid::_WrapGrid(std::vector<QWidget *> children, double spacing, QWidget *parent)
    : QWidget(parent), m_children(std::move(children)), m_spacing(spacing)
{
    // The grid places these children through the raw pointers it keeps, so they must not be null
    // or be deleted while the grid lives. Nothing is placed here, because childWidth is pure
    // virtual until the derived class is constructed.
    for (QWidget *child : m_children)
        child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double _WrapGrid::_flow(double width, bool place) const
{
    // A very narrow grid can give a negative cell: a StatGrid of width 0 answers (0 - 10) / 2 =
    // -5, which is held to 0.
    const double cell = std::max(0.0, childWidth(width));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0, y = 0, rowHeight = 0;
    bool first = true;
    for (QWidget *child : m_children) {
        // Asks isHidden, not isVisible: children of a grid that is not on screen yet are not
        // visible but must still be measured.
        if (child->isHidden())
            continue;
        // The 0.01 keeps a rounding error in the summed positions from wrapping the last cell of a
        // full row. The first child never wraps, so a cell wider than the grid leaves no empty row
        // on top.
        if (!first && x + cell > width + 0.01) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        const int w = int(std::floor(cell));
        // The height is asked for the same floored width the child will get, since text may need
        // another line at a smaller width.
        const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
        if (place) {
            // Right to left, positions are counted from the right edge: at width 700 with cells of
            // 167.5 the first child goes to 532.5, rounded to 533, and ends at 533 + 167 = 700.
            const double left = rtl ? width - x - cell : x;
            child->setGeometry(int(std::round(left)), int(y), w, h);
        }
        rowHeight = std::max(rowHeight, double(h));
        x += cell + m_spacing;
        first = false;
    }
    // The last row adds no spacing below it, and a grid without shown children takes no height.
    return first ? 0 : y + rowHeight;
}

int _WrapGrid::heightForWidth(int width) const
{
    return int(std::ceil(_flow(width, false)));
}

QSize _WrapGrid::sizeHint() const
{
    // Before the parent has laid the grid out its width says little, so the hint assumes at least
    // 320.
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

QSize _WrapGrid::minimumSizeHint() const
{
    return {0, 0};
}

void _WrapGrid::resizeEvent(QResizeEvent *)
{
    _flow(width(), true);
}

bool _WrapGrid::event(QEvent *event)
{
    // With no QLayout installed, a child's changed size hint reaches the grid as a LayoutRequest
    // that it must answer itself. It places the children again, then updateGeometry lets its own
    // parent adjust the height. A change of direction needs the same, as the positions are
    // mirrored.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange) {
        _flow(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

PortGrid::PortGrid(std::vector<QWidget *> children, QWidget *parent) : _WrapGrid(std::move(children), spacing, parent)
{
}

// At 900 two cells of (900 - 14) / 2 = 443 share the row; at 899 one cell takes the full 899.
double PortGrid::cellWidth(double available)
{
    return available >= twoFrom ? (available - spacing) / 2 : available;
}

StatGrid::StatGrid(std::vector<QWidget *> tiles, QWidget *parent) : _WrapGrid(std::move(tiles), spacing, parent) {}

// The gaps between n tiles number n - 1: at 640 each of four tiles gets (640 - 30) / 4 = 152.5, at
// 630 each of two gets (630 - 10) / 2 = 310.
double StatGrid::tileWidth(double available)
{
    const int n = columns(available);
    return (available - spacing * (n - 1)) / n;
}

// --- StatTile

StatTile::StatTile(const QString &label, const QString &value, const QString &hint, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *layout = column(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(text(label, AppTextStyles::caption, &AppColors::textSubtle, 1));
    layout->addSpacing(4);
    layout->addWidget(text(value, AppTextStyles::titleLarge, &AppColors::textStrong, 1));
    layout->addSpacing(2);
    layout->addWidget(text(hint, AppTextStyles::caption, &AppColors::textFaint, 2));
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = colorsOf(this);
    paint::box(painter, QRectF(rect()), 18, colors.surface, colors.divider, 1);
}

// --- PortScroll

PortScroll::PortScroll(std::vector<QWidget *> children, PullToRefresh::Refresh refresh, double maxWidth,
                       QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea)
{
    m_list = _gapped(children);
    // The padding from PageWidth is widened by 16 at each side, with 16 above and 32 below. It is
    // set on the widget, whose layout keeps to the contents rect, so the layout's own zero margins
    // stay untouched.
    m_page = new PageWidth(maxWidth, m_list, [](QWidget *content, const QMargins &padding) {
        content->setContentsMargins(padding.left() + 16, 16, padding.right() + 16, 32);
    });
    auto *holder = new QWidget;
    QVBoxLayout *holderLayout = column(holder);
    holderLayout->addWidget(m_page);
    // The resizable scroll area stretches the holder to at least the viewport height; the stretch
    // takes up the rest, so a short page stays at the top.
    holderLayout->addStretch(1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    m_scroll->setWidget(holder);
    QVBoxLayout *layout = column(this);
    // Without a refresh action the scroll area goes straight into the layout and pull() stays
    // null, so callers must check it.
    if (refresh) {
        m_pull = new PullToRefresh;
        m_pull->setOnRefresh(std::move(refresh));
        m_pull->setContent(m_scroll);
        layout->addWidget(m_pull);
    } else {
        layout->addWidget(m_scroll);
    }
}

// The gapped children of a column, the children kept in the box `column` lays out.
namespace {
QWidget *columnOf(const std::vector<QWidget *> &children)
{
    return _gapped(children);
}
} // namespace

// --- PortColumns

PortColumns::PortColumns(std::vector<QWidget *> main, std::vector<QWidget *> side, PullToRefresh::Refresh refresh,
                         bool wideSide, QWidget *parent)
    : QWidget(parent), m_wideSide(wideSide)
{
    m_main = columnOf(main);
    QWidget *content = m_main;
    double maxWidth = 760;
    // Without side children the main column is the page content itself and m_box stays null, which
    // turns _arrange into a no-op. The test is on the count, so a side list holding only nulls
    // still gives the wide page.
    if (!side.empty()) {
        maxWidth = 1200;
        m_side = columnOf(side);
        content = new QWidget;
        m_box = new QBoxLayout(QBoxLayout::TopToBottom, content);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(int(gap));
        m_box->addWidget(m_main, 1, Qt::AlignTop);
        m_box->addWidget(m_side, wideSide ? 1 : 0, Qt::AlignTop);
    }
    m_scroll = new PortScroll({content}, std::move(refresh), maxWidth);
    column(this)->addWidget(m_scroll);
    _arrange();
}

void PortColumns::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is known for certain only once shown, and it may differ from the last one if the
    // widget was moved. The old filter is taken off first; m_window is a QPointer, so a destroyed
    // window reads as null here.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    _arrange();
}

// Only watches: the base class result is returned, so the window still handles its resize.
bool PortColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        _arrange();
    return QWidget::eventFilter(watched, event);
}

// Switches the box between a row and a stack. In a row 1000 wide, 14 goes to the gap: a fixed side
// takes 360 and leaves 626 for the main column, while a wide side shares the 986 evenly, 493 each.
void PortColumns::_arrange()
{
    if (!m_box)
        return;
    const bool row = boardWide(this);
    // Window resizes come in streams, so the box is left alone until the answer of boardWide
    // flips.
    if (row == m_row && m_box->direction() == (row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_row = row;
    m_box->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In a row the shorter column stays at the top at its own height instead of being stretched to
    // the taller one.
    const Qt::Alignment align = row ? Qt::AlignTop : Qt::Alignment();
    m_box->setAlignment(m_main, align);
    m_box->setAlignment(m_side, align);
    if (row && !m_wideSide) {
        m_side->setFixedWidth(int(sideWidth));
    } else {
        // setFixedWidth set both the minimum and the maximum, so both must be lifted or the
        // stacked side column would stay 360 wide.
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_box->setStretch(0, 1);
    m_box->setStretch(1, row && m_wideSide ? 1 : 0);
}

// --- Divided

Divided::Divided(std::vector<QWidget *> children, QWidget *parent) : QWidget(parent), m_children(std::move(children))
{
    QVBoxLayout *layout = column(this);
    // Between two children lie 10 + 1 + 10 pixels, the 1 being room for the line. paintEvent
    // counts back by the same numbers, so change both together. Children must not be null here,
    // unlike in _gapped.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (i > 0)
            layout->addSpacing(1);
        layout->addSpacing(10);
        layout->addWidget(m_children[i]);
        layout->addSpacing(10);
    }
}

void Divided::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = colorsOf(this).divider;
    for (size_t i = 1; i < m_children.size(); ++i) {
        // Steps back over the space above the child and the line itself. With a first child 30
        // high, the second starts at 10 + 30 + 10 + 1 + 10 = 61 and the line is drawn at 50, right
        // below the first child's lower space.
        const int y = m_children[i]->geometry().top() - 10 - 1;
        painter.fillRect(QRect(0, y, width(), 1), line);
    }
}

// --- FactRow

FactRow::FactRow(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *layout = row(this);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *name = text(label, AppTextStyles::small, &AppColors::textSubtle);
    name->setFixedWidth(108);
    // Both parts are held at the top, so the label stays level with the start of a value taller
    // than itself.
    layout->addWidget(name, 0, Qt::AlignTop);
    m_value = text(value, AppTextStyles::body, &AppColors::text);
    layout->addWidget(m_value, 1, Qt::AlignTop);
}

// --- PortProgress

PortProgress::PortProgress(int percent, double height, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_percent(std::clamp(percent, 0, 100)), m_height(height), m_color(color)
{
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor PortProgress::fillColor() const
{
    // The accent is resolved on each call and not stored, so a bar without its own colour follows
    // the theme.
    return m_color ? *m_color : colorsOf(this).accent;
}

QSize PortProgress::sizeHint() const
{
    return {100, int(std::ceil(m_height))};
}

void PortProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = m_height / 2;
    const QRectF track(0, 0, width(), m_height);
    painter.setBrush(colorsOf(this).track);
    painter.drawRoundedRect(track, radius, radius);
    // At 0 percent only the track is drawn.
    if (m_percent <= 0)
        return;
    // The fill is worked out from the left, 25 percent of a width of 200 being 50, and
    // paint::visual then sets it at the start edge for the layout direction.
    const QRectF fill(0, 0, width() * filled(), m_height);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(paint::visual(layoutDirection(), track, fill), radius, radius);
}

// --- BarRow

int BarRow::percentOf(double share)
{
    // Does not limit the range: a share of 1.2 gives 120, which PortProgress then holds to 100. A
    // share of 0.125 gives 12.5 and rounds to 13.
    return int(std::lround(share * 100));
}

BarRow::BarRow(const QString &label, double share, const QString &value, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
{
    QHBoxLayout *layout = row(this, 10);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *name = text(label, AppTextStyles::small, &AppColors::textSecondary, 1);
    // The fixed widths of name and amount make the bars of stacked rows line up: a row 400 wide
    // leaves 400 - 104 - 64 - 2 * 10 = 212 for the bar. The value text is shown as given and not
    // checked against the share.
    name->setFixedWidth(104);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    m_bar = new PortProgress(percentOf(share), 8, color);
    layout->addWidget(m_bar, 1, Qt::AlignVCenter);
    auto *amount = text(value, AppTextStyles::small, &AppColors::textMuted, 1);
    amount->setAlignment(Qt::AlignTrailing);
    amount->setFixedWidth(64);
    layout->addWidget(amount, 0, Qt::AlignVCenter);
}

// --- PortPerson

PortPerson::PortPerson(const QString &name, std::optional<QString> photo, const QString &subtitle, bool verified,
                       QWidget *trailing, std::optional<QString> tag, QWidget *parent)
    : QWidget(parent), m_verified(verified)
{
    setMinimumHeight(44);
    QHBoxLayout *layout = row(this);
    layout->addWidget(new UserAvatar(name, std::move(photo), 36), 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    auto *texts = new QWidget;
    QVBoxLayout *lines = column(texts);
    auto *first = new QWidget;
    QHBoxLayout *firstRow = row(first);
    m_name = text(name, AppTextStyles::body.withWeight(600), &AppColors::text, 1);
    // With this policy and no stretch the name does not claim the spare width; the stretch at the
    // end of the row does, which keeps the mark and the tag right beside the name.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    firstRow->addWidget(m_name, 0);
    if (verified) {
        firstRow->addSpacing(4);
        firstRow->addWidget(new _PortIcon(AppIcons::verified, 14, 2, &AppColors::accentText), 0, Qt::AlignVCenter);
    }
    if (tag) {
        firstRow->addSpacing(6);
        firstRow->addWidget(text(*tag, AppTextStyles::caption, &AppColors::textFaint, 1), 0, Qt::AlignVCenter);
    }
    firstRow->addStretch(1);
    lines->addWidget(first);
    // An empty subtitle makes no label, so the name is centred alone and subtitle() returns null.
    if (!subtitle.isEmpty()) {
        m_subtitle = text(subtitle, AppTextStyles::caption, &AppColors::textSubtle, 2);
        lines->addWidget(m_subtitle);
    }
    // The texts take all the spare width, which pushes the trailing view to the far edge.
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    if (trailing) {
        layout->addSpacing(8);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

// --- PortNote

PortNote::PortNote(AppIcons icon, const QString &note, QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *layout = row(this, 10);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(new _PortIcon(icon, 16, 1.7, &AppColors::textMuted), 0, Qt::AlignTop);
    layout->addWidget(text(note, TextStyle{13, 400, 1.45}, &AppColors::textSecondary), 1, Qt::AlignTop);
}

void PortNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint::box(painter, QRectF(rect()), 16, colorsOf(this).surfaceAlt);
}

// --- PortLogo

PortLogo::PortLogo(const QString &name, qint64 id, double size, QWidget *parent)
    : QWidget(parent), m_name(name), m_id(id), m_size(size)
{
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    // The widget only paints initials, so the full name is given to assistive tools here.
    setAccessibleName(name);
}

// With a palette of six, id -8 leaves a remainder of -2 and gives entry 2, the same as ids 2 and
// 8. The result is never negative, which the cast to size_t in color() relies on.
int PortLogo::paletteIndex(qint64 id)
{
    constexpr qint64 n = std::tuple_size_v<decltype(AppColors::avatarPalette)>;
    // The remainder keeps the sign of id and is at most 5 from 0, so its absolute value is safe
    // where that of id is not (the lowest 64-bit value).
    return int(qAbs(id % n));
}

QString PortLogo::initials() const
{
    return initialsOf(m_name);
}

QColor PortLogo::color() const
{
    return colorsOf(this).avatarPalette[size_t(index())];
}

QSize PortLogo::sizeHint() const
{
    return {int(std::ceil(m_size)), int(std::ceil(m_size))};
}

void PortLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color();
    const QRectF square(0, 0, m_size, m_size);
    // One tint serves twice, faint for the square and full for the letters. Corner and font scale
    // with the size: at 28 the radius is 7.84 and the font size 10.08.
    paint::box(painter, square, 0.28 * m_size, paint::withAlpha(tint, 0.16));
    QFont font = paint::font(AppTextStyles::body, 0.36 * m_size, 700);
    painter.setFont(font);
    painter.setPen(tint);
    painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, initials());
}

} // namespace velmora
