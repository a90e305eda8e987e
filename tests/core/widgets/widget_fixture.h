#pragma once

// A themed, active top-level window for driving controls offscreen.
#include "core/layout/toolbar_density.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

namespace velmora::test {

class Window {
public:
    explicit Window(ThemeMode mode = ThemeMode::light) : theme(&root, mode)
    {
        layout = new QHBoxLayout(&root);
        layout->setContentsMargins(20, 20, 20, 20);
        toolbar = new QWidget(&root);
        toolbarLayout = new QHBoxLayout(toolbar);
        toolbarLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(toolbar);
        root.resize(800, 200);
    }

    // Places w in the window (in the toolbar row when asked) and shows the window, active.
    template <typename W> W *add(W *w, bool inToolbar = false)
    {
        if (inToolbar) {
            if (!density)
                density = new ToolbarDensity(toolbar, ToolbarDensity::regularHeight);
            toolbarLayout->addWidget(w);
        } else {
            layout->addWidget(w);
        }
        show();
        return w;
    }

    void show()
    {
        if (!root.isVisible()) {
            root.show();
            root.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&root));
        }
        QApplication::processEvents();
    }

    QWidget root;
    ThemeScope theme;
    QHBoxLayout *layout;
    QWidget *toolbar;
    QHBoxLayout *toolbarLayout;
    ToolbarDensity *density = nullptr;
};

inline void hover(QWidget *w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &enter);
}

inline void unhover(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Presses Tab in the window until w has focus; false when it never gets it.
inline bool tabTo(QWidget *window, QWidget *w, int limit = 20)
{
    for (int i = 0; i < limit && !w->hasFocus(); ++i)
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
    return w->hasFocus();
}

} // namespace velmora::test
