#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace velmora {

// One row of an anchored menu. A row without a value is shown but cannot be picked (a header,
// a divider). The menu takes the view over.
struct MenuEntry {
    std::optional<QString> value;
    QWidget *view = nullptr;
    double height = 48;
    bool checked = false; // the current choice among the rows

    // A thin line across the menu, in the middle of its height.
    static MenuEntry divider(double height = 16);
};

// A row of the menu that can be picked: its content on the hover and press highlight.
class MenuItem : public Pressable {
    Q_OBJECT
public:
    static constexpr double paddingX = 16;

    MenuItem(QString value, QWidget *content, double height, Action action, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    QWidget *content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_value;
    QWidget *m_content;
    double m_height;
    AnimatedValue m_highlight;
    AnimatedValue m_pressed;
};

// A menu shown below a control, as a child of the window's view tree (no popup window, no event
// loop of its own). A press outside it or Escape dismisses it; picking a row closes it and hands
// the row's value on. Arrow keys move between the rows.
class AnchoredMenu : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<void(const QString &value)>;

    static constexpr double margin = 8;
    static constexpr double paddingY = 6;
    static constexpr double minWidth = 112;
    static constexpr double maxWidth = 280;

    // Anchored to a line `gap` below anchor's bottom edge, spanning anchor's width.
    static AnchoredMenu *open(QWidget *anchor, QList<MenuEntry> entries, Pick onPick, double gap = 6);
    // The open menu over widget's window; null when none is open.
    static AnchoredMenu *openOver(const QWidget *widget);

    QWidget *anchor() const { return m_anchor; }
    QWidget *panel() const { return m_panel; }
    QList<MenuItem *> items() const { return m_items; }
    MenuItem *item(const QString &value) const;
    // The panel's place in the menu's (the view tree root's) coordinates.
    QRect panelRect() const { return m_panelRect; }

    // Closes and calls the pick action with value.
    void pick(const QString &value);
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AnchoredMenu(QWidget *host, QWidget *anchor, QList<MenuEntry> entries, Pick onPick, double gap);
    void place();
    void close();
    void moveFocus(int step);

    QPointer<QWidget> m_anchor;
    Pick m_onPick;
    double m_gap;
    QWidget *m_panel;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QList<MenuItem *> m_items;
    double m_naturalHeight = 0;
    QRect m_panelRect;
    bool m_closing = false;
};

} // namespace velmora
