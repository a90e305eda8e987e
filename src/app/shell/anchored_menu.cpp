/*
 * Shows a list of rows in a panel placed next to a control, inside a widget of the same window.
 * open() dismisses an earlier menu over that window; the constructor then registers the new one in
 * openMenus(), builds the rows in a scroll area, places the panel and takes the focus. A pick,
 * Escape, a press beside the panel and the anchor's destruction all end in close(), which does its
 * work once, unregisters the menu and has it deleted later. Keys pressed on a row arrive through
 * eventFilter(), which also places the panel again when the host is resized.
 */
#include "app/shell/anchored_menu.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/overlays/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

constexpr double itemInset = 6;  // the highlight stays clear of the rounded corners
constexpr double itemRadius = 10;
constexpr double shadowBlur = 2 * AppTheme::menuElevation;
constexpr double shadowAlpha = 0.16;

class MenuDivider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Rounded down when drawn, so the line covers one whole row of units: a height of 17 gives
        // 8.5 and the line starts at 8.
        const double y = height() / 2.0;
        p.fillRect(QRectF(0, std::floor(y), width(), 1), AppThemeContext::colors(this).divider);
    }
};

// Presses on the panel stay in the menu.
class MenuPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // An ignored press would go on to the parent menu, whose mousePressEvent() dismisses it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// A row that cannot be picked keeps the same side padding as the items.
class MenuRow : public QWidget {
public:
    MenuRow(QWidget *view, double height) : m_view(view), m_height(height)
    {
        if (m_view)
            m_view->setParent(this);
        setFixedHeight(qRound(height));
    }
    QSize sizeHint() const override
    {
        // place() sizes the panel from this hint: a view 100 wide asks for 132 with 16 on both
        // sides. A null view asks for no width but the row keeps its height.
        const int w = m_view ? m_view->sizeHint().width() + qRound(2 * MenuItem::paddingX) : 0;
        return QSize(w, qRound(m_height));
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (m_view)
            m_view->setGeometry(QRect(qRound(MenuItem::paddingX), 0, std::max(0, width() - qRound(2 * MenuItem::paddingX)),
                                      height()));
    }

private:
    QWidget *m_view;
    double m_height;
};

// Open menus of all windows: the constructor appends, close() removes and openOver() searches. The
// list does not own them.
QList<AnchoredMenu *> &openMenus()
{
    static QList<AnchoredMenu *> menus;
    return menus;
}

} // namespace

// Having no value puts the line in a MenuRow, so it cannot be picked and the arrow keys pass over
// it.
MenuEntry MenuEntry::divider(double height)
{
    return {std::nullopt, new MenuDivider, height, false};
}

MenuItem::MenuItem(QString value, QWidget *content, double height, Action action, QWidget *parent)
    : Pressable(parent), m_value(std::move(value)), m_content(content), m_height(height),
      m_highlight(this, AppMotion::state), m_pressed(this, AppMotion::state)
{
    if (m_content) {
        m_content->setParent(this);
        // Presses and hovering must land on the row, not on the content that covers it.
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The row is what assistive technology reaches; it goes by its content's name.
        setAccessibleLabel(m_content->accessibleName());
    }
    setFixedHeight(qRound(height));
    setAction(std::move(action));
}

QSize MenuItem::sizeHint() const
{
    const int w = m_content ? m_content->sizeHint().width() + qRound(2 * paddingX) : qRound(2 * paddingX);
    return QSize(w, qRound(m_height));
}

// Focus counts too, so a row reached with the arrow keys is marked like a highlighted one.
void MenuItem::pressStateChanged(const PressState &state)
{
    m_highlight.animateTo(state.highlighted() || state.focused ? 1 : 0);
    m_pressed.animateTo(state.enabled && state.pressed ? 1 : 0);
    update();
}

void MenuItem::paintEvent(QPaintEvent *)
{
    const double t = m_highlight.value();
    if (t <= 0)
        return;
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The press changes the colour, the highlight only the opacity: an opaque fill at t = 0.5 is
    // drawn with alpha 0.5.
    const QColor fill = paint::mix(colors.surfaceAlt, colors.surfaceMuted, m_pressed.value());
    paint::box(p, QRectF(rect()).adjusted(itemInset, 0, -itemInset, 0), itemRadius, paint::withAlpha(fill, fill.alphaF() * t));
}

void MenuItem::resizeEvent(QResizeEvent *event)
{
    Pressable::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(QRect(qRound(paddingX), 0, std::max(0, width() - qRound(2 * paddingX)), height()));
}

AnchoredMenu *AnchoredMenu::open(QWidget *anchor, QList<MenuEntry> entries, Pick onPick, double gap)
{
    // One menu at a time over a window.
    if (AnchoredMenu *other = openOver(anchor))
        other->dismiss();
    // The host is the menu's parent, and close() schedules its deletion, so a caller must not use
    // the bare pointer after that.
    return new AnchoredMenu(overlayHost(anchor), anchor, std::move(entries), std::move(onPick), gap);
}

AnchoredMenu *AnchoredMenu::openOver(const QWidget *widget)
{
    for (AnchoredMenu *menu : openMenus()) {
        // Top-level windows are compared, so two windows can each have a menu open. A null widget
        // finds none.
        if (!menu->m_closing && widget && menu->window() == widget->window())
            return menu;
    }
    return nullptr;
}

AnchoredMenu::AnchoredMenu(QWidget *host, QWidget *anchor, QList<MenuEntry> entries, Pick onPick, double gap)
    : QWidget(host), m_anchor(anchor), m_onPick(std::move(onPick)), m_gap(gap)
{
    openMenus().append(this);
    setFocusPolicy(Qt::StrongFocus);

    m_panel = new MenuPanel(this);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, qRound(paddingY), 0, qRound(paddingY));
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    panelLayout->addWidget(m_scroll);

    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const MenuEntry &entry : entries) {
        // Rounded row by row, as the rows round their fixed heights, so the sum matches the
        // column: 48, 48 and 16 give 112.
        m_naturalHeight += qRound(entry.height);
        if (entry.value) {
            // Copied into the action, because the entries are gone after construction while the
            // row lives on.
            const QString value = *entry.value;
            auto *item = new MenuItem(value, entry.view, entry.height, [this, value] { pick(value); });
            if (entry.checked)
                item->setSelected(true);
            item->installEventFilter(this);
            m_items << item;
            column->addWidget(item);
        } else {
            column->addWidget(new MenuRow(entry.view, entry.height));
        }
    }
    // Takes up spare height, so the fixed-height rows stay together at the top.
    column->addStretch();
    // setWidget() turns the column's background filling on, so it has to be turned off after this
    // call.
    m_scroll->setWidget(m_column);
    // The scroll area fills what it holds with the page background; the panel's surface shows through.
    m_column->setAutoFillBackground(false);

    host->installEventFilter(this);
    if (m_anchor)
        connect(m_anchor, &QObject::destroyed, this, [this] { dismiss(); });
    // Placed before it is shown, so it appears in its final spot. Focus on the menu itself makes
    // Escape and the arrows work before a row has focus.
    place();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

MenuItem *AnchoredMenu::item(const QString &value) const
{
    for (MenuItem *i : m_items) {
        if (i->value() == value)
            return i;
    }
    return nullptr;
}

void AnchoredMenu::place()
{
    QWidget *host = parentWidget();
    // The menu covers its whole host, so a press anywhere beside the panel lands on it.
    setGeometry(host->rect());
    // The widest of minWidth, the anchor and the rows, then capped by maxWidth and the host: a row
    // asking for 400 gets 280, and in a host 200 wide 184.
    int width = qRound(minWidth);
    const QRect anchorRect = m_anchor ? QRect(m_anchor->mapTo(host, QPoint(0, 0)), m_anchor->size()) : QRect();
    width = std::max(width, anchorRect.width());
    for (QWidget *row : m_column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        width = std::max(width, row->sizeHint().width());
    width = std::min(width, qRound(maxWidth));
    width = std::min(width, std::max(0, host->width() - qRound(2 * margin)));

    const int natural = qRound(m_naturalHeight + 2 * paddingY);
    // QRect::bottom() is one less than the real edge: an anchor at 100 with height 40 gives 139,
    // so with a gap of 6 the panel starts at 146.
    const int below = qRound(anchorRect.bottom() + 1 + m_gap);
    const int roomBelow = host->height() - qRound(margin) - below;
    const int above = qRound(anchorRect.top() - m_gap);
    const int roomAbove = above - qRound(margin);
    int y = below;
    int height = natural;
    // Goes above only when the rows do not fit below and there is more room above. With 300
    // needed, 120 below and 260 above it opens above at 260 and scrolls; with only 80 above it
    // stays below at 120.
    if (natural > roomBelow && roomAbove > roomBelow) {
        height = std::min(natural, roomAbove);
        y = above - height;
    } else {
        height = std::min(natural, std::max(0, roomBelow));
    }

    // The start edges meet, in the reading direction; the window's edges win.
    int x = layoutDirection() == Qt::RightToLeft ? anchorRect.right() + 1 - width : anchorRect.left();
    // std::clamp needs a high bound not under the low one, hence the inner max for narrow hosts. A
    // panel 150 wide at x = 300 in a host of 400 moves to 242.
    x = std::clamp(x, qRound(margin), std::max(qRound(margin), host->width() - qRound(margin) - width));

    m_panelRect = QRect(x, y, width, height);
    m_panel->setGeometry(m_panelRect);
    update();
}

void AnchoredMenu::pick(const QString &value)
{
    if (m_closing)
        return;
    // Copied, and called after close(), so the menu is hidden and unregistered by then and the
    // callback can open another one. The check above keeps a second pick from calling it again.
    Pick onPick = m_onPick;
    close();
    if (onPick)
        onPick(value);
}

void AnchoredMenu::dismiss()
{
    close();
}

void AnchoredMenu::close()
{
    if (m_closing)
        return;
    m_closing = true;
    openMenus().removeOne(this);
    // Asked before hide(), which takes the focus away from the menu and its rows. The anchor gets
    // the focus back only if the menu held it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    if (hadFocus && m_anchor)
        m_anchor->setFocus(Qt::PopupFocusReason);
    // close() can run inside a key or press handler of the menu or a row, so the object must
    // survive until that handler returns.
    deleteLater();
}

void AnchoredMenu::moveFocus(int step)
{
    if (m_items.isEmpty())
        return;
    int at = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->hasFocus())
            at = i;
    }
    const int n = int(m_items.size());
    // Wraps at both ends; adding n keeps the remainder from going negative. With 4 items, up from
    // 0 gives 3 and down from 3 gives 0. Without a focused item, down starts at the first and up
    // at the last.
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    m_items[next]->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(m_items[next], 0, 0);
}

bool AnchoredMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The rows' keys, before the scroll area takes the arrows for scrolling.
    if (event->type() == QEvent::KeyPress && watched != parentWidget()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Handled as if the menu itself had the focus; returning true keeps the key from the row.
        // Other keys go on to the row.
        if (key == Qt::Key_Escape || key == Qt::Key_Down || key == Qt::Key_Up) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AnchoredMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss();
        return;
    case Qt::Key_Down:
        moveFocus(1);
        return;
    case Qt::Key_Up:
        moveFocus(-1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AnchoredMenu::mousePressEvent(QMouseEvent *event)
{
    // Only presses beside the panel reach the menu itself.
    event->accept();
    // The menu lies over the host's other children, so the press that dismisses it does not also
    // reach the control beneath.
    dismiss();
}

void AnchoredMenu::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted by the menu and not by the panel widget, because the shadow falls outside the
    // panel's own rectangle.
    const QRectF panel(m_panelRect);
    const double radius = AppTheme::menuRadius.topLeft;
    paint::shadow(p, panel, radius, paint::withAlpha(colors.shadow, shadowAlpha), QPointF(0, 6), shadowBlur);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.surface);
    // A pen 1 wide is centred on its path, so the inset of 0.5 keeps the whole border inside the
    // panel.
    p.drawPath(AppTheme::menuRadius.path(panel.adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace velmora
