#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QSpacerItem;

namespace velmora {

class AppIconButton;
class DisplayText;
class ScreenSizeWatcher;
class TopBarTools;
class WindowCaption;

// The back control of a wide top bar: a 56 x 52 area flush against the start edge.
class CornerBack : public Pressable {
    Q_OBJECT
public:
    static constexpr double areaWidth = 56;
    static constexpr double areaHeight = 52;
    static constexpr double iconSize = 22;
    static constexpr double iconStroke = 1.7;

    explicit CornerBack(Action back, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relabel();

    AnimatedValue m_hover;
    AnimatedValue m_press;
};

// The top bar of a page: the back control, the title, the page's actions and the tools, as the
// content of the window caption. Built only by AppScaffold, which tells it how to look.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double barHeight = 60;
    static constexpr double backBarHeight = 52;
    static constexpr double sidePadding = 24;
    static constexpr double compactSidePadding = 16;

    // The bar takes the actions over.
    AppTopBar(const QString &title, const QList<QWidget *> &actions, QWidget *parent = nullptr);

    void configure(bool compact, Pressable::Action back, bool showTools);
    void setTitle(const QString &title);

    bool isCompact() const { return m_compact; }
    bool hasBack() const { return bool(m_back); }
    WindowCaption *caption() const { return m_caption; }
    DisplayText *titleView() const { return m_title; }
    const QList<QWidget *> &actions() const { return m_actions; }
    // Null while not shown.
    CornerBack *cornerBack() const;
    AppIconButton *backButton() const;
    TopBarTools *tools() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relabel();

    bool m_compact = false;
    bool m_showTools = true;
    Pressable::Action m_back;
    WindowCaption *m_caption;
    QHBoxLayout *m_row;
    CornerBack *m_corner;
    AppIconButton *m_backButton;
    QSpacerItem *m_afterBack;
    DisplayText *m_title;
    QList<QWidget *> m_actions;
    QSpacerItem *m_beforeTools;
    TopBarTools *m_tools;
};

// The frame of every page: the top bar above the body. On a wide window a page that the shell's
// top navigation covers gets no top bar of its own unless it has actions, and never the tools.
class AppScaffold : public QWidget {
    Q_OBJECT
public:
    // The scaffold takes the actions and the body over. Without onBack the page goes back by
    // popping itself when the navigator can.
    AppScaffold(const QString &title, const QList<QWidget *> &actions, QWidget *body, Pressable::Action onBack = {},
                bool showTools = true, QWidget *parent = nullptr);

    QString title() const { return m_titleText; }
    void setTitle(const QString &title);
    QWidget *body() const { return m_body; }
    AppTopBar *topBar() const { return m_topBar; }

    // What the frame decided at its last layout.
    bool hasBack() const { return m_hasBack; }
    bool isCovered() const { return m_covered; }
    bool showsTopBar() const { return m_showsTopBar; }
    bool showsTools() const { return m_showsTools; }

    // Decides again from the window size, the navigator and the shell around the page.
    void rebuild();

protected:
    bool event(QEvent *event) override;

private:
    Pressable::Action effectiveBack();

    QString m_titleText;
    QWidget *m_body;
    Pressable::Action m_onBack;
    bool m_showTools;
    bool m_hasActions;
    AppTopBar *m_topBar;
    ScreenSizeWatcher *m_screen;
    bool m_hasBack = false;
    bool m_covered = false;
    bool m_showsTopBar = true;
    bool m_showsTools = true;
};

} // namespace velmora
