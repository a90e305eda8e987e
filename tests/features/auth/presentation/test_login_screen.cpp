#include "features/auth/presentation/login_screen.h"

#include "auth_screen_fixture.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/segmented_control.h"
#include "features/auth/presentation/auth_frame.h"
#include "standin/demo_accounts.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace velmora;
using Step = LoginScreen::Step;
using test::typeInto;

// Lets Step be a column type for QTest::addColumn() and QFETCH. The macro specialises a Qt
// template, so it must stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(LoginScreen::Step)

namespace {

const QString password = QString::fromLatin1(standin::demoPassword);
const QString totpCode = QString::fromLatin1(standin::demoTotpCode);
const QString telegramCode = QString::fromLatin1(standin::demoTelegramCode);

// A step of a test that stops the test when it failed.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// Presses Return without touching the text; wrongAnswers() uses that to send the same answer once
// more.
void enter(AppTextField *field)
{
    QTest::keyClick(field->input(), Qt::Key_Return);
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthScreenFixture> m_app;
    // Placed on the fixture's surface by open(). One test deletes the page itself and then has to
    // clear this.
    LoginScreen *m_screen = nullptr;

    test::AuthScreenFixture &app() { return *m_app; }
    LoginScreen &screen() { return *m_screen; }

    // Types the login, sends it and waits for the password step.
    void toPassword(const QString &login)
    {
        typeInto(screen().loginInput()->input(), login);
        enter(screen().loginInput());
        // On a timeout the macro returns from this helper and not from the test, so callers wrap
        // the call in STEP to stop there.
        QTRY_COMPARE_WITH_TIMEOUT(screen().step(), Step::password, 5000);
    }
    // Goes through the password step with the right password. It needs an account with a second
    // factor: "dilnoza" would be signed in by the password and the wait would time out.
    void toVerify(const QString &login)
    {
        STEP(toPassword(login));
        typeInto(screen().passwordInput()->input(), password);
        enter(screen().passwordInput());
        QTRY_COMPARE_WITH_TIMEOUT(screen().step(), Step::verify, 5000);
    }
    // Index 0 is Telegram and 1 the authenticator. There is a switch just for an account with both
    // methods, such as "jpark" at the verify step; for the others methodSwitch() is null.
    Pressable *segment(int index) { return screen().methodSwitch()->segments().at(index); }

private slots:
    void init()
    {
        m_app = std::make_unique<test::AuthScreenFixture>();
        m_screen = app().open<LoginScreen>();
    }
    void cleanup()
    {
        m_screen = nullptr;
        m_app.reset();
    }

    void firstStepAsItOpens()
    {
        QCOMPARE(screen().step(), Step::login);
        QCOMPARE(screen().frame()->title(), QString("Welcome back"));
        QCOMPARE(screen().frame()->subtitle(), QString("Sign in with your username or phone number"));
        QVERIFY(screen().loginInput()->inputHasFocus());
        QCOMPARE(screen().submitButton()->label(), QString("Next"));
        QVERIFY(screen().signupLink()->isVisible());
        QCOMPARE(screen().signupLink()->label(), QString("New to Velmora? Create account"));
        QVERIFY(!screen().passwordInput()->isVisible());
        QVERIFY(!screen().forgotLink()->isVisible());
        QVERIFY(!screen().anotherLoginLink()->isVisible());
        QVERIFY(!screen().errorView()->isVisible());
    }

    void passwordOnlySignsIn()
    {
        STEP(toPassword("dilnoza"));
        QVERIFY(screen().passwordInput()->inputHasFocus());
        QCOMPARE(screen().submitButton()->label(), QString("Sign in"));
        QVERIFY(screen().forgotLink()->isVisible());
        QVERIFY(screen().anotherLoginLink()->isVisible());
        QVERIFY(!screen().signupLink()->isVisible());
        typeInto(screen().passwordInput()->input(), password);
        enter(screen().passwordInput());
        // signedIn() asks for the status and for a listener notice, so the session controller has
        // finished by the time the account is read.
        QTRY_VERIFY(app().signedIn());
        QCOMPARE(app().services->auth().account()->username(), QString("dilnoza"));
        // No second factor, so the verify step must not have been called.
        QCOMPARE(app().sent("/auth/login/verify/"), size_t(0));
        QVERIFY(!screen().isBusy());
    }

    // One account for each case: authenticator alone, Telegram alone, and both. The switch appears
    // in the last case, where the authenticator comes first.
    void secondFactor_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("hasSwitch");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("code");
        QTest::newRow("authenticator only") << "tmercer" << false << "totp"
                                            << "Enter the code from your authenticator app" << totpCode;
        QTest::newRow("telegram only") << "aiko.s" << false << "telegram" << "Enter the code we sent to your Telegram"
                                       << telegramCode;
        QTest::newRow("both: the authenticator first") << "jpark" << true << "totp"
                                                      << "Enter the code from your authenticator app" << totpCode;
    }
    void secondFactor()
    {
        QFETCH(QString, login);
        QFETCH(bool, hasSwitch);
        QFETCH(QString, method);
        STEP(toVerify(login));
        QCOMPARE(screen().frame()->title(), QString("Confirm it's you"));
        QTEST(screen().frame()->subtitle(), "hint");
        QCOMPARE(screen().method(), method);
        QVERIFY(screen().codeInput()->inputHasFocus());
        // With a single method the switch is not hidden but absent, so the pointer itself is
        // compared.
        QCOMPARE(screen().methodSwitch() != nullptr, hasSwitch);
        if (hasSwitch) {
            QVERIFY(screen().methodSwitch()->isVisible());
            QCOMPARE(screen().methodSwitch()->selectedIndex(), std::optional<int>(1));
        }
        // An authenticator makes its own codes, so there is something to send again for Telegram
        // alone.
        QCOMPARE(screen().resendLink()->isVisible(), method == "telegram");
        QVERIFY(!screen().forgotLink()->isVisible());
        QVERIFY(screen().anotherLoginLink()->isVisible());
        QCOMPARE(app().sent("/auth/login/resend/"), size_t(0)); // the first code went with the password

        QFETCH(QString, code);
        typeInto(screen().codeInput()->input(), code);
        enter(screen().codeInput());
        QTRY_VERIFY(app().signedIn());
        QCOMPARE(app().lastText("/auth/login/verify/", "method"), method);
        // The login typed is the username in these rows, so it can be compared with the account
        // directly.
        QCOMPARE(app().services->auth().account()->username(), login);
    }

    void switchingToTelegramSendsACode()
    {
        STEP(toVerify("jpark"));
        QVERIFY(!screen().resendLink()->isVisible());
        // Half a code for the authenticator; switching must drop it, because it is no use to the
        // other method.
        typeInto(screen().codeInput()->input(), "12");
        QTest::mouseClick(segment(0), Qt::LeftButton);
        // The method, the emptied field and the hint change with the click itself. Only the
        // sending of the code has to be waited for.
        QCOMPARE(screen().method(), QString("telegram"));
        QCOMPARE(screen().codeInput()->text(), QString());
        QCOMPARE(screen().methodSwitch()->selectedIndex(), std::optional<int>(0));
        QCOMPARE(screen().frame()->subtitle(), QString("Enter the code we sent to your Telegram"));
        QTRY_COMPARE(app().toast(), QString("Code sent"));
        // Choosing Telegram sends a code without a further press, so the count goes from 0 to 1;
        // the link below then makes it 2.
        QCOMPARE(app().sent("/auth/login/resend/"), size_t(1));
        QVERIFY(screen().resendLink()->isVisible());
        QCOMPARE(screen().resendLink()->label(), QString("Send the code again"));
        QTRY_VERIFY(!screen().isBusy());

        QTest::mouseClick(screen().resendLink(), Qt::LeftButton);
        QTRY_COMPARE(app().sent("/auth/login/resend/"), size_t(2));
        QTRY_VERIFY(!screen().isBusy());

        // Tapping the chosen method again is no change; the authenticator sends nothing.
        QTest::mouseClick(segment(0), Qt::LeftButton);
        QTest::mouseClick(segment(1), Qt::LeftButton);
        QCOMPARE(screen().method(), QString("totp"));
        QVERIFY(!screen().resendLink()->isVisible());
        // Still 2: neither the click on the method already chosen nor the change to the
        // authenticator sent anything.
        QCOMPARE(app().sent("/auth/login/resend/"), size_t(2));

        QTest::mouseClick(segment(0), Qt::LeftButton);
        // Going back to Telegram asks for a code again, and Return would be ignored until that
        // request is done.
        QTRY_VERIFY(!screen().isBusy());
        typeInto(screen().codeInput()->input(), telegramCode);
        enter(screen().codeInput());
        QTRY_VERIFY(app().signedIn());
        QCOMPARE(app().lastText("/auth/login/verify/", "method"), QString("telegram"));
    }

    void wrongAnswers_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("wrongText");
        QTest::newRow("password") << "dilnoza" << Step::password << "Wrong password. Please try again.";
        QTest::newRow("code") << "tmercer" << Step::verify << "Wrong code. Check it and try again.";
    }
    // A wrong answer keeps the step; after too many the service drops the sign-in ("invalid_auth")
    // and the page starts again with the login kept.
    void wrongAnswers()
    {
        QFETCH(QString, login);
        QFETCH(Step, step);
        QFETCH(QString, wrongText);
        const bool verify = step == Step::verify;
        STEP(verify ? toVerify(login) : toPassword(login));
        // Both steps follow the same rules, so the rest of the test works on whichever field
        // belongs to the step.
        AppTextField *input = verify ? screen().codeInput() : screen().passwordInput();
        // Attempts 1 to 4 are refused and leave the step, the error and the typed text in place.
        // The fifth, sent after the loop, is the one that ends the flow.
        for (int attempt = 1; attempt < 5; ++attempt) {
            typeInto(input->input(), "000000");
            enter(input);
            QTRY_VERIFY(!screen().isBusy());
            QCOMPARE(screen().step(), step);
            QCOMPARE(screen().error(), std::optional<QString>(wrongText));
            QVERIFY(screen().errorView()->isVisible());
            QCOMPARE(input->text(), QString("000000"));
        }
        // The wrong text is still in the field after the fourth refusal, so Return alone makes the
        // fifth attempt.
        enter(input);
        QTRY_COMPARE(screen().step(), Step::login);
        QCOMPARE(screen().error(), std::optional<QString>("Too many attempts. Please start again."));
        QCOMPARE(screen().loginInput()->text(), login);
        // The login survives the restart, but the password, the code and the methods belonged to
        // the dropped flow and must be gone.
        QCOMPARE(screen().passwordInput()->text(), QString());
        QCOMPARE(screen().codeInput()->text(), QString());
        QVERIFY(screen().methods().isEmpty());
        QVERIFY(screen().loginInput()->inputHasFocus());
        QCOMPARE(app().status(), AuthStatus::signedOut);

        // A new attempt clears the error and takes a new flow.
        enter(screen().loginInput());
        // Pressing Return on the kept login is enough to get here, which shows that the page is
        // usable again without retyping.
        QTRY_COMPARE(screen().step(), Step::password);
        QCOMPARE(screen().error(), std::nullopt);
        QVERIFY(!screen().errorView()->isVisible());
    }

    void serviceFailureKeepsTheStep_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown account") << 0 << "" << "No account with this username or phone number.";
        QTest::newRow("server down") << 503 << "" << "The server is having trouble. Please try again soon.";
        QTest::newRow("service's own words") << 429 << "{\"detail\": \"Slow down.\"}" << "Slow down.";
    }
    void serviceFailureKeepsTheStep()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        // The fault must be in place before the login is sent. It answers one request, with the
        // row's status and body.
        if (status)
            app().failWith("/auth/login/", status, body.toStdString());
        typeInto(screen().loginInput()->input(), status ? "dilnoza" : "nobody_here");
        enter(screen().loginInput());
        // Waits for the error and not for the step, because the step does not change when the
        // login is refused.
        QTRY_VERIFY(screen().error().has_value());
        QTEST(*screen().error(), "shown");
        QCOMPARE(screen().step(), Step::login);
        QVERIFY(!screen().isBusy());
        QVERIFY(screen().loginInput()->inputHasFocus());
    }

    void spacesAroundLoginAndCodeOnly()
    {
        typeInto(screen().loginInput()->input(), "   ");
        enter(screen().loginInput());
        QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
        // Gives a request that was wrongly started the chance to go out before the count is read.
        QApplication::processEvents();
        QCOMPARE(app().sent("/auth/login/"), size_t(0));
        QCOMPARE(screen().step(), Step::login);
        QVERIFY(!screen().isBusy());

        // The login is sent without its spaces.
        STEP(toPassword("  tmercer  "));
        QCOMPARE(app().lastText("/auth/login/", "login"), QString("tmercer"));
        // Spaces may be part of a password, so they are sent as typed. The service then refuses it
        // and the page stays on this step.
        typeInto(screen().passwordInput()->input(), " " + password + " ");
        enter(screen().passwordInput());
        QTRY_VERIFY(screen().error().has_value());
        QCOMPARE(app().lastText("/auth/login/password/", "password"), " " + password + " ");
        QCOMPARE(screen().step(), Step::password);

        typeInto(screen().passwordInput()->input(), password);
        enter(screen().passwordInput());
        QTRY_COMPARE(screen().step(), Step::verify);
        // Spaces around a code, as pasting can leave them, are removed before it is sent.
        typeInto(screen().codeInput()->input(), "  " + totpCode + " ");
        enter(screen().codeInput());
        QTRY_VERIFY(app().signedIn());
        QCOMPARE(app().lastText("/auth/login/verify/", "code"), totpCode);
    }

    void oneRequestAtATime_data()
    {
        QTest::addColumn<Step>("step");
        // Says how the step is submitted: by the button when true, by Return in the field when
        // false.
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("login, Enter twice") << Step::login << false << "/auth/login/";
        QTest::newRow("login, button twice") << Step::login << true << "/auth/login/";
        QTest::newRow("password, Enter twice") << Step::password << false << "/auth/login/password/";
        QTest::newRow("password, button twice") << Step::password << true << "/auth/login/password/";
        QTest::newRow("code, Enter twice") << Step::verify << false << "/auth/login/verify/";
    }
    void oneRequestAtATime()
    {
        QFETCH(Step, step);
        QFETCH(bool, button);
        QFETCH(QString, path);
        AppTextField *input = screen().loginInput();
        if (step == Step::login) {
            typeInto(input->input(), "tmercer");
        } else if (step == Step::password) {
            STEP(toPassword("tmercer"));
            input = screen().passwordInput();
            typeInto(input->input(), password);
        } else {
            STEP(toVerify("tmercer"));
            input = screen().codeInput();
            // A wrong code will do: the test counts requests, and a refusal keeps the page on the
            // verify step.
            typeInto(input->input(), "000000");
        }
        // Set once the step is reached, just before the presses. The held answer keeps the first
        // request running while the second press arrives.
        app().slowDown(path.toStdString());
        for (int press = 0; press < 2; ++press) {
            if (button)
                QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
            else
                enter(input);
        }
        // Not waited for: the page has to be busy as soon as the first press is handled.
        QVERIFY(screen().isBusy());
        QVERIFY(screen().submitButton()->isLoading());
        // Nor does anything else start meanwhile.
        QTest::mouseClick(screen().anotherLoginLink(), Qt::LeftButton);
        // Going back to the login would abandon the flow whose answer is still on its way, so the
        // step must not move.
        QCOMPARE(screen().step(), step);
        QTRY_VERIFY_WITH_TIMEOUT(!screen().isBusy(), 5000);
        // Counted after the page is idle again, so a second request queued behind the first would
        // show up here.
        QCOMPARE(app().sent(path.toStdString()), size_t(1));
        QVERIFY(!screen().submitButton()->isLoading());
    }

    void anotherAccountKeepsTheLogin()
    {
        // An account with both methods, so there is a switch that has to disappear along with the
        // code field.
        STEP(toVerify("jpark"));
        typeInto(screen().codeInput()->input(), "12");
        QTest::mouseClick(screen().anotherLoginLink(), Qt::LeftButton);
        QCOMPARE(screen().step(), Step::login);
        QCOMPARE(screen().loginInput()->text(), QString("jpark"));
        QCOMPARE(screen().passwordInput()->text(), QString());
        QCOMPARE(screen().codeInput()->text(), QString());
        QVERIFY(screen().loginInput()->inputHasFocus());
        // The page may either remove the switch or hide it; both are accepted.
        QVERIFY(!screen().methodSwitch() || !screen().methodSwitch()->isVisible());
        QCOMPARE(screen().error(), std::nullopt);
    }

    void linksOpenTheOtherPages()
    {
        QTest::mouseClick(screen().signupLink(), Qt::LeftButton);
        // The recording navigator opens nothing, so the sign-in page is still in front after the
        // first link and the test can go on to the password step, where the other link shows.
        STEP(toPassword("dilnoza"));
        QTest::mouseClick(screen().forgotLink(), Qt::LeftButton);
        QCOMPARE(app().navigator.pushed, (QStringList{"/signup", "/forgot"}));
    }

    void tabOrderOfTheCodeStep()
    {
        STEP(toVerify("jpark"));
        QVERIFY(screen().codeInput()->inputHasFocus());
        // The page opens this step with the focus in the code field, but the switch comes before
        // it in the order. The resend link is missing here because the authenticator is chosen and
        // the link is hidden.
        const QList<QWidget *> order{segment(0), segment(1), screen().codeInput()->input(), screen().submitButton(),
                                     screen().anotherLoginLink()};
        // Puts the focus on the first entry by hand; each Tab in the loop must then reach the
        // next, from order[1] to order[4].
        segment(0)->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void hiddenTextStaysOffTheClipboard_data()
    {
        // Copy and cut each have a second, older key combination, which has to be covered as well.
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("copy") << QKeySequence(Qt::CTRL | Qt::Key_C);
        QTest::newRow("cut") << QKeySequence(Qt::CTRL | Qt::Key_X);
        QTest::newRow("copy, Ctrl+Insert") << QKeySequence(Qt::CTRL | Qt::Key_Insert);
        QTest::newRow("cut, Shift+Delete") << QKeySequence(Qt::SHIFT | Qt::Key_Delete);
    }
    void hiddenTextStaysOffTheClipboard()
    {
        QFETCH(QKeySequence, keys);
        STEP(toPassword("dilnoza"));
        QLineEdit *edit = screen().passwordInput()->lineEdit();
        typeInto(edit, "s3cret");
        // A known text to compare with: if a copy went through, "s3cret" would replace "before".
        QGuiApplication::clipboard()->setText("before");
        // Without a selection there would be nothing to copy or cut, and the test would pass
        // whatever the field allowed.
        edit->selectAll();
        QTest::keySequence(edit, keys);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        // A cut that kept the clipboard clear but removed the text would be caught here.
        QCOMPARE(screen().passwordInput()->text(), QString("s3cret"));

        // The line edit's own menu offers neither.
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        // The caller owns the menu, hence the unique_ptr above. The entries are found by their
        // English texts, with the ampersand that marks the shortcut letter inside "Cu&t", and the
        // selection is still there, so they are not disabled for want of one.
        for (QAction *action : menu->actions())
            if (action->text().contains("Copy") || action->text().contains("Cu&t"))
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    }

    void answerAfterThePageClosed_data()
    {
        // The step whose request is still running when the page is deleted.
        QTest::addColumn<Step>("step");
        QTest::newRow("flow token") << Step::login;
        QTest::newRow("password: signed in all the same") << Step::password;
    }
    void answerAfterThePageClosed()
    {
        QFETCH(Step, step);
        std::string path = "/auth/login/";
        if (step == Step::password) {
            STEP(toPassword("dilnoza"));
            typeInto(screen().passwordInput()->input(), password);
            path = "/auth/login/password/";
        } else {
            typeInto(screen().loginInput()->input(), "dilnoza");
        }
        // The answer is held back by 300 ms, which leaves time to delete the page before it
        // arrives.
        app().slowDown(path);
        QPointer<LoginScreen> page(m_screen);
        enter(step == Step::login ? screen().loginInput() : screen().passwordInput());
        // Makes sure the request has started; otherwise deleting the page would test nothing.
        QVERIFY(screen().isBusy());
        // Destroys the page while its request waits. What runs when the answer comes must not
        // touch the page any more.
        delete m_screen;
        m_screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(app().server->lastRequest("POST", path).value_or(standin::Json())["status"] == 200, 5000);
        // The sign-in belongs to the session controller and not to the page, so a right password
        // signs in even with the page gone.
        if (step == Step::password)
            QTRY_VERIFY(app().signedIn());
        // Lets code still queued for the answer run while the fixture exists, so a late use of the
        // deleted page would surface in this test.
        QApplication::processEvents();
        QVERIFY(!page);
    }
};

// Generates main() with the application object the widgets need; the moc output follows because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
