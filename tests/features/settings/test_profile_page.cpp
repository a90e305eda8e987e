/*
 * Tests the profile settings page, its timezone and user-name dialogs, and the helper functions
 * behind them. Page tests sign in through start(), may replace the account with accountIs(), and
 * then build the page with open(), so the order decides what the page reads. Server replies are
 * prepared beforehand with answer(), and the requests the server recorded are then checked for
 * what was really sent. Dialogs open asynchronously on a stack of overlays, so tests wait for them
 * with QTRY macros and reach them through inTop(). The helper tests call plain functions and need
 * no page.
 */
#include "app/app_services.h"
#include "app/router.h"
#include "app/velmora_app.h"
#include "core/format/code_point_limit.h"
#include "core/format/date_formatting.h"
#include "core/network/json_read.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"
#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/date/date_picker_sheet.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/display_text.h"
#include "features/settings/presentation/profile_screen.h"
#include "features/settings/presentation/timezone_sheet.h"
#include "features/settings/presentation/username_modal.h"
#include "support/app_fixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace velmora;
using test::await;

namespace {

// Strips the Unicode isolate marks (left-to-right, first-strong and pop) that can surround a name
// inside translated text, so that a label can be compared with an ordinary literal such as
// "@dilnoza".
QString plain(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

// A non-verified copy of the demo user with the given extra keys.
QString accountWith(const QString &extra, bool verified = false)
{
    // The extra text is one or more key-value pairs without a leading comma; the comma is added
    // here, and left out for empty text so the JSON stays valid. Both arguments go to a single
    // arg() call, which fills the two places in one pass, so a percent sign inside the extra text
    // isn't taken as a placeholder.
    return QStringLiteral("{\"id\":1,\"username\":\"dilnoza\",\"full_name\":\"Dilnoza Karimova\",\"first_name\":\"Dilnoza\","
                          "\"last_name\":\"Karimova\",\"photo\":null,\"language\":\"en\",\"is_verified\":%1%2}")
        .arg(verified ? QStringLiteral("true") : QStringLiteral("false"), extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// File content that photo() writes to disk for the file picker to hand over.
const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
                                                "53de0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082");

// Filled by the message handler in usernameDialog(). It lives at namespace scope because a Qt
// message handler is a plain function pointer, and a lambda that captures anything can't become
// one.
QStringList logged;
// The handler that was in place before, kept so that usernameDialog() can put it back.
QtMessageHandler previousHandler = nullptr;

} // namespace

// Qt Test runs init() before and cleanup() after each data row, so a row gets a new app, server
// and sign-in, and nothing carries over from the row before. A slot ending in _data supplies the
// rows for the slot with the rest of its name.
class TestProfilePage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    AppServices &services() { return *m_app->services; }
    AppRouter &router() { return m_app->root->router(); }

    // Prepares a reply for a method and path. With the default of one time, the next matching
    // request gets it and later ones reach the server's normal handling; usernameDialog() relies
    // on this to be refused first and accepted on the second try.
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
    // Queues one account reply and uses it up at once with a reload. The tests call this between
    // start() and open(), so the page is built from the replaced account.
    void accountIs(const QString &json)
    {
        answer("GET", "/auth/me/", 200, json);
        await(services().auth().reload());
    }
    // Returns after the sign-in has landed on the task list, so that a route pushed by open()
    // isn't overtaken by the redirect that follows the login.
    void start(int width = 1100, int height = 760, const QString &login = QStringLiteral("dilnoza"))
    {
        m_app->resize(width, height);
        m_app->show();
        m_app->signIn(login);
        QTRY_COMPARE(router().location(), QStringLiteral("/tasks"));
    }
    ProfileSettingsScreen *open()
    {
        router().push(QStringLiteral("/settings/profile"));
        ProfileSettingsScreen *page = nullptr;
        // On failure QTRY_VERIFY executes a bare return, which doesn't compile in a function
        // returning a pointer. The void lambda gives it somewhere to return to.
        [&] {
            // The assignment is part of the polled condition, so the page is looked up afresh on
            // each try. Waiting for the save button as well means the form is built before a test
            // touches it.
            QTRY_VERIFY((page = shown()) && page->saveButton());
        }();
        return page;
    }
    // The widget tree may hold pages that aren't on screen, so the first visible one is taken;
    // null when there is none.
    ProfileSettingsScreen *shown() const
    {
        for (ProfileSettingsScreen *page : m_app->root->findChildren<ProfileSettingsScreen *>())
            if (page->isVisible())
                return page;
        return nullptr;
    }
    // Looks inside the frontmost overlay alone. While a confirmation covers the user-name dialog,
    // inTop<UsernameModal>() is therefore null even though the dialog is still open.
    template <typename T> static T *inTop()
    {
        ModalOverlay *top = ModalOverlay::top();
        return top ? top->findChild<T *>() : nullptr;
    }
    // Answers the confirmation in front.
    static void confirm(bool yes = true)
    {
        QTRY_VERIFY(inTop<ConfirmDialog>());
        ConfirmDialog *dialog = inTop<ConfirmDialog>();
        QVERIFY((yes ? dialog->confirmButton() : dialog->cancelButton())->activate());
        // The answer has been taken once no overlay is left, another kind of overlay is in front,
        // or the front one is already closing. Waiting here keeps a later confirm() from finding
        // the same dialog again.
        QTRY_VERIFY(!ModalOverlay::top() || !ModalOverlay::top()->findChild<ConfirmDialog *>() || ModalOverlay::top()->isClosing());
    }
    std::optional<Json> lastPatch() { return m_app->server->lastRequest("PATCH", "/auth/me/"); }
    // The server records a request body as text, so it is parsed again before single keys can be
    // compared.
    static Json bodyOf(const Json &request) { return Json::parse(request["body"].get<std::string>()); }
    size_t patches() { return m_app->server->requestCount("PATCH", "/auth/me/"); }

private slots:
    void init()
    {
        // Switched off before the app is built, so that its widgets start without animations.
        AppMotion::setEnabled(false);
        m_app = std::make_unique<test::HostedApp>(1100, 760, true);
    }
    void cleanup()
    {
        // Closes overlays from the front backwards. No events are processed inside the loop, so it
        // relies on dismiss() taking the overlay off the stack directly.
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        // Lets work queued by the dismissals run while the widgets and services it may refer to
        // still exist.
        QApplication::processEvents();
        // takeCentralWidget() hands ownership to the caller, hence the delete. The interface goes
        // first, while the services it uses are still alive; the fixture follows.
        delete m_app->window->takeCentralWidget();
        m_app.reset();
    }

    // The full list has 97 ids. A current id that isn't in it is put in front, which makes 98, and
    // the comparison is case-sensitive: "utc" counts as outside the list and appears together with
    // "UTC", while "Asia/Tokyo" is in the list and adds nothing. The search ignores case and outer
    // spaces and lets a space match an underscore.
    void timezoneMatches_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << "" << "" << QStringList{"UTC", "Africa/Abidjan"} << 97;
        QTest::newRow("space matches underscore") << "" << "  new YORK " << QStringList{"America/New_York"} << 1;
        QTest::newRow("region and slash") << "" << "europe/" << QStringList{"Europe/Amsterdam", "Europe/Athens"} << 31;
        QTest::newRow("current outside the list first") << "Mars/Base" << "" << QStringList{"Mars/Base", "UTC"} << 98;
        QTest::newRow("current differing in case") << "utc" << "" << QStringList{"utc", "UTC"} << 98;
        QTest::newRow("current in the list") << "Asia/Tokyo" << "" << QStringList{"UTC"} << 97;
        QTest::newRow("nothing") << "" << "zzz" << QStringList{} << 0;
    }
    void timezoneMatches()
    {
        QFETCH(QString, current);
        QFETCH(QString, search);
        QFETCH(QStringList, first);
        QFETCH(int, count);
        // The counts in the rows rest on this size, so a changed list shows up here first.
        QCOMPARE(timezoneIds().size(), 97);
        // Qualified because the slot of the same name hides the free function.
        const QStringList shown = velmora::timezoneMatches(current, search);
        QCOMPARE(shown.size(), count);
        // Only the beginning is compared, as many entries as the row names; the count above covers
        // the rest.
        QCOMPARE(shown.mid(0, first.size()), first);
    }

    // The expected heights agree with 60% of the window height kept between 240 and 520: 300 gives
    // 180, raised to 240; 700 gives 420; 1000 gives 600, cut to 520.
    void timezoneSheetHeight_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("body");
        QTest::newRow("short") << 300 << 240;
        QTest::newRow("middle") << 700 << 420;
        QTest::newRow("tall") << 1000 << 520;
    }
    void timezoneSheetHeight()
    {
        QFETCH(int, window);
        QFETCH(int, body);
        start(1100, window);
        ProfileSettingsScreen *page = open();
        page->_pickTimezone();
        QTRY_VERIFY(inTop<TimezoneSheet>());
        QCOMPARE(inTop<TimezoneSheet>()->height(), body);
    }

    // The sheet selects the current id exactly, searches as typed, and answers the tapped id.
    void timezoneSheet()
    {
        start();
        ProfileSettingsScreen *page = open();
        QPointer<QWidget> opener(page);
        // The outer optional tells whether the sheet has answered at all, the inner one holds the
        // id it answered with.
        std::optional<std::optional<QString>> answered;
        // The coroutine takes parameters instead of captures because parameters are copied into
        // its frame, whereas captures would vanish with the temporary lambda at the end of the
        // statement. The result pointer stays valid because the test waits for the answer before
        // it returns.
        [](QPointer<QWidget> opener, QString current, std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
            *out = co_await showTimezoneSheet(opener, current);
        }(opener, QStringLiteral("utc"), &answered);
        QTRY_VERIFY(inTop<TimezoneSheet>());
        TimezoneSheet *sheet = inTop<TimezoneSheet>();
        // "utc" isn't in the list, so it is placed first and chosen; the "UTC" tile after it must
        // stay unchosen.
        QCOMPARE(sheet->tiles().at(0)->title(), QStringLiteral("utc"));
        QVERIFY(sheet->tiles().at(0)->isChosen());
        QVERIFY(!sheet->tiles().at(1)->isChosen());
        sheet->searchField()->setText(QStringLiteral("zzz"));
        // The sheet filters on this signal, which the test emits itself. It uses the text the
        // signal carries: the search for "sao" below works although the field still says "zzz".
        emit sheet->searchField()->changed(QStringLiteral("zzz"));
        QVERIFY(sheet->emptyText());
        QCOMPARE(sheet->emptyText()->text(), QStringLiteral("Nothing found"));
        emit sheet->searchField()->changed(QStringLiteral("sao"));
        QVERIFY(!sheet->emptyText());
        QCOMPARE(sheet->tiles().size(), 1);
        // The title shows a space where the id has an underscore; the answer checked below must be
        // the id itself.
        QCOMPARE(sheet->tiles().at(0)->title(), QStringLiteral("America/Sao Paulo"));
        QVERIFY(sheet->tiles().at(0)->activate());
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, std::optional<QString>(QStringLiteral("America/Sao_Paulo")));
    }

    // Cleaning trims, drops a single leading at sign and lowers the case: " @Foo " becomes "@Foo",
    // then "Foo", then "foo". Input with nothing left gives an empty name, which the dialog
    // refuses to send.
    void cleanUsername_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces, at and capitals") << " @Foo " << "foo";
        QTest::newRow("only the first at") << "@@bar" << "@bar";
        QTest::newRow("at alone") << "@" << "";
        QTest::newRow("spaces") << "   " << "";
    }
    void cleanUsername()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(velmora::cleanUsername(typed), name);
    }

    void bioLimit_data()
    {
        // One code point but two UTF-16 units. After 599 letters it brings the text to 600 code
        // points while QString::size() says 601, so a limit counted with size() would wrongly drop
        // it or cut it in half.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("600 kept") << QString(599, u'a') << "b" << QString(599, u'a') + "b";
        QTest::newRow("601st dropped") << QString(600, u'a') << "b" << QString(600, u'a');
        QTest::newRow("emoji at the limit kept whole") << QString(599, u'a') << emoji << QString(599, u'a') + emoji;
        QTest::newRow("emoji beyond the limit dropped whole") << QString(600, u'a') << emoji << QString(600, u'a');
        // 598 letters leave room for two more, so "xyz" is cut to "xy" rather than refused as a
        // whole.
        QTest::newRow("paste cut to fit") << QString(598, u'a') << "xyz" << QString(598, u'a') + "xy";
        QTest::newRow("emojis count as one each") << QString(599, u'a') << emoji + emoji << QString(599, u'a') + emoji;
    }
    void bioLimit()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        const CodePointLimit limit(velmora::bioLimit);
        const QString text = before + typed;
        // The formatter gets the value before the edit and the value after it, both with the
        // cursor at the end, as when typing or pasting there.
        const TextEditValue result =
            limit.formatEdit({before, TextSelection::collapsed(int(before.size()))}, {text, TextSelection::collapsed(int(text.size()))});
        QCOMPARE(result.text, after);
        QVERIFY(codePointCount(result.text) <= velmora::bioLimit);
        // The cursor must end up behind the kept text, counted in UTF-16 units: 601 for 599
        // letters and one emoji. An offset left over from the uncut text would point past the end.
        QCOMPARE(result.selection, TextSelection::collapsed(int(after.size())));
    }

    // What the page reads from the account: verified state, user-name hint, hiring and birthday.
    void readsAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("hiring");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("timezone");
        // A missing hiring key counts as hiring, so this row expects true.
        QTest::newRow("plain") << accountWith("") << false << "You can change it once a month." << true << true << "" << "";
        QTest::newRow("verified") << accountWith("\"is_hiring\":false", true) << true
                                  << "Verified accounts can't change their username." << false << false << "" << "";
        // The key holds the moment from which a change is allowed again, not the time of the last
        // change.
        QTest::newRow("changed lately") << accountWith("\"username_change_at\":\"2030-02-03T10:00:00Z\"") << false
                                        << "You can change it again on Feb 3, 2030." << false << true << "" << "";
        // At 23:00 UTC it is already May 8 from one hour east onwards. The expected May 7 is the
        // date as written in the account.
        QTest::newRow("timestamp birthday") << accountWith("\"birthday\":\"2001-05-07T23:00:00Z\",\"timezone\":\"America/New_York\"")
                                            << false << "You can change it once a month." << true << true << "May 7, 2001"
                                            << "America/New York";
        // Too short to be a full date, so it is shown as no birthday.
        QTest::newRow("short birthday") << accountWith("\"birthday\":\"2001-5\"") << false << "You can change it once a month."
                                        << true << true << "" << "";
        // Values of the wrong type are treated like missing keys: no birthday, no timezone, and
        // the text "no" leaves hiring at its default of true.
        QTest::newRow("keys of another type") << accountWith("\"birthday\":7,\"bio\":[1],\"timezone\":{},\"is_hiring\":\"no\"")
                                              << false << "You can change it once a month." << true << true << "" << "";
    }
    void readsAccount()
    {
        QFETCH(QString, account);
        QFETCH(bool, verified);
        QFETCH(QString, hint);
        QFETCH(bool, canChange);
        QFETCH(bool, hiring);
        QFETCH(QString, birthday);
        QFETCH(QString, timezone);
        start();
        accountIs(account);
        ProfileSettingsScreen *page = open();
        QCOMPARE(page->_verified(), verified);
        QCOMPARE(plain(page->usernameRow()->help().value_or(QString())), hint);
        QCOMPARE(page->changeButton()->isEnabled(), canChange);
        // Verification locks both name fields, and the explanation appears under the last name
        // alone when they are locked.
        QCOMPARE(page->firstField()->lineEdit()->isReadOnly(), verified);
        QCOMPARE(page->lastField()->lineEdit()->isReadOnly(), verified);
        QCOMPARE(page->lastRow()->help().has_value(), verified);
        QCOMPARE(page->hiringSwitch()->value(), hiring);
        QCOMPARE(page->birthdayField()->value().value_or(QString()), birthday);
        QCOMPARE(page->timezoneField()->value().value_or(QString()), timezone);
        QCOMPARE(plain(page->usernameText()->text()), QStringLiteral("@dilnoza"));
        // The replaced account has a null photo, so there is nothing to remove.
        QVERIFY(!page->removeButton()->isVisible());
    }

    // The fields of a save: names only when not verified, birthday as a date or null, a timezone once set.
    void saveSends_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("clearBirthday");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not verified, nothing set")
            << accountWith("\"bio\":\" Hi \"") << false
            << R"({"first_name":"Dilnoza","last_name":"Karimova","bio":"Hi","birthday":null})";
        QTest::newRow("verified with birthday and zone")
            << accountWith("\"birthday\":\"2001-05-07\",\"timezone\":\"Asia/Tokyo\"", true) << false
            << R"({"bio":"","birthday":"2001-05-07","timezone":"Asia/Tokyo"})";
        QTest::newRow("birthday cleared") << accountWith("\"birthday\":\"2001-05-07\"", true) << true
                                          << R"({"bio":"","birthday":null})";
    }
    void saveSends()
    {
        QFETCH(QString, account);
        QFETCH(bool, clearBirthday);
        QFETCH(QString, expected);
        start();
        accountIs(account);
        ProfileSettingsScreen *page = open();
        // Typed in every row, with spaces: the non-verified row expects the trimmed name, the
        // verified rows expect no name at all.
        page->firstField()->setText(QStringLiteral("  Dilnoza "));
        if (clearBirthday) {
            page->_pickBirthday();
            QTRY_VERIFY(inTop<DateSheet>());
            inTop<DateSheet>()->clear();
            // The sheet's answer arrives later, so saving must wait until the page has dropped the
            // date.
            QTRY_VERIFY(!page->birthday());
        }
        QVERIFY(page->saveButton()->activate());
        // The page turns busy within the click itself; if it didn't, the wait below could pass
        // before the save had begun.
        QVERIFY(page->isBusy());
        QTRY_VERIFY(!page->isBusy());
        // The whole body is compared, so an unexpected key fails just like a missing one.
        QCOMPARE(bodyOf(*lastPatch()), Json::parse(expected.toStdString()));
        // The inputs keep what was typed after the reload.
        QCOMPARE(page->firstField()->text(), QStringLiteral("  Dilnoza "));
    }

    // Bad input and an unknown zone come back as field errors; nothing of the body is applied.
    void standinChecksProfile()
    {
        start();
        ProfileSettingsScreen *page = open();
        page->bioField()->setText(QStringLiteral("New bio"));
        answer("PATCH", "/auth/me/", 400, R"({"bio":["Ensure this field has no more than 600 characters."]})");
        QVERIFY(page->saveButton()->activate());
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->bioField()->text(), QStringLiteral("New bio"));
        // These calls go straight to the API without the page, to check that the test server
        // itself rejects an unknown zone and a day that doesn't exist, February 30.
        for (const char *body : {R"({"timezone":"Nowhere"})", R"({"birthday":"2001-02-30"})"}) {
            const Json patch = Json::parse(body);
            bool failed = false;
            try {
                await(SettingsApi(services().api()).updateProfile(patch));
            } catch (const ApiException &error) {
                // An error without field messages doesn't count, since the page needs them to mark
                // a row.
                failed = !error.fieldErrors().empty();
            }
            QVERIFY2(failed, body);
        }
        await(SettingsApi(services().api()).updateProfile(Json{{"timezone", "Europe/Kyiv"}, {"is_hiring", false}}));
        await(services().auth().reload());
        // The fallbacks here and on the next check, an empty text and true, differ from the
        // expected values, so a key that is missing can't pass.
        QCOMPARE(QString::fromStdString(services().auth().account()->json().value("timezone", "")), QStringLiteral("Europe/Kyiv"));
        QCOMPARE(services().auth().account()->json().value("is_hiring", true), false);
    }

    void usernameDialog()
    {
        logged.clear();
        // Messages are collected from before the sign-in, so both passwords typed later fall
        // within the captured stretch.
        previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            logged.append(message);
        });
        start(1100, 760, QStringLiteral("lena_w"));
        ProfileSettingsScreen *page = open();
        page->_changeUsername();
        QTRY_VERIFY(inTop<UsernameModal>());
        UsernameModal *dialog = inTop<UsernameModal>();
        QTRY_VERIFY(dialog->nameField()->inputHasFocus());

        // Nothing to send: no question.
        dialog->nameField()->setText(QStringLiteral(" @ "));
        // " @ " cleans to an empty name, so the submit ends before it turns busy or asks anything.
        dialog->_submit();
        QVERIFY(!dialog->isBusy());
        QVERIFY(!inTop<ConfirmDialog>());

        // A service that names both fields: both messages, the dialog stays.
        dialog->nameField()->setText(QStringLiteral(" @Foo "));
        dialog->passwordField()->setText(QStringLiteral("wrong-secret"));
        answer("POST", "/auth/me/username/", 400, R"({"username":["This username is taken."],"password":["Wrong password."]})");
        dialog->_submit();
        dialog->_submit(); // a double press asks once
        QVERIFY(dialog->isBusy());
        QTRY_VERIFY(inTop<ConfirmDialog>());
        // The user-name dialog and one confirmation on top of it; a second question would make
        // three.
        QCOMPARE(ModalOverlay::openCount(), 2);
        confirm();
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(m_app->server->requestCount("POST", "/auth/me/username/"), size_t(1));
        QCOMPARE(dialog->nameRow()->error(), std::optional<QString>(QStringLiteral("This username is taken.")));
        QCOMPARE(dialog->passwordRow()->error(), std::optional<QString>(QStringLiteral("Wrong password.")));
        QVERIFY(dialog->nameField()->hasError() && dialog->passwordField()->hasError());
        // The confirmation is gone and the same dialog is in front again, not a new one.
        QCOMPARE(inTop<UsernameModal>(), dialog);

        // The change: sent cleaned, the dialog closes and the page follows.
        dialog->passwordField()->setText(QString::fromUtf8(standin::demoPassword));
        // The name field still holds " @Foo ", so the "foo" found in the request below comes from
        // the cleaning.
        dialog->_submit();
        confirm();
        QTRY_VERIFY(!inTop<UsernameModal>());
        const Json sent = bodyOf(*m_app->server->lastRequest("POST", "/auth/me/username/"));
        QCOMPARE(sent["username"].get<std::string>(), std::string("foo"));
        QTRY_COMPARE(plain(page->usernameText()->text()), QStringLiteral("@foo"));
        // "@foo" has four characters, so no other invisible mark is left in the label.
        QCOMPARE(plain(page->usernameText()->text()).size(), 4);
        QTRY_VERIFY(!page->changeButton()->isEnabled());
        // Thirty days on, in the account's own language.
        const std::optional<QDateTime> next = JsonRead::date(services().auth().account()->json(), "username_change_at");
        // The server sets the date thirty days ahead; asking for more than 29 leaves a day for the
        // time the test takes.
        QVERIFY(next && *next > QDateTime::currentDateTimeUtc().addDays(29));
        // The expected text is built with the page's own translation and date format, so the check
        // holds in whatever language the account uses. Both sides carry the same isolate marks, so
        // plain() isn't needed.
        QCOMPARE(page->usernameRow()->help(),
                 std::optional<QString>(L10nContext::l10n(page).settingsUsernameNext(DateFormatting(page).formatDate(next))));

        // No password typed in the dialog reaches the log.
        qInstallMessageHandler(previousHandler);
        const QString log = logged.join(u'\n');
        QVERIFY(!log.contains(QStringLiteral("wrong-secret")));
        QVERIFY(!log.contains(QString::fromUtf8(standin::demoPassword)));
    }

    void hiringToggles()
    {
        start();
        ProfileSettingsScreen *page = open();
        QVERIFY(page->hiringSwitch()->value());
        standin::Fault slow;
        slow.method = "PATCH";
        slow.path = "/auth/me/";
        // Holds the first request open long enough for the next two toggles to arrive while it is
        // under way.
        slow.headDelay = std::chrono::milliseconds(150);
        m_app->server->addFault(slow);
        // The first value is sent at once. The other two arrive during that request, and only the
        // latest is sent afterwards, so the server sees false and false, and the true in between
        // never leaves the page.
        page->_saveHiring(false);
        page->_saveHiring(true);
        page->_saveHiring(false);
        QTRY_COMPARE(patches(), size_t(2));
        QTest::qWait(0);
        const std::vector<Json> all = m_app->server->requests();
        std::vector<bool> sent;
        for (const Json &request : all)
            if (request["method"] == "PATCH")
                sent.push_back(bodyOf(request)["is_hiring"].get<bool>());
        QCOMPARE(sent, (std::vector<bool>{false, false}));
        QVERIFY(!page->hiringSwitch()->value());

        // A failure shows what the service last accepted.
        answer("PATCH", "/auth/me/", 500, "{}");
        page->hiringTile()->activate();
        // The switch moves before the reply arrives; after the 500 it returns to false, the value
        // accepted last.
        QVERIFY(page->hiringSwitch()->value());
        QTRY_VERIFY(!page->hiringSwitch()->value());
        QTRY_COMPARE(patches(), size_t(3));
    }

    void photo()
    {
        start();
        ProfileSettingsScreen *page = open();
        // The signed-in demo user has a photo to begin with, which the removal further down
        // depends on.
        QVERIFY(page->removeButton()->isVisible());
        const QString path = m_app->dir.filePath(QStringLiteral("me.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes);
        file.close();

        // Cancelled: nothing sent.
        m_app->filePicker->choices.push_back({});
        await(page->_uploadPhoto());
        QCOMPARE(m_app->server->requestCount("POST", "/auth/me/photo/"), size_t(0));
        QCOMPARE(m_app->filePicker->asked.size(), size_t(1));
        // Exactly one file may be chosen, and the first filter lists the image types offered.
        const engine::FilePickerOptions asked = m_app->filePicker->asked.front();
        QVERIFY(!asked.multiple);
        QCOMPARE(asked.filters.front().mimeTypes, (QStringList{"image/jpeg", "image/png", "image/webp"}));

        const QString before = QString::fromStdString(services().auth().account()->json().value("photo", ""));
        m_app->filePicker->choices.push_back({path});
        await(page->_uploadPhoto());
        const Json request = *m_app->server->lastRequest("POST", "/auth/me/photo/");
        QCOMPARE(request["status"].get<int>(), 200);
        QCOMPARE(request["files"][0]["name"].get<std::string>(), std::string("photo"));
        const QString after = QString::fromStdString(services().auth().account()->json().value("photo", ""));
        QVERIFY(after.startsWith(QStringLiteral("/media/")));
        // The demo user already had a photo, so a path that merely exists proves nothing; it has
        // to change.
        QVERIFY(after != before);
        QVERIFY(!page->isBusy());

        // Removal only once confirmed.
        page->removeButton()->activate();
        confirm(false);
        QCOMPARE(m_app->server->requestCount("DELETE", "/auth/me/photo/"), size_t(0));
        page->removeButton()->activate();
        confirm(true);
        QTRY_COMPARE(m_app->server->requestCount("DELETE", "/auth/me/photo/"), size_t(1));
        // The button hides once the account no longer has a photo, which happens after the request
        // was counted.
        QTRY_VERIFY(!page->removeButton()->isVisible());
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Four views in four variants make sixteen rows. The narrow dark variant uses Arabic and
        // so covers the right-to-left layout too.
        for (const char *view : {"profile", "profile-verified", "username", "timezone"}) {
            QTest::addRow("%s-light-1100", view) << view << 1100 << false << "en";
            QTest::addRow("%s-dark-1100", view) << view << 1100 << true << "en";
            QTest::addRow("%s-light-480", view) << view << 480 << false << "en";
            QTest::addRow("%s-dark-480-ar", view) << view << 480 << true << "ar";
        }
    }
    void snapshots()
    {
        QFETCH(QString, view);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        // Theme and language are set before the sign-in, so the page is built with them from the
        // start.
        services().settings().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        services().settings().setLocale(language);
        start(width);
        // This one view keeps the account the server gives at sign-in; the others get the
        // non-verified one with filled fields.
        if (view != QLatin1String("profile-verified"))
            accountIs(accountWith(QStringLiteral("\"bio\":\"Designer.\",\"birthday\":\"1994-03-18\",\"timezone\":\"Asia/Tashkent\"")));
        ProfileSettingsScreen *page = open();
        if (view == QLatin1String("username")) {
            page->_changeUsername();
            QTRY_VERIFY(inTop<UsernameModal>());
            UsernameModal *dialog = inTop<UsernameModal>();
            dialog->nameField()->setText(QStringLiteral("tmercer"));
            dialog->passwordField()->setText(QStringLiteral("x"));
            // Refused on purpose, so that the picture shows the dialog with an error under both
            // fields.
            answer("POST", "/auth/me/username/", 400, R"({"username":["This username is taken."],"password":["Wrong password."]})");
            dialog->_submit();
            confirm();
            QTRY_VERIFY(dialog->passwordRow()->error());
        } else if (view == QLatin1String("timezone")) {
            page->_pickTimezone();
            QTRY_VERIFY(inTop<TimezoneSheet>());
        }
        QApplication::processEvents();
        QTest::qWait(50); // a turn for the queued relayout; nothing is asserted about pixels
        // The first arg() fills view and theme, the next two width and language, giving names such
        // as "profile-username-dark-480-ar".
        m_app->snapshot(QStringLiteral("profile-%1-%2-%3-%4").arg(view, dark ? "dark" : "light").arg(width).arg(language));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that the slots' meta-object code is missing and the test doesn't link.
QTEST_MAIN(TestProfilePage)
#include "test_profile_page.moc"
