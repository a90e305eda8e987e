// The settings hub, its desktop section, the plan sheet and the storage page under the
// program's own router and root view, against the stand-in.
#include "app/desktop_integration.h"
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "app/velmora_app.h"
#include "core/platform/autostart.h"
#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/controls/toggle_row.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/notifications/desktop_test_support.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/presentation/desktop_section.h"
#include "features/settings/presentation/plan_sheet.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/storage_screen.h"
#include "features/settings/presentation/usage_bar.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include "velmora/engine/method_channel.h"

#include <QDir>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace velmora;
using test::await;

namespace {

// A text as read, without the marks that isolate sizes inside a sentence.
QString plain(QString text)
{
    // The text is taken by value, so the caller's string keeps its marks. U+2066 opens a
    // left-to-right isolate and U+2069 closes it; both are invisible, so a comparison with a plain
    // literal would fail without a visible difference.
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

// The host's side of "velmora/autostart": what it reports, and whether a change takes effect.
struct FakeAutostartHost {
    // Empty means the host replies without a value, which the page has to treat as unknown rather
    // than as off.
    std::optional<bool> registered = false;
    bool takesEffect = true;
    int sets = 0;

    // The handler captures this, so the struct must stay at the same address for as long as the
    // messenger can call it.
    void serve(engine::BinaryMessenger &messenger)
    {
        engine::MethodChannel(messenger, Autostart::channel)
            .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResponder &reply) {
                // Whatever is not setEnabled counts as the question for the present state.
                if (call.method == "setEnabled") {
                    ++sets;
                    // The reply to a change is the same empty success whether or not it took
                    // effect, so the caller can learn of a refusal only by asking again.
                    if (takesEffect)
                        registered = call.arguments.get<bool>();
                    reply.success();
                } else if (registered) {
                    reply.success(engine::EncodableValue(*registered));
                } else {
                    reply.success();
                }
            });
    }
};

// The used amount and the limit are filled in as bare text, so "null" can stand for a missing
// limit. The ports add up to 2048 + 1536 + 0 = 3584 bytes, the figure the share checks count on.
const QString storageAnswer = QStringLiteral("{\"used\":%1,\"limit\":%2,\"ports\":[\n"
            "    {\"uid\":\"AAA111\",\"name\":\"Docs only\",\"status\":\"active\",\"total\":2048,\"documents\":3,\"documents_bytes\":2048,\"images_bytes\":0},\n"
            "    {\"uid\":\"BBB222\",\"name\":\"Images only\",\"status\":\"done\",\"total\":1536,\"documents\":0,\"documents_bytes\":0,\"images_bytes\":1536},\n"
            "    {\"uid\":\"x?y\",\"name\":\"Odd uid\",\"status\":\"active\",\"total\":0,\"documents\":0,\"documents_bytes\":0,\"images_bytes\":0}]}");

} // namespace

// Each case gets its own hosted app from init(). A case usually queues answers, signs in with
// start(), brings up a page with one of the open helpers and then reads the page's widgets. An
// answer has to be queued before the request it is meant for. Settings tend to change at once
// while the widgets follow on a later turn of the event loop, which is why the checks mix QCOMPARE
// with QTRY_COMPARE.
class TestSettingsPages : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // Its address is held by the channel handler, so init() resets it by assignment in place
    // instead of making a new object.
    FakeAutostartHost m_host;
    // Borrowed from m_app, and valid between init() and cleanup().
    VelmoraApp *m_root = nullptr;
    // Owned here, while the services hold a plain pointer to it that has to be cleared before this
    // is reset.
    std::unique_ptr<DesktopIntegration> m_desktop;
    // Owned by m_desktop and set only by withDesktop(); snapshots() also reads it as the sign that
    // a tray is there.
    test::FakeTray *m_tray = nullptr;

    AppServices &services() { return *m_app->services; }
    AppRouter &router() { return m_root->router(); }
    QString location() { return router().location(); }

    // Finds a page by type among those that are visible. A page stays in the widget tree while
    // another is pushed above it, as the hub does, so being found there does not mean being in
    // front. Gives null when none is visible, as it is before the window is shown.
    template <typename Page> Page *shown() const
    {
        for (Page *page : m_root->findChildren<Page *>())
            if (page->isVisible())
                return page;
        return nullptr;
    }

    void answer(const std::string &method, const std::string &path, int status, const QString &body, int times = 1)
    {
        standin::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.status = status;
        fault.body = body.toStdString();
        fault.times = times;
        m_app->server->addFault(fault);
    }

    // The account as the service would describe it after a reload.
    void accountIs(const QString &json)
    {
        // The queued answer serves the one reload that follows, so this has to come after sign-in,
        // when there is an account to reload.
        answer("GET", "/auth/me/", 200, json);
        await(services().auth().reload());
    }

    // With the desktop integration over a fake tray, as the start-up sets it.
    void withDesktop()
    {
        auto tray = std::make_unique<test::FakeTray>();
        // The plain pointer is taken before the move, because tray is empty afterwards.
        m_tray = tray.get();
        m_desktop = std::make_unique<DesktopIntegration>(services(), std::move(tray), std::make_unique<test::FakeNotifier>());
        services().desktop = m_desktop.get();
    }

    // The demo user as a free account.
    void freeAccount()
    {
        // The same id and username as the signed-in user, so the reload changes the plan and not
        // the person. The storage limit is 1 GB.
        accountIs("{\"id\":1,\"username\":\"dilnoza\",\"full_name\":\"Dilnoza Karimova\",\"is_premium\":false,"
                  "\"language\":\"en\",\"limits\":{\"storage_bytes\":1073741824,\"daily_ports\":2}}");
    }
    void start(const QString &login = QStringLiteral("dilnoza"), int width = 1100)
    {
        // Sized before it is shown, so the first layout already has the width under test.
        m_app->resize(width, 760);
        m_app->show();
        // An empty login leaves the app signed out. Otherwise the wait for /tasks lets the move
        // after sign-in finish, so that a later push is not mixed up with it.
        if (!login.isEmpty()) {
            m_app->signIn(login);
            QTRY_COMPARE(location(), QStringLiteral("/tasks"));
        }
    }
    SettingsScreen *openHub()
    {
        router().push(QStringLiteral("/settings"));
        // The QTRY macros contain a bare return, which does not compile in a function that returns
        // a pointer, hence the lambda. A failed wait leaves the lambda alone, and the lines after
        // it still run. The account card is part of the wait, so this helper needs a signed-in
        // user.
        [&] { QTRY_VERIFY(shown<SettingsScreen>() && shown<SettingsScreen>()->accountCard()); }();
        return shown<SettingsScreen>();
    }
    StorageScreen *openStorage()
    {
        router().push(QStringLiteral("/settings/storage"));
        // Loading ends on failure too, so a caller that wants the data has to have queued no
        // error.
        [&] { QTRY_VERIFY(shown<StorageScreen>() && !shown<StorageScreen>()->isLoading()); }();
        return shown<StorageScreen>();
    }
    PlanSheet *openPlan(SettingsScreen *hub)
    {
        // Row 2 opens a modal sheet and not a route, so the wait looks at the topmost overlay
        // instead of the location.
        hub->navRows().at(2)->activate();
        [&] { QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<PlanSheet *>()); }();
        PlanSheet *sheet = ModalOverlay::top()->findChild<PlanSheet *>();
        // Ends for a failed load as well, which lets planLoadFailsThenRetries() use the same
        // helper.
        [&] { QTRY_VERIFY(!sheet->isLoading()); }();
        return sheet;
    }
    // The bars carry the key of their limit as object name, such as "storage_bytes". Gives null
    // for an unknown key.
    static UsageBar *bar(PlanSheet *sheet, const char *key) { return sheet->findChild<UsageBar *>(QLatin1String(key)); }
    void snapshot(const QString &name)
    {
        QApplication::processEvents();
        QTest::qWait(50); // a turn for the queued relayout; nothing is asserted about pixels
        m_app->snapshot(name);
    }

private slots:
    void init()
    {
        // Without animations the pages and sheets reach their final state sooner and the waits
        // stay short.
        AppMotion::setEnabled(false);
        m_app = std::make_unique<test::HostedApp>(1100, 760, true);
        m_root = m_app->root;
        m_host = FakeAutostartHost();
        // The host has to answer before a page with the desktop section opens, since the section
        // asks it for the present state.
        m_host.serve(m_app->messenger);
    }
    void cleanup()
    {
        // No events run inside the loop, so it ends only if dismiss() takes the overlay off the
        // top at once.
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        QApplication::processEvents();
        // The pages go before the desktop integration and the services they follow.
        delete m_app->window->takeCentralWidget();
        m_root = nullptr;
        // The services' pointer is cleared before the integration it points to is destroyed, and
        // the app goes last because the integration was built on its services.
        m_app->services->desktop = nullptr;
        m_desktop.reset();
        m_tray = nullptr;
        m_app.reset();
    }

    // The account card: name, handle, initials and the plan badge.
    void accountCard_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("verified");
        // An empty account keeps the record that sign-in brought, here the demo user's.
        QTest::newRow("premium and verified") << "" << "Dilnoza Karimova" << "@dilnoza" << "Premium" << int(BadgeTone::accent) << true;
        // An empty full name falls back to the username, in the card and in the avatar alike.
        QTest::newRow("no full name")
            << "{\"id\":6,\"username\":\"jpark\",\"full_name\":\"\",\"is_premium\":false,\"is_verified\":false}" << "jpark"
            << "@jpark" << "Free" << int(BadgeTone::neutral) << false;
        // Missing is_premium and is_verified keys have to read as false, not as an error.
        QTest::newRow("no premium key") << "{\"id\":4,\"username\":\"lena_w\",\"full_name\":\"Lena Weber\"}" << "Lena Weber"
                                        << "@lena_w" << "Free" << int(BadgeTone::neutral) << false;
    }
    void accountCard()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(QString, handle);
        QFETCH(QString, plan);
        QFETCH(int, tone);
        QFETCH(bool, verified);
        start();
        SettingsScreen *hub = openHub();
        if (!account.isEmpty()) {
            accountIs(account);
            QTRY_COMPARE(hub->accountCard()->findChild<DisplayText *>("accountName")->text(), name);
        }
        // Asked for again after the wait, so that the checks read the card that shows the reloaded
        // account.
        QWidget *card = hub->accountCard();
        QCOMPARE(card->findChild<DisplayText *>("accountName")->text(), name);
        QCOMPARE(plain(card->findChild<DisplayText *>("accountHandle")->text()), handle);
        QCOMPARE(card->findChild<UserAvatar *>()->name(), name);
        auto *badge = card->findChild<StatusBadge *>("planBadge");
        QCOMPARE(badge->label(), plan);
        QCOMPARE(int(badge->tone()), tone);
        // The star belongs to the badge on both plans; the label and the tone tell them apart.
        QCOMPARE(badge->icon(), std::optional<AppIcons>(AppIcons::star));
        // An unverified account has no such widget at all, so looking for a hidden one would not
        // do.
        QCOMPARE(card->findChild<QWidget *>("verified") != nullptr, verified);
    }

    // Signed out, the rows, the appearance and the languages stay.
    void withoutAccountNoCard()
    {
        start(QString());
        // Placed directly instead of through openHub(), whose wait for an account card could not
        // end here.
        auto *hub = m_app->place(new SettingsScreen, 1);
        QTRY_COMPARE(hub->navRows().size(), 4);
        QVERIFY(!hub->accountCard());
        // Tied to the number of languages offered: adding one means changing this count.
        QCOMPARE(hub->languageTiles().size(), 10);
        QVERIFY(hub->themeControl());
        delete hub;
    }

    // Checks the order, titles and icons of the rows, then follows them. Three push a route and
    // come back; the plan row opens a sheet and is therefore tested apart.
    void rowsLeadToTheirPages()
    {
        start();
        SettingsScreen *hub = openHub();
        const QList<NavRow *> rows = hub->navRows();
        QCOMPARE(rows.size(), 4);
        const QStringList titles{"Profile", "Security", "Plan and limits", "Storage"};
        const QList<AppIcons> icons{AppIcons::user, AppIcons::lock, AppIcons::creditCard, AppIcons::folder};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows[i]->title(), titles[i]);
            QCOMPARE(rows[i]->icon(), icons[i]);
            QVERIFY(!rows[i]->subtitle().isEmpty());
        }
        for (const auto &[row, route] : {std::pair{0, "/settings/profile"}, {1, "/settings/security"}, {3, "/settings/storage"}}) {
            QVERIFY(hub->navRows().at(row)->activate());
            QTRY_COMPARE(location(), QString(route));
            // Pushed: back returns to the hub.
            QWidget *inFront = m_root->childAt(m_root->width() / 2, m_root->height() / 2);
            // The three pages have different types, so the widget at the middle of the window
            // stands in for the page in front when the router is asked what can be popped.
            QVERIFY(router().canPop(inFront));
            router().pop(inFront);
            QTRY_COMPARE(location(), QStringLiteral("/settings"));
        }
        QVERIFY(hub->navRows().at(2)->activate());
        QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<PlanSheet *>());
        // The sheet is no route, so the address still names the hub underneath.
        QCOMPARE(location(), QStringLiteral("/settings"));
    }

    // Both choices write to the settings at once, while the page catches up later. The language
    // part also checks that tapping the current language changes nothing.
    void themeAndLanguage()
    {
        start();
        SettingsScreen *hub = openHub();
        QCOMPARE(hub->themeControl()->segments().size(), 3);
        QVERIFY(hub->themeControl()->segments().at(2)->activate());
        QCOMPARE(services().settings().themeMode(), ThemeMode::dark);
        QTRY_VERIFY(hub->themeControl()->segments().at(2)->selected() == std::optional<bool>(true));

        int notices = 0;
        // Added after the theme change, so that one is not counted. The subscription is declared
        // after the counter it captures and is therefore destroyed before it.
        const Subscription heard = services().settings().addListener([&] { ++notices; });
        QCOMPARE(hub->languageTiles().at(0)->title(), QStringLiteral("English"));
        QVERIFY(hub->languageTiles().at(0)->isChosen());
        QVERIFY(hub->languageTiles().at(0)->activate()); // the language already chosen
        // Gives a queued notice the chance to arrive, or the zero below would prove little. The
        // tap must not turn the default language into a chosen one either.
        QApplication::processEvents();
        QCOMPARE(notices, 0);
        QVERIFY(!services().settings().localeChosen());

        SelectTile *german = hub->findChild<SelectTile *>("language_de");
        QCOMPARE(german->title(), QStringLiteral("Deutsch"));
        QVERIFY(german->activate());
        QCOMPARE(services().settings().locale(), QStringLiteral("de"));
        QVERIFY(services().settings().localeChosen());
        QCOMPARE(notices, 1);
        // The tile is looked up anew on each try, since the change of language may replace the
        // tiles while the hub itself stays.
        QTRY_VERIFY(hub->findChild<SelectTile *>("language_de") && hub->findChild<SelectTile *>("language_de")->isChosen());
        QCOMPARE(hub->scaffold()->title(), lookupAppLocalizations(u"de")->navSettings());
        QCOMPARE(hub->navRows().at(0)->title(), lookupAppLocalizations(u"de")->navProfile());
    }

    // Without the desktop integration: notifications, start at login and the version only.
    void desktopWithoutIntegration()
    {
        start();
        // Starting the updates is what makes the version known; trayRowFollowsTheTray() leaves
        // this out and finds the line hidden.
        await(services().updates().start());
        SettingsScreen *hub = openHub();
        DesktopSection *section = hub->desktopSection();
        QVERIFY(section);
        // The row shows up once the host has answered, so it needs a wait. The checks after it
        // look at the page as it is then.
        QTRY_VERIFY(section->autostartRow()->isVisible());
        QVERIFY(section->alertsRow()->isVisible());
        QVERIFY(!section->trayRow()->isVisible());
        QCOMPARE(section->versionLine()->text(), QStringLiteral("Version 1.0.0"));
        QVERIFY(section->versionLine()->isVisible());

        QVERIFY(services().settings().systemNotifications());
        QTest::mouseClick(section->alertsRow(), Qt::LeftButton);
        QVERIFY(!services().settings().systemNotifications());
        QTRY_VERIFY(!section->alertsRow()->value());
    }

    // Having the integration is not enough for the row: it appears when the tray icon does. A
    // click then changes the setting at once and the row a little later.
    void trayRowFollowsTheTray()
    {
        // Set up before sign-in, so the pages find the integration when they are built.
        withDesktop();
        start();
        SettingsScreen *hub = openHub();
        DesktopSection *section = hub->desktopSection();
        QVERIFY(!section->trayRow()->isVisible());
        await(m_tray->update({}, false)); // the icon comes up
        QTRY_VERIFY(section->trayRow()->isVisible());
        QVERIFY(section->trayRow()->value());
        QTest::mouseClick(section->trayRow(), Qt::LeftButton);
        QVERIFY(!services().settings().keepInTray());
        QTRY_VERIFY(!section->trayRow()->value());
        QVERIFY(section->versionLine()->isHidden()); // the version has not been read
    }

    // The switch moves on the click, before the host is heard, and then settles on what the host
    // reports. With takesEffect false it goes from off to on and back to off.
    void startAtLogin_data()
    {
        QTest::addColumn<bool>("takesEffect");
        QTest::addColumn<bool>("endsOn");
        QTest::newRow("registered") << true << true;
        QTest::newRow("the host still says no") << false << false;
    }
    void startAtLogin()
    {
        QFETCH(bool, takesEffect);
        QFETCH(bool, endsOn);
        m_host.takesEffect = takesEffect;
        start();
        DesktopSection *section = openHub()->desktopSection();
        QTRY_VERIFY(section->autostartRow()->isVisible());
        QVERIFY(!section->autostartRow()->value());
        QTest::mouseClick(section->autostartRow(), Qt::LeftButton);
        QVERIFY(section->autostartRow()->value()); // at once, before the host answers
        // Waiting for the call first keeps the next check from being judged before the host was
        // asked to change anything.
        QTRY_COMPARE(m_host.sets, 1);
        QTRY_COMPARE(section->autostartRow()->value(), endsOn);
        QCOMPARE(section->startsAtLogin(), std::optional<bool>(endsOn));
    }

    // A host that gives no value leaves the state unknown, and a switch for it would have to claim
    // on or off, so the row is not shown.
    void startAtLoginUnknownHidesTheRow()
    {
        // The handler reads this field at each question, so setting it after init() still works as
        // long as the page is not open yet.
        m_host.registered = std::nullopt;
        start();
        DesktopSection *section = openHub()->desktopSection();
        QTest::qWait(100); // the host has answered by now; the row stays hidden
        QCOMPARE(section->startsAtLogin(), std::nullopt);
        QVERIFY(section->autostartRow()->isHidden());
    }

    // Used and limit amounts, their colours and the bar shares.
    void usageBars()
    {
        start();
        // The limits mix good and odd values: 0 is a real limit, while the text "5" is not a
        // number and counts as no limit. open_requests is absent here, which also means no limit.
        accountIs("{\"id\":1,\"username\":\"dilnoza\",\"full_name\":\"Dilnoza Karimova\",\"is_premium\":false,\n"
            "                      \"limits\":{\"storage_bytes\":1073741824,\"max_active_ports\":0,\"daily_ports\":2,\"daily_requests\":\"5\"}}");
        answer("GET", "/auth/me/usage/", 200, "{\"storage_bytes\":536870912,\"max_active_ports\":0,\"daily_ports\":5,\"open_requests\":\"x\"}");
        PlanSheet *sheet = openPlan(openHub());
        // The sheet shows its full set of bars even though the account and the usage name just
        // some of the keys.
        QCOMPARE(sheet->findChildren<UsageBar *>().size(), 8);
        struct Expect {
            const char *key;
            const char *amounts;
            bool reached;
            double share;
        };
        // 536870912 of 1073741824 bytes gives 0.5. A limit of 0 counts as reached with 0 used, yet
        // its share stays 0 instead of dividing by zero. 5 of 2 is capped at 1, and the unreadable
        // usage "x" is shown as 0.
        for (const Expect &e : {Expect{"storage_bytes", "512 MB / 1 GB", false, 0.5}, Expect{"max_active_ports", "0 / 0", true, 0},
                                Expect{"daily_ports", "5 / 2", true, 1}, Expect{"daily_requests", "0 / ∞", false, 0},
                                Expect{"open_requests", "0 / ∞", false, 0}}) {
            UsageBar *b = bar(sheet, e.key);
            QVERIFY2(b, e.key);
            QCOMPARE(b->amounts(), QString::fromUtf8(e.amounts));
            QCOMPARE(b->limitReached(), e.reached);
            // Roles are compared as pointers to members of AppColors, so the check holds in either
            // theme.
            QCOMPARE(b->amountsRole(), e.reached ? &AppColors::dangerText : &AppColors::text);
            QCOMPARE(b->fillRole(), e.reached ? &AppColors::danger : &AppColors::accent);
            // QCOMPARE allows doubles a relative difference, which comes to nothing at zero, so an
            // empty bar has to be exactly 0.
            QCOMPARE(b->share(), e.share);
        }
        QVERIFY(bar(sheet, "storage_bytes")->hasAction());
        QVERIFY(!bar(sheet, "daily_ports")->hasAction());
        QCOMPARE(sheet->findChild<DisplayText *>("planName")->text(), QStringLiteral("Free"));
        QVERIFY(sheet->findChild<DisplayText *>("paymentSoon"));

        // The storage bar closes the sheet, then opens the storage page above the hub.
        QVERIFY(bar(sheet, "storage_bytes")->activate());
        QTRY_COMPARE(location(), QStringLiteral("/settings/storage"));
        QTRY_VERIFY(!ModalOverlay::top());
        QVERIFY(router().canPop(shown<StorageScreen>()));
    }

    void planHeadAndTable_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("hintStart");
        QTest::addColumn<QStringList>("cells"); // label|free|premium for the rows asked about
        const QString premiumNoEnd = "{\"id\":1,\"username\":\"dilnoza\",\"is_premium\":true}";
        QTest::newRow("premium without an end date: the free hint")
            << premiumNoEnd << "" << "Premium gives you"
            << QStringList{"Active ports|3|20", "Storage|1 GB|10 GB", "Profile analytics history|7 days|90 days",
                           "Traffic sources|—|✓", "Top of applicant lists|—|✓", "Higher in Specialists search|—|✓"};
        QTest::newRow("premium with an end date") << "" << "" << "Active until " << QStringList{"Members per port|5|50"};
        // A limit that is null or missing reads as Unlimited, while one of the wrong type, the
        // text "3", gives a dash. One day is written in the singular, and 30.7 loses its fraction
        // and becomes 30.
        QTest::newRow("flag and day cells")
            << premiumNoEnd
            << "{\"plans\":{\"free\":{\"portfolio_analytics_days\":null,\"max_active_ports\":\"3\"},\n"
            "                            \"premium\":{\"portfolio_analytics_days\":1,\"portfolio_analytics_sources\":true,\"daily_ports\":30.7}}}"
            << "Premium gives you"
            << QStringList{"Profile analytics history|Unlimited|1 day", "Traffic sources|—|✓", "Active ports|—|Unlimited",
                           "New ports per day|Unlimited|30"};
        // Without plans the limits read as Unlimited and the configured flags as a dash in both
        // columns. The applicant list row keeps its tick, because it does not come from the
        // configuration.
        QTest::newRow("no plans in the configuration")
            << premiumNoEnd << "{}" << "Premium gives you"
            << QStringList{"Active ports|Unlimited|Unlimited", "Storage|Unlimited|Unlimited", "Traffic sources|—|—",
                           "Top of applicant lists|—|✓"};
    }
    void planHeadAndTable()
    {
        QFETCH(QString, account);
        QFETCH(QString, config);
        QFETCH(QString, hintStart);
        QFETCH(QStringList, cells);
        start();
        if (!account.isEmpty())
            accountIs(account);
        if (!config.isEmpty())
            answer("GET", "/config/", 200, config);
        PlanSheet *sheet = openPlan(openHub());
        QCOMPARE(sheet->findChild<DisplayText *>("planName")->text(), QStringLiteral("Premium"));
        QVERIFY(sheet->findChild<DisplayText *>("planHint")->text().startsWith(hintStart));
        QVERIFY(!sheet->findChild<DisplayText *>("paymentSoon"));
        CompareTable *table = sheet->table();
        QVERIFY(table->premium());
        // Row 0 holds the plan names, so the search for labels below starts at row 1.
        QCOMPARE(table->rowCount(), 1 + 13 + 2);
        QCOMPARE(table->text(0, 1), QStringLiteral("Free"));
        QCOMPARE(table->text(0, 2), QStringLiteral("Premium"));
        for (const QString &expected : cells) {
            const QStringList want = expected.split(u'|');
            bool found = false;
            // Rows are found by label and not by position, so a new order does not break the test;
            // a label that is missing is named in the failure.
            for (int row = 1; row < table->rowCount(); ++row) {
                if (table->text(row, 0) != want[0])
                    continue;
                found = true;
                QCOMPARE(table->text(row, 1), want[1]);
                QCOMPARE(table->text(row, 2), want[2]);
                // For a premium account the premium column is set in the heavier weight.
                QCOMPARE(table->cell(row, 2)->style().weight, 700);
                QCOMPARE(table->cell(row, 1)->style().weight, 500);
            }
            QVERIFY2(found, qPrintable(want[0]));
        }
    }

    void planLoadFailsThenRetries()
    {
        start();
        answer("GET", "/config/", 500, "{\"detail\":\"config is down\"}");
        PlanSheet *sheet = openPlan(openHub());
        auto *error = qobject_cast<ErrorState *>(sheet->view());
        QVERIFY(error);
        QVERIFY(!sheet->hasPlan());
        // One combined failure: the generic text, not the service's message.
        QVERIFY(error->findChild<DisplayText *>());
        // The texts are set once the state is shown.
        auto shown = [error] {
            QStringList texts;
            for (DisplayText *text : error->findChildren<DisplayText *>())
                texts << text->text();
            return texts;
        };
        QTRY_VERIFY2(shown().contains(lookupAppLocalizations(u"en")->errGeneric()),
                     qPrintable(shown().join(QStringLiteral(" | "))));
        QVERIFY(error->retryButton()->activate());
        QTRY_VERIFY(sheet->hasPlan());
        QTRY_VERIFY(sheet->table());
        // One failed and one repeated request. The count also shows that neither sign-in nor the
        // hub asks for the configuration.
        QCOMPARE(m_app->server->requestCount("GET", "/config/"), size_t(2));
    }

    // The stand-in's own storage of the demo user's ports: one closed, one empty.
    void storageOfTheDemo()
    {
        start();
        StorageScreen *page = openStorage();
        // A reference into the page's data, good as long as the page does not load again.
        const StorageData &data = *page->data();
        QCOMPARE(page->totalText()->text(), formatBytes(double(data.used)));
        QCOMPARE(plain(page->limitText()->text()), QStringLiteral("of 10 GB"));
        QCOMPARE(page->portRows().size(), 4);
        PortRow *closed = page->portRows().at(2);
        QCOMPARE(closed->name(), QStringLiteral("Orchard landing page"));
        QVERIFY(closed->closedBadge());
        // A port without files has an empty detail line rather than a line of zeros.
        QCOMPARE(plain(closed->detail()), QString());
        QCOMPARE(closed->bar()->share(), 0.0);
        QVERIFY(!closed->isLast());
        QVERIFY(page->portRows().last()->isLast());
        QVERIFY2(plain(page->portRows().at(0)->detail()).startsWith(QStringLiteral("3 files · ")), qPrintable(plain(page->portRows().at(0)->detail())));
        QVERIFY(plain(page->portRows().at(0)->detail()).contains(QLatin1String("chat images 194 KB")));
        QVERIFY(!page->upsell()); // premium
        // The list runs label, amount, label, amount: documents at 0 and 1, chat images at 2 and
        // 3.
        QCOMPARE(page->partTexts().at(0)->text(), QStringLiteral("Documents"));
        QCOMPARE(page->partTexts().at(3)->text(), formatBytes(double(data.imagesBytes())));
    }

    // The used amount and the limit are strings because they go into the JSON as they stand. The
    // login column is no sign-in name: "free" reloads the demo user as a free account, and other
    // values leave the premium one.
    void storageTotals_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("limitText");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("upsell");
        QTest::newRow("no limit, premium") << "premium" << "3584" << "null" << "" << "of Unlimited" << 0.0 << false << false;
        QTest::newRow("no limit, free: upsell with the premium limit")
            << "free" << "3584" << "null" << "" << "of Unlimited" << 0.0 << false << true;
        // 3584 of 7168 gives 0.5. With no premium limit in the configuration there is nothing to
        // offer, so the upsell is left out even for a free account.
        QTest::newRow("free without a premium limit: no upsell")
            << "free" << "3584" << "7168" << "{\"plans\":{\"premium\":{}}}" << "of 7 KB" << 0.5 << false << false;
        // Reaching the limit exactly already counts as full: 3584 of 3584 gives 1.0 and the danger
        // colour.
        QTest::newRow("used equals the limit") << "free" << "3584" << "3584" << "" << "of 3.5 KB" << 1.0 << true << true;
    }
    void storageTotals()
    {
        QFETCH(QString, login);
        QFETCH(QString, used);
        QFETCH(QString, limit);
        QFETCH(QString, config);
        QFETCH(QString, limitText);
        QFETCH(double, share);
        QFETCH(bool, danger);
        QFETCH(bool, upsell);
        start();
        if (login == QLatin1String("free"))
            freeAccount();
        answer("GET", "/ports/storage/", 200, storageAnswer.arg(used, limit));
        if (!config.isEmpty())
            answer("GET", "/config/", 200, config);
        StorageScreen *page = openStorage();
        QCOMPARE(page->totalText()->text(), QStringLiteral("3.5 KB"));
        QCOMPARE(plain(page->limitText()->text()), limitText);
        QCOMPARE(page->totalBar()->share(), share);
        QCOMPARE(page->totalBar()->fillRole(), danger ? &AppColors::danger : &AppColors::accent);
        QCOMPARE(page->upsell() != nullptr, upsell);
        if (upsell) {
            // The sheet stays open above the page during the checks that follow; cleanup()
            // dismisses it.
            QVERIFY(page->upsell()->activate());
            QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<PlanSheet *>());
        }
        const QList<PortRow *> rows = page->portRows();
        // The detail line names just the kinds of file that take up space, so the first row says
        // nothing of images and the second nothing of documents.
        QCOMPARE(plain(rows.at(0)->detail()), QStringLiteral("3 files · 2 KB"));
        QCOMPARE(plain(rows.at(1)->detail()), QStringLiteral("chat images 1.5 KB"));
        // A row's bar is its part of the space used, not of the limit: 2048 / 3584 is about 0.57
        // in each of the data rows, also where there is no limit.
        QCOMPARE(rows.at(0)->bar()->share(), 2048.0 / 3584.0);
        QCOMPARE(rows.at(0)->size(), QStringLiteral("2 KB"));
        QCOMPARE(page->partTexts().at(1)->text(), QStringLiteral("2 KB"));
        QCOMPARE(page->partTexts().at(3)->text(), QStringLiteral("1.5 KB"));
    }

    // Covers two kinds of nothing: ports that hold no bytes, which still get their rows, and no
    // ports at all, which gives the empty state.
    void storageOfNothing()
    {
        // Replacing the sizes in the finished text turns the ports' totals and parts to 0 as well,
        // so the answer agrees with itself.
        answer("GET", "/ports/storage/", 200, storageAnswer.arg("0", "1024").replace(QLatin1String("2048"), QLatin1String("0"))
                                                  .replace(QLatin1String("1536"), QLatin1String("0")));
        start();
        StorageScreen *page = openStorage();
        QCOMPARE(page->totalText()->text(), QStringLiteral("0 B"));
        QCOMPARE(page->totalBar()->share(), 0.0);
        // The rows divide by the used amount, which is 0 here, so the share must come out as 0 and
        // not as 0 / 0.
        for (PortRow *row : page->portRows())
            QCOMPARE(row->bar()->share(), 0.0);

        answer("GET", "/ports/storage/", 200, "{\"used\":0,\"limit\":null,\"ports\":[]}");
        await(page->_load());
        QVERIFY(page->emptyState());
        QVERIFY(page->portRows().isEmpty());
    }

    // A row goes to the port's documents, leaving the settings; a uid that would break the address stays.
    void portRowsGoToDocuments()
    {
        answer("GET", "/ports/storage/", 200, storageAnswer.arg("3584", "null"));
        start();
        // The hub goes underneath first, so the test can tell that both settings pages are left
        // behind.
        router().push(QStringLiteral("/settings"));
        StorageScreen *page = openStorage();
        PortRow *odd = page->portRows().at(2);
        // The question mark in "x?y" would start the query early, so the row has no route and its
        // tap is refused.
        QVERIFY(!odd->route());
        QVERIFY(!odd->activate());
        QCOMPARE(location(), QStringLiteral("/settings/storage"));
        QVERIFY(page->portRows().at(0)->activate());
        QTRY_COMPARE(location(), QStringLiteral("/ports/AAA111?tab=documents"));
        QTRY_VERIFY(!shown<StorageScreen>());
        QVERIFY(!shown<SettingsScreen>()); // gone to, not pushed over the settings

        // A space can be percent-encoded and kept, whereas an empty uid or one with a slash, hash
        // or question mark yields no route.
        QCOMPARE(portDocumentsRoute(QStringLiteral("a b")), std::optional<QString>("/ports/a%20b?tab=documents"));
        for (const char *bad : {"", "a/b", "a#b", "?"})
            QCOMPARE(portDocumentsRoute(QString::fromLatin1(bad)), std::nullopt);
    }

    // The first load and a later refresh fail differently: with nothing to show the page turns
    // into an error with a retry, but once it has data it keeps that data and just records the
    // error.
    void storageFailures()
    {
        answer("GET", "/ports/storage/", 500, "{\"detail\":\"down\"}");
        start();
        router().push(QStringLiteral("/settings/storage"));
        QTRY_VERIFY(shown<StorageScreen>() && !shown<StorageScreen>()->isLoading());
        StorageScreen *page = shown<StorageScreen>();
        auto *error = qobject_cast<ErrorState *>(page->view());
        QVERIFY(error);
        QVERIFY(error->retryButton()->activate());
        QTRY_VERIFY(page->data());
        QVERIFY(page->totalText());
        const qint64 used = page->data()->used;

        // A failed refresh keeps what is shown, without a word.
        answer("GET", "/ports/storage/", 500, "{\"detail\":\"down\"}");
        // Called directly, since the page is already open and the queued failure has to hit a
        // refresh.
        await(page->_load());
        QVERIFY(page->loadError());
        QCOMPARE(page->data()->used, used);
        QVERIFY(page->totalText());
        QVERIFY(!qobject_cast<ErrorState *>(page->view()));
    }

    // For a reviewer: the pages in both themes, narrow and wide, and in Arabic.
    void snapshots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // The four main pages get five variants each and the three special ones two, which makes
        // 26 pictures.
        for (const char *page : {"hub", "hub-tray", "plan", "storage"}) {
            QTest::addRow("%s-light-1100", page) << page << 1100 << false << "en";
            QTest::addRow("%s-dark-1100", page) << page << 1100 << true << "en";
            QTest::addRow("%s-light-480", page) << page << 480 << false << "en";
            QTest::addRow("%s-dark-480-ar", page) << page << 480 << true << "ar";
            QTest::addRow("%s-light-1100-ar", page) << page << 1100 << false << "ar";
        }
        for (const char *page : {"storage-empty", "storage-error", "plan-free"}) {
            QTest::addRow("%s-light-1100", page) << page << 1100 << false << "en";
            QTest::addRow("%s-dark-480", page) << page << 480 << true << "en";
        }
    }
    void snapshots()
    {
        QFETCH(QString, page);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        if (page == QLatin1String("hub-tray"))
            withDesktop();
        if (page == QLatin1String("storage-empty"))
            answer("GET", "/ports/storage/", 200, "{\"used\":0,\"limit\":1073741824,\"ports\":[]}");
        if (page == QLatin1String("storage-error"))
            answer("GET", "/ports/storage/", 500, "{}");
        // Set before the app is shown and signed in, so the pages are built in the right theme and
        // language.
        services().settings().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        services().settings().setLocale(language);
        start(QStringLiteral("dilnoza"), width);
        // Needs the signed-in session, so it cannot move up to the answers queued before start().
        if (page == QLatin1String("plan-free"))
            freeAccount();
        await(services().updates().start());
        if (page.startsWith(QLatin1String("hub"))) {
            SettingsScreen *hub = openHub();
            if (m_tray)
                await(m_tray->update({}, false));
            // The row waits for the host's answer; without this the picture could be taken before
            // it appears.
            QTRY_VERIFY(hub->desktopSection()->autostartRow()->isVisible());
        } else if (page.startsWith(QLatin1String("plan"))) {
            openPlan(openHub());
        } else {
            router().push(QStringLiteral("/settings/storage"));
            QTRY_VERIFY(shown<StorageScreen>() && !shown<StorageScreen>()->isLoading());
        }
        // The page, theme, width and language together differ for each row, so no picture
        // overwrites another, for example settings-hub-dark-480-ar.
        snapshot(QStringLiteral("settings-%1-%2-%3-%4").arg(page, dark ? "dark" : "light").arg(width).arg(language));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSettingsPages)
#include "test_settings_pages.moc"
