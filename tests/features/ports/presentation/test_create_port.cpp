// The create-port page as a full page of the router, against the stand-in.
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/preset_button.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "features/ports/presentation/create_port_preview.h"
#include "features/ports/presentation/create_port_screen.h"
#include "features/ports/presentation/ports_screen.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "support/app_fixture.h"

#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The list is read with GET from this same path, so a check or a fault that means the creation has
// to name POST as well.
const std::string createPath = "/ports/";

// Builds a 400 answer whose body is the given text, in the shape of field errors. It matches only
// POST, so loading the list from the same path goes on undisturbed.
standin::Fault refusing(const std::string &body)
{
    standin::Fault fault;
    fault.method = "POST";
    fault.path = createPath;
    fault.status = 400;
    fault.body = body;
    return fault;
}

} // namespace

class TestCreatePort : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // Dereferences m_app without a check, so it can be used only after open() has run in the same
    // test.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }

    // The list first, then the create page over it, as the New-port button opens it.
    CreatePortScreen *open(int width, const QString &login = QStringLiteral("dilnoza"))
    {
        m_app = std::make_unique<test::HostedApp>(width, 820);
        app().signIn(login);
        app().show();
        // The list has to be the current page first: the tests that close the create page expect
        // to come back to "/ports".
        app().router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        openCreatePort(app().router().view());
        QApplication::processEvents();
        // Gives null if the router shows some other page; the events are processed first so that
        // the navigation has taken effect.
        return qobject_cast<CreatePortScreen *>(app().page());
    }
    // Sends real key presses to the inner input, so whatever the field does while typing, such as
    // grouping digits, happens here too. The keys add to the text already there: "   " and then
    // "a" leave "   a".
    static void type(AppTextField *field, const QString &text) { QTest::keyClicks(field->input(), text); }
    std::optional<Json> createBody()
    {
        const auto request = server().lastRequest("POST", createPath);
        if (!request)
            return std::nullopt;
        // The recorded request holds the body as a string inside its own JSON, so it needs a
        // second parse before single fields can be compared.
        return Json::parse((*request)["body"].get<std::string>());
    }
    void clickBack(CreatePortScreen *page)
    {
        // The top bar's back control, whichever form it has at this width.
        AppTopBar *bar = page->scaffold()->topBar();
        // The two controls have different types, and the conditional needs one common type, hence
        // the casts to Pressable. The corner control wins when the bar has one.
        Pressable *back = bar->cornerBack() ? static_cast<Pressable *>(bar->cornerBack())
                                            : static_cast<Pressable *>(bar->backButton());
        QVERIFY(back);
        QVERIFY(back->activate());
        QApplication::processEvents();
    }

private slots:
    // QtTest calls this after every test function and every data row, also after a failed one, so
    // no window, route or recorded request reaches the next row.
    void cleanup() { m_app.reset(); }

    void createNeedsAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("stepped") << 600;
        QTest::newRow("side by side") << 1024;
    }
    void createNeedsAName()
    {
        QFETCH(int, width);
        CreatePortScreen *page = open(width);
        QVERIFY(page);
        // 880 is the width where the layout changes: 600 gives the steps, 1024 the wide page.
        QCOMPARE(page->isWide(), width >= 880);
        QVERIFY(!page->primaryButton()->hasGivenAction());
        // Blanks alone don't count as a name, so the button must stay without its action.
        type(page->nameField(), "   ");
        QVERIFY(!page->primaryButton()->hasGivenAction());
        type(page->nameField(), "a");
        QVERIFY(page->primaryButton()->hasGivenAction());
        // The field holds "   a" by now, so this also shows that the preview trims the name.
        QCOMPARE(page->preview()->nameText(), QString("a"));
    }

    void initialVisibility_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("visibility");
        QTest::newRow("verified phone") << "dilnoza" << "public";
        QTest::newRow("no phone") << "lena_w" << "private";
    }
    void initialVisibility()
    {
        QFETCH(QString, login);
        QFETCH(QString, visibility);
        CreatePortScreen *page = open(1024, login);
        QCOMPARE(page->visibility(), visibility);
        // The starting visibility depends on the account, and neither start may count as an edit,
        // or leaving an untouched form would ask for confirmation.
        QVERIFY(!page->_dirty());
        // Picks a value that differs from the start in both rows: "link" when it starts as
        // "public", "public" when it starts as "private".
        page->_setVisibility(visibility == "public" ? "link" : "public");
        QVERIFY(page->_dirty());
    }

    // Back on a narrow window walks the steps down, then asks before discarding.
    void narrowBackWalksTheSteps()
    {
        CreatePortScreen *page = open(600);
        type(page->nameField(), "Harbor kiosk");
        // Two presses lead from step 0 to step 2. The name has to be typed before, since the
        // button has no action without one.
        QVERIFY(page->primaryButton()->activate());
        QVERIFY(page->primaryButton()->activate());
        QCOMPARE(page->step(), 2);
        QVERIFY(page->primaryButton()->label() == "Create port");
        QVERIFY(page->stepBar());
        QCOMPARE(page->stepBar()->step(), 2);
        clickBack(page);
        QCOMPARE(page->step(), 1);
        QVERIFY(page->backButton()->activate()); // the bottom bar's Back
        QCOMPARE(page->step(), 0);
        QVERIFY(!page->backButton());
        // On step 0 there is no step left to go down to, and the typed name makes the form dirty,
        // so this press brings up the question.
        clickBack(page);
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        auto *confirm = modal->findChild<ConfirmDialog *>();
        QVERIFY(confirm);
        QVERIFY(confirm->cancelButton()->activate());
        // The first dialog must be gone before Back is pressed again, otherwise the later wait for
        // a modal could be met by the old one.
        QTRY_VERIFY(!ModalOverlay::top());
        QCOMPARE(app().router().location(), QString("/ports/new"));
        clickBack(page);
        QTRY_VERIFY(ModalOverlay::top());
        QVERIFY(ModalOverlay::top()->findChild<ConfirmDialog *>()->confirmButton()->activate());
        QTRY_COMPARE(app().router().location(), QString("/ports"));
    }

    void untouchedFormClosesAtOnce()
    {
        CreatePortScreen *page = open(1024);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(app().router().location(), QString("/ports"));
        QVERIFY(!ModalOverlay::top());
    }

    // Pill and field follow each other: a pill fills the field, and a typed value that equals a
    // preset marks its pill.
    void presets()
    {
        CreatePortScreen *page = open(1024);
        QVERIFY(page->pricePills()[2]->activate());
        QCOMPARE(page->priceField()->text().remove(' '), QString("1000"));
        QCOMPARE(page->pricePills()[2]->isChosen(), true);
        QCOMPARE(page->pricePills()[1]->isChosen(), false);
        // Clearing and typing the same amount by hand shows that the mark comes from the value and
        // not from the earlier press.
        page->priceField()->setText(QString());
        type(page->priceField(), "1000");
        QCOMPARE(page->priceField()->text(), QString("1 000"));
        QVERIFY(page->pricePills()[2]->isChosen());
        QVERIFY(page->dayPills()[2]->activate());
        // The third day pill means today plus 90 days.
        QCOMPARE(page->dueDate(), std::optional<QDate>(QDate::currentDate().addDays(90)));
        QVERIFY(page->dayPills()[2]->isChosen());
        QVERIFY(!page->dayPills()[0]->isChosen());
        QCOMPARE(page->preview()->facts().size(), 3); // visibility, price, due date
    }

    void roles()
    {
        CreatePortScreen *page = open(1024);
        type(page->roleField(), "Designer");
        QTest::keyClick(page->roleField()->input(), Qt::Key_Return);
        // Trimmed, this is the role already in the list, so the list stays at one entry while the
        // field is emptied all the same.
        type(page->roleField(), " Designer ");
        page->_addRole();
        QCOMPARE(page->roles(), QStringList{"Designer"});
        QCOMPARE(page->roleField()->text(), QString());
        QCOMPARE(page->rolePills().size(), 1);
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString("Role %1").arg(i);
        // Ten roles are the limit: with a full list the typed one is left out and the list comes
        // back unchanged.
        QCOMPARE(CreatePortScreen::withTyped(ten, "Eleventh"), ten);
        // Pressing the pill of a role removes it.
        QVERIFY(page->rolePills().front()->activate());
        QCOMPARE(page->roles(), QStringList{});
    }

    // What the page sends: the trimmed texts, the price without spaces or null, the typed role.
    void sentBody_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("typedRole");
        QTest::addColumn<QString>("budget"); // "null" for none
        QTest::addColumn<QStringList>("roles");
        QTest::newRow("no price") << "" << "" << "null" << QStringList{};
        QTest::newRow("grouped price") << "2500" << "" << "2500" << QStringList{};
        // The role is typed but not confirmed with Return; sending the form must still take it
        // along, trimmed.
        QTest::newRow("typed role") << "" << " Designer " << "null" << QStringList{"Designer"};
    }
    void sentBody()
    {
        QFETCH(QString, price);
        QFETCH(QString, typedRole);
        QFETCH(QString, budget);
        QFETCH(QStringList, roles);
        CreatePortScreen *page = open(1024);
        type(page->nameField(), "  Dock app ");
        type(page->descField(), "Ship it. ");
        type(page->priceField(), price);
        type(page->roleField(), typedRole);
        // Opening the page has already loaded the list, so the reload is proved by a count above
        // this one, not by the mere presence of a request.
        const size_t lists = server().requestCount("GET", "/ports/");
        QVERIFY(page->primaryButton()->activate());
        QTRY_VERIFY(createBody());
        const Json body = *createBody();
        QCOMPARE(body["name"], Json("Dock app"));
        QCOMPARE(body["desc"], Json("Ship it."));
        QCOMPARE(body["visibility"], Json("public"));
        // The price travels as a JSON string: "2500" typed is sent as "2500", without the space
        // the field shows. An empty field is sent as null and not as an empty string.
        QCOMPARE(budget == "null" ? body["budget"].is_null() : body["budget"] == Json(budget.toStdString()), true);
        // Asking for the key first tells a deadline sent as null from one that was left out.
        QVERIFY(body.contains("deadline") && body["deadline"].is_null());
        // Starts as an empty array, so a form without roles has to send [] and not null.
        Json expectedRoles = Json::array();
        for (const QString &r : roles)
            expectedRoles.push_back(r.toStdString());
        QCOMPARE(body["roles"], expectedRoles);

        // The list reloads, and the new port's page stands in place of the create page.
        QTRY_VERIFY(app().router().location() != "/ports/new");
        QVERIFY(app().router().location().startsWith("/ports/"));
        QTRY_VERIFY(server().requestCount("GET", "/ports/") > lists);
        // One pop must reach the list. If the new port's page had been pushed on top of the create
        // page, this would end at "/ports/new".
        app().router().pop(app().page());
        QTRY_COMPARE(app().router().location(), QString("/ports"));
    }

    // Field errors go under their fields; the stepped layout jumps to the first step with one.
    void fieldErrors_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("roles and desc") << R"({"roles":["Too many roles."],"desc":["Too long."]})" << 0
                                        << QStringList{"desc", "roles"};
        QTest::newRow("budget") << R"({"budget":["Ensure this value is less than or equal to 1000000."]})" << 1
                                << QStringList{"budget"};
        // An answer that names no field marks nothing and moves nothing: the page stays on step 2,
        // where it was sent.
        QTest::newRow("no section") << R"({"non_field_errors":["Try again later."]})" << 2 << QStringList{};
    }
    void fieldErrors()
    {
        QFETCH(QString, answer);
        QFETCH(int, step);
        QFETCH(QStringList, marked);
        CreatePortScreen *page = open(600);
        type(page->nameField(), "Dock app");
        page->_next();
        page->_next();
        QCOMPARE(page->step(), 2);
        server().addFault(refusing(answer.toStdString()));
        QVERIFY(page->primaryButton()->activate());
        QTRY_VERIFY(!page->isBusy());
        QTRY_COMPARE(page->step(), step);
        QStringList shown;
        // Collects the marked fields in the order of this list, not of the answer: "roles" comes
        // first in the first answer, yet "desc" is expected first.
        for (const QString &field : QStringList{"name", "desc", "budget", "deadline", "visibility", "roles"})
            if (page->formFieldOf(field)->error())
                shown << field;
        QCOMPARE(shown, marked);
        QCOMPARE(page->nameField()->text(), QString("Dock app"));
        QCOMPARE(app().router().location(), QString("/ports/new"));
    }

    void phoneRequiredForAVisiblePort()
    {
        CreatePortScreen *page = open(1024, "lena_w");
        type(page->nameField(), "Public thing");
        page->_setVisibility("public");
        QVERIFY(page->primaryButton()->activate());
        QTRY_COMPARE(server().requestCount("POST", createPath), size_t(1));
        QTRY_COMPARE(server().lastRequest("POST", createPath).value()["status"].get<int>(), 403);
        QTRY_VERIFY(ModalOverlay::top()); // the prompt that leads to the security settings
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(app().router().location(), QString("/ports/new"));
        QCOMPARE(page->nameField()->text(), QString("Public thing"));
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Three widths in two themes give six rows; the two Arabic ones below make eight.
        for (int width : {480, 1024, 1440})
            for (bool dark : {false, true})
                QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << "en" << dark;
        QTest::newRow("1024 ar") << 1024 << "ar" << false;
        QTest::newRow("480 ar") << 480 << "ar" << false;
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        CreatePortScreen *page = open(width);
        // Theme and language change with the page already open, so the picture also shows whether
        // the page follows them.
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        type(page->nameField(), "Harbor kiosk");
        type(page->descField(), "A self-service kiosk for the fuel dock.");
        QVERIFY(page->pricePills()[1]->activate());
        QVERIFY(page->dayPills()[1]->activate());
        type(page->roleField(), "Designer");
        page->_addRole();
        // Only the narrow layout has steps; two moves bring it to the last one, so that is the
        // step its pictures show.
        if (!page->isWide()) {
            page->_next();
            page->_next();
        }
        QApplication::processEvents();
        // The last arg() fills %2 and %3 in one go. Width 1024 in Arabic and light gives
        // create_port_1024_ar_light.
        app().snapshot(QStringLiteral("create_port_%1_%2_%3").arg(width).arg(language, dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestCreatePort)
#include "test_create_port.moc"
