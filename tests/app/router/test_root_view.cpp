/*
 * Checks the assembled root view: which page comes first, how theme and language changes reach
 * living widgets, where overlays attach and what sign-out removes. A test changes settings or the
 * session through the fixture's services and then reads the outcome from widgets, the router's
 * location, files or pixels. HostedApp brings a window with the root view already in it, while
 * tests that need to see construction or destruction build VelmoraApp themselves over an
 * AppFixture. Fixtures are local to their test, so what is shared is process-wide: animations are
 * switched off for the whole run, and the image test redirects the cache directory and puts it
 * back.
 */
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "core/widgets/controls/app_icon_button.h"
#include "app/velmora_app.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/images/net_image_cache.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QPointer>
#include <QtTest>

using namespace velmora;

namespace {

// Counts the language changes it hears.
class Probe : public QLineEdit {
public:
    int languageChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        // Counting comes before the event is passed on; QLineEdit still has to receive it for its
        // own reaction to language, palette and style changes.
        if (event->type() == QEvent::LanguageChange)
            ++languageChanges;
        QLineEdit::changeEvent(event);
    }
};

} // namespace

class TestRootView : public QObject {
    Q_OBJECT

private slots:
    // Many checks below read widgets right after an action without waiting, so a transition still
    // under way would give them a half-finished state.
    void initTestCase() { AppMotion::setEnabled(false); }

    void firstScreenFollowsTheStoredSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("first");
        QTest::newRow("no session") << false << "/login";
        QTest::newRow("stored session") << true << "/tasks";
    }
    void firstScreenFollowsTheStoredSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, first);
        test::AppFixture app;
        // The session has to exist before VelmoraApp is built, because the first location is
        // decided during construction.
        if (signedIn)
            app.signIn();
        QStringList routers;
        // The list is compared straight after this line, without an event loop turn, so the router
        // must be handed over inside the constructor. Comparing the whole list checks the count
        // along with the location.
        VelmoraApp root(*app.services, [&](AppRouter &router) { routers << router.location(); });
        QCOMPARE(routers, QStringList{first}); // handed over once, already past the splash
        QCOMPARE(root.router().location(), first);
    }

    void themeAndLanguageReachEveryViewAndKeepState()
    {
        test::HostedApp app;
        VelmoraApp *root = app.root;
        // A screen's state lives in its widgets: a typed text and a page deeper in the stack.
        auto *probe = app.place(new Probe);
        probe->setText(QStringLiteral("typed"));
        // Turns null if the widget is destroyed, which is how the test notices a theme or language
        // change that rebuilds the page instead of updating it.
        QPointer<Probe> kept = probe;

        app.services->settings().setThemeMode(ThemeMode::dark);
        QVERIFY(ThemeScope::of(probe)->isDark());
        QCOMPARE(probe->palette().color(QPalette::Window), AppTheme::dark().colors.background);

        app.services->settings().setLocale(QStringLiteral("ar"));
        // Exactly one event for one change: 1 after Arabic and 2 after the return to English. A
        // higher count would mean the change is delivered more than once.
        QCOMPARE(probe->languageChanges, 1);
        QCOMPARE(probe->layoutDirection(), Qt::RightToLeft);
        app.services->settings().setLocale(QStringLiteral("en"));
        QCOMPARE(probe->languageChanges, 2);
        QCOMPARE(probe->layoutDirection(), Qt::LeftToRight);
        QVERIFY(kept);
        QCOMPARE(probe->text(), QStringLiteral("typed"));
        // The typed text shows that the widget survived; this shows that the router was not
        // started over either.
        QCOMPARE(root->router().location(), QStringLiteral("/login"));
    }

    // The host's window keeps the toolkit's grey; every page shows the theme's background.
    void pagesDrawOnTheThemeBackground_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << ThemeMode::light;
        QTest::newRow("dark") << ThemeMode::dark;
    }
    void pagesDrawOnTheThemeBackground()
    {
        QFETCH(ThemeMode, mode);
        test::HostedApp app;
        app.signIn();
        app.setTheme(mode);
        app.show();
        QWidget *page = app.page();
        QVERIFY(page);
        // The pixel is looked up in window coordinates, so the page's own point has to be mapped:
        // with a page 700 high it is (4, 696) before the mapping.
        const QImage shot = app.snapshot(QStringLiteral("root_background_%1").arg(QTest::currentDataTag()));
        // Bottom left: the landing page's margin; the docked overview may fill the right side.
        const QPoint corner = page->mapTo(app.window.get(), QPoint(4, page->height() - 4));
        const AppTheme &theme = mode == ThemeMode::dark ? AppTheme::dark() : AppTheme::light();
        QCOMPARE(QColor(shot.pixel(corner)), theme.colors.background);
    }

    // The toolkit's own texts (a text field's context menu) follow the chosen language.
    void toolkitTextsFollowTheLanguage()
    {
        test::HostedApp app;
        auto *field = app.place(new QLineEdit);
        // The menu is built anew on each call because its texts are translated when it is created,
        // and the caller owns it. Entries may carry a shortcut after a tab, so "&Undo" is cut out
        // of a text such as "&Undo", tab, "Ctrl+Z".
        const auto firstEntry = [field] {
            std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
            return menu->actions().first()->text().section(u'\t', 0, 0);
        };
        QCOMPARE(firstEntry(), QStringLiteral("&Undo"));
        app.setLanguage(QStringLiteral("de"));
        QCOMPARE(firstEntry(), QStringLiteral("&Rückgängig"));
        app.setLanguage(QStringLiteral("uz")); // the toolkit has no Uzbek: its English again
        QCOMPARE(firstEntry(), QStringLiteral("&Undo"));
    }

    // For a reviewer: the sign-in page in the languages whose faces differ most, narrow and wide.
    void snapshotsOfTheSignInPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        // Two rows for each of four languages make eight, with names like "ar-narrow" that also
        // become part of the image's file name.
        for (const char *language : {"ar", "ja", "ko", "en"}) {
            QTest::addRow("%s-narrow", language) << language << 500 << ThemeMode::light;
            QTest::addRow("%s-wide-dark", language) << language << 1500 << ThemeMode::dark;
        }
    }
    void snapshotsOfTheSignInPage()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        test::HostedApp app(width, 760);
        app.setTheme(mode);
        app.setLanguage(language);
        app.show();
        // Nothing is compared here; the test's product is the image.
        app.snapshot(QStringLiteral("signin-%1").arg(QTest::currentDataTag()));
    }

    // Full pages sit in the page frame with a way back, also those whose screen is not built yet.
    void fullPagesHaveAWayBack_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<int>("width");
        QTest::newRow("settings, pushed") << "/settings" << true << "Settings" << true << 1100;
        QTest::newRow("storage, opened directly") << "/settings/storage" << false << "Storage" << true << 1100;
        QTest::newRow("new port") << "/ports/new" << true << "New port" << false << 1100;
        QTest::newRow("settings, narrow") << "/settings" << true << "Settings" << true << 500;
    }
    void fullPagesHaveAWayBack()
    {
        QFETCH(QString, route);
        QFETCH(bool, pushed);
        QFETCH(QString, title);
        QFETCH(bool, tools);
        QFETCH(int, width);
        test::HostedApp app(width, 700);
        app.signIn();
        app.show();
        // The two ways leave different stacks. A push keeps /tasks underneath, while go leaves
        // nothing below the page, so its back button needs /tasks as a fallback.
        if (pushed)
            app.router().push(route);
        else
            app.router().go(route);
        QCOMPARE(app.router().location(), route);
        // Gives queued layout work a turn before the top bar is examined and drawn.
        QApplication::processEvents();
        // A built page holds its frame; a page still to be built is the frame.
        auto *scaffold = dynamic_cast<AppScaffold *>(app.page());
        if (!scaffold && app.page())
            scaffold = app.page()->findChild<AppScaffold *>();
        QVERIFY(scaffold);
        QCOMPARE(scaffold->title(), title);
        QVERIFY(scaffold->hasBack());
        QVERIFY(scaffold->showsTopBar());
        QCOMPARE(scaffold->showsTools(), tools);
        // The row name is made fit for a file name: "settings, pushed" becomes
        // "full-page-settings-pushed".
        app.snapshot(QStringLiteral("full-page-%1").arg(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        // The way back sits in a different place by width: at 1100 it is the corner button, at 500
        // the bar's own button. The casts give both branches of the conditional one common type.
        Pressable *back = width >= 600 ? static_cast<Pressable *>(scaffold->topBar()->cornerBack())
                                       : static_cast<Pressable *>(scaffold->topBar()->backButton());
        QVERIFY(back);
        QVERIFY(back->activate());
        QTRY_COMPARE(app.router().location(), QStringLiteral("/tasks"));
    }

    void theWindowShowsTheLogo()
    {
        test::HostedApp app;
        app.show();
        const QIcon icon = app.window->windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
        // An icon can list its sizes and still draw nothing, so the middle pixel of a rendered 32
        // by 32 image must not be fully transparent.
        const QImage small = icon.pixmap(QSize(32, 32)).toImage();
        QVERIFY(small.pixelColor(16, 16).alpha() > 0);
    }

    void f11TogglesFullScreen()
    {
        test::AppFixture app;
        auto *root = new VelmoraApp(*app.services, {});
        // The window takes ownership here, so root must not be deleted by the test.
        app.window->setCentralWidget(root);
        app.window->show();
        app.window->activateWindow();
        // Shortcuts are matched against the active window; without this wait the key press could
        // arrive too early and do nothing.
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        QVERIFY(!app.services->settings().fullscreen());
        // The key goes to the window, not to the root view, as it would with the focus anywhere
        // inside.
        QTest::keyClick(app.window.get(), Qt::Key_F11);
        QVERIFY(app.services->settings().fullscreen());
        QTest::keyClick(app.window.get(), Qt::Key_F11);
        QVERIFY(!app.services->settings().fullscreen());
    }

    // The host puts the root view inside its own view; overlays still find every scope.
    void overlaysOpenInsideTheRootView()
    {
        test::AppFixture app;
        auto *hostView = new QWidget;
        auto *layout = new QVBoxLayout(hostView);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *root = new VelmoraApp(*app.services, {});
        layout->addWidget(root);
        app.window->setCentralWidget(hostView);
        app.window->show();
        // Any widget inside the router's view will do: it stands for the place in a page from
        // which a dialog or toast is asked for.
        QWidget *page = root->router().view()->findChildren<QWidget *>().first();

        // Started but not awaited, since the answer arrives only after the Escape key below;
        // awaiting it here would leave nobody to press it.
        auto asking = showConfirm(page, QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("OK"),
                                  QStringLiteral("Cancel"));
        QTRY_VERIFY(root->findChild<ModalOverlay *>());
        // The overlay belongs to the root view, not to the host's widget or the page, and covers
        // its full area.
        QCOMPARE(root->findChild<ModalOverlay *>()->parentWidget(), root);
        QCOMPARE(root->findChild<ModalOverlay *>()->geometry(), root->rect());
        // Shown while the dialog is still open, from the same page, so both overlays have to find
        // their scopes at once.
        showToast(page, QStringLiteral("Saved"), ToastTone::success);
        QTest::keyClick(root->findChild<ModalOverlay *>(), Qt::Key_Escape);
        // Escape counts as a refusal: the task ends with false instead of staying open.
        QVERIFY(!test::await(std::move(asking)));
    }

    void imagesAreKeptPerAccountAndGoAtSignOut()
    {
        QTemporaryDir cache;
        const QByteArray before = qgetenv("XDG_CACHE_HOME");
        // Set before the fixture and the root view exist, so the cache is created under the
        // temporary directory and not in the user's own.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        test::AppFixture app;
        app.signIn();
        {
            // Scoped so that the root view and its cache are gone before the environment variable
            // is restored.
            VelmoraApp root(*app.services, {});
            NetImageCache *images = NetImageCache::of(root.router().view());
            QVERIFY(images);
            const QString folder = images->folder();
            QVERIFY(folder.startsWith(cache.path() + "/velmora/images/account-"));

            // The user's images go with the session's token, to the API origin.
            NetImageRequest request;
            request.address = QString::fromStdString(app.server->origin()) + "/media/chat/1.png";
            request.credentials = true;
            QVERIFY(!test::await(images->image(request)).isNull());
            const auto logged = *app.server->lastRequest("GET", "/media/chat/1.png");
            // Headers are logged as name and value pairs. The rfind with position 0 is a
            // starts-with test, so the scheme is checked without knowing the token itself.
            bool bearer = false;
            for (const auto &pair : logged["headers"])
                bearer = bearer || (pair[0] == "Authorization" && pair[1].get<std::string>().rfind("Bearer ", 0) == 0);
            QVERIFY(bearer);
            QCOMPARE(QDir(folder).entryList({"*.img"}, QDir::Files).size(), 1);

            app.signOut();
            // Checked without waiting: the account's folder has to be gone by the time signOut()
            // returns. The cache object lives on, with an empty folder name.
            QVERIFY(!QFileInfo::exists(folder));
            QCOMPARE(images->folder(), QString());
        }
        // qgetenv gives an empty value for an unset variable too, so an empty one is left unset;
        // the XDG rules treat both alike.
        if (before.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", before);
    }

    void disposingTheRootDisposesTheRouter()
    {
        test::AppFixture app;
        // An empty callback is allowed: the root view then works without handing its router to
        // anyone.
        auto root = std::make_unique<VelmoraApp>(*app.services, nullptr);
        QPointer<QWidget> view = root->router().view();
        QVERIFY(view);
        // The router's view must die with the root, at once and not by a deferred deletion, since
        // the next line does not wait. The sign-in that follows would reach a destroyed router if
        // its session listener were still registered.
        root.reset();
        QVERIFY(!view);
        // The session no longer reaches a router that is gone.
        app.signIn();
    }
};

QTEST_MAIN(TestRootView)
#include "test_root_view.moc"
