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

struct FramePage {
    explicit FramePage(int width = 1100, ThemeMode mode = ThemeMode::light)
        : theme(app.window.get(), mode), l10n(lookupAppLocalizations(u"en"))
    {
        QWidget *window = app.window.get();
        AppServicesScope::provide(window, *app.services);
        L10nContext::provide(window, l10n.get());
        Navigator::provide(window, &navigator);
        content = new QWidget;
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        app.window->setCentralWidget(content);
        app.window->resize(width, 700);
    }
    ~FramePage()
    {
        if (AnchoredMenu *open = menu())
            open->dismiss();
        QApplication::processEvents();
        delete content;
        Navigator::withdraw(app.window.get(), &navigator);
        L10nContext::withdraw(app.window.get(), l10n.get());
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
    void show()
    {
        if (!app.window->isVisible()) {
            app.window->show();
            app.window->activateWindow();
            [this] { QVERIFY(QTest::qWaitForWindowActive(app.window.get())); }();
        }
        QApplication::processEvents();
    }
    void resize(int width)
    {
        app.window->resize(width, app.window->height());
        QApplication::processEvents();
    }
    AppServices &services() { return *app.services; }
    AppSettings &settings() { return app.services->settings(); }
    AnchoredMenu *menu() { return AnchoredMenu::openOver(app.window.get()); }

    AppFixture app;
    ThemeScope theme;
    std::unique_ptr<AppLocalizations> l10n;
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
