#pragma once

// The services against the stand-in, with the main window as the root of the view tree: the
// theme, the catalogue, the services and a recording navigator are provided on it.
#include "app/app_services.h"
#include "app/shell/anchored_menu.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/navigator.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"
#include "support/fake_navigator.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace velmora::test {

// The program's root view nested as the host nests it, the services against the stand-in, and a
// page of the test's own that reaches a recording navigator.
struct FramePage {
    explicit FramePage(int width = 1100, ThemeMode mode = ThemeMode::light) : app(width, 700)
    {
        app.setTheme(mode);
        Navigator::provide(app.pageSurface(), &navigator);
        content = new QWidget;
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        app.pageSurface()->layout()->addWidget(content);
        static_cast<QVBoxLayout *>(app.pageSurface()->layout())->setStretchFactor(content, 1);
    }
    ~FramePage()
    {
        if (AnchoredMenu *open = menu())
            open->dismiss();
        QApplication::processEvents();
        delete content;
        Navigator::withdraw(app.pageSurface(), &navigator);
    }

    // Places w on the page (above a stretch unless asked) and shows the window, active.
    template <typename W> W *add(W *w, bool stretch = true)
    {
        layout->addWidget(w);
        if (stretch && !stretched) {
            layout->addStretch();
            stretched = true;
        }
        show();
        return w;
    }
    void show() { app.show(); }
    void resize(int width) { app.resize(width); }
    AppServices &services() { return *app.services; }
    AppSettings &settings() { return app.services->settings(); }
    AnchoredMenu *menu() { return AnchoredMenu::openOver(app.window.get()); }

    HostedApp app;
    FakeNavigator navigator;
    QWidget *content;
    QVBoxLayout *layout;
    bool stretched = false;
};

// The confirmation dialog on top; null when none is open.
inline ConfirmDialog *openConfirm()
{
    ModalOverlay *top = ModalOverlay::top();
    return top ? top->findChild<ConfirmDialog *>() : nullptr;
}

inline void closeOverlays()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        while (AnchoredMenu *menu = AnchoredMenu::openOver(w))
            menu->dismiss();
    }
    while (ModalOverlay *top = ModalOverlay::top())
        top->dismiss();
    QApplication::processEvents();
}

} // namespace velmora::test
