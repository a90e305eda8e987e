#include "features/auth/presentation/forgot_screen.h"

#include "auth_screen_fixture.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "features/auth/presentation/auth_frame.h"
#include "standin/demo_accounts.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace velmora;
using test::typeInto;

namespace {

const QString resetCode = QString::fromLatin1(standin::demoTelegramCode);

// Kept apart from typing, so a test can press Return twice, or on a field that is already filled.
void enter(AppTextField *field)
{
    QTest::keyClick(field->input(), Qt::Key_Return);
}

} // namespace

// The fixture is rebuilt for each test function and data row, so request counts and pops start
// from zero and the account has its first password again.
class TestForgotScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthScreenFixture> m_app;
    // Placed on the fixture's surface by open(); valid from init() to cleanup().
    ForgotScreen *m_screen = nullptr;

    test::AuthScreenFixture &app() { return *m_app; }
    ForgotScreen &screen() { return *m_screen; }

    // Leaves the page with the code and password fields ready. Both conditions are needed: with
    // the token there but the request still finishing, the next press could be swallowed.
    void toSecondPhase(const QString &login)
    {
        typeInto(screen().loginInput()->input(), login);
        enter(screen().loginInput());
        QTRY_VERIFY_WITH_TIMEOUT(screen().hasResetToken() && !screen().isBusy(), 5000);
    }

private slots:
    void init()
    {
        m_app = std::make_unique<test::AuthScreenFixture>();
        // Set before the page opens, so the page finds a navigator it can pop from the start.
        app().navigator.poppable = true;
        m_screen = app().open<ForgotScreen>();
    }
    void cleanup()
    {
        m_screen = nullptr;
        m_app.reset();
    }

    void firstPhaseAsItOpens()
    {
        QCOMPARE(screen().frame()->title(), QString("Reset your password"));
        QCOMPARE(screen().frame()->subtitle(), QString("We'll send a code to the Telegram linked to your account"));
        QCOMPARE(screen().submitButton()->label(), QString("Send code"));
        QCOMPARE(screen().backLink()->label(), QString("Back"));
        QVERIFY(screen().loginInput()->inputHasFocus());
        QVERIFY(!screen().codeInput()->isVisible());
        QVERIFY(!screen().newPasswordInput()->isVisible());
    }

    // From the login to the new password by keyboard; the page closes with the toast and the
    // new password is the account's.
    void resetStartToEnd()
    {
        // The spaces are deliberate: the request carries the trimmed "aiko.s", while the field,
        // now hidden, keeps the text as typed.
        toSecondPhase("  aiko.s ");
        QCOMPARE(app().lastText("/auth/password/reset/", "login"), QString("aiko.s"));
        QVERIFY(!screen().loginInput()->isVisible());
        QCOMPARE(screen().loginInput()->text(), QString("  aiko.s "));
        QVERIFY(screen().codeInput()->inputHasFocus());
        QCOMPARE(screen().frame()->subtitle(), QString("Enter the code from Telegram. If you use an authenticator app, "
                                                       "enter a recovery code instead: the app will be turned off."));
        QCOMPARE(screen().submitButton()->label(), QString("Change password"));
        QCOMPARE(screen().newPasswordInput()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen().repeatInput()->lineEdit()->echoMode(), QLineEdit::Password);

        // Types into whatever has the focus instead of named fields, so the loop works only if
        // Return leads from the code to the new password and on to its repeat, where it submits.
        // The code has spaces around it and the password a leading one, to show that the first is
        // trimmed and the second is not.
        for (const QString &text : {" " + resetCode + "  ", QString(" new pass9"), QString(" new pass9")}) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClicks(focused, text);
            QTest::keyClick(focused, Qt::Key_Return);
        }
        QTRY_COMPARE(app().navigator.pops, 1);
        QCOMPARE(app().toast(), QString("Password changed. You can sign in now."));
        // One request for three presses of Return: the first two only moved the focus.
        QCOMPARE(app().sent("/auth/password/reset/confirm/"), size_t(1));
        QCOMPARE(app().lastText("/auth/password/reset/confirm/", "code"), resetCode);
        QCOMPARE(app().lastText("/auth/password/reset/confirm/", "password"), QString(" new pass9"));

        AuthController &auth = app().services->auth();
        // Signs in through the controller, without a page, to show that the account took the new
        // password. The flow token from startLogin() ties the password to this attempt, and the
        // account then still asks for its Telegram code.
        const QString flow = test::await(auth.api().startLogin("aiko.s"));
        const AuthStep step = test::await(auth.password(flow, " new pass9"));
        QCOMPARE(step.methods, QStringList{"telegram"}); // past the password
    }

    void failures_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("code");   // empty: the first phase fails
        QTest::addColumn<QString>("repeat"); // the repeated new password
        QTest::addColumn<QString>("sentLogin");
        // Where the page stands at the end. A wrong code uses up the token and leads back to the
        // login; passwords that differ are caught on the page, so the token and the second phase
        // stay.
        QTest::addColumn<bool>("secondPhase");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown account") << "nobody_here" << "" << "" << "nobody_here" << false
                                         << "No account with this username or phone number.";
        QTest::newRow("blank login goes as it is") << "   " << "" << "" << "" << false << "This field is required.";
        QTest::newRow("wrong code: start again") << "aiko.s" << "000000" << "new pass9" << "aiko.s" << false
                                                 << "Wrong code. Please ask for a new one.";
        QTest::newRow("passwords differ: nothing sent") << "aiko.s" << resetCode << "new pass8" << "aiko.s" << true
                                                        << "Passwords don't match";
    }
    void failures()
    {
        QFETCH(QString, login);
        QFETCH(QString, code);
        QFETCH(QString, repeat);
        QFETCH(bool, secondPhase);
        typeInto(screen().loginInput()->input(), login);
        enter(screen().loginInput());
        // A request makes the page busy before enter() returns, so this waits for the answer.
        // Where nothing is sent, as with passwords that differ, the same wait further down passes
        // at once.
        QTRY_VERIFY(!screen().isBusy());
        QTEST(app().lastText("/auth/password/reset/", "login"), "sentLogin");
        if (!code.isEmpty()) {
            QVERIFY(screen().hasResetToken());
            typeInto(screen().codeInput()->input(), code);
            typeInto(screen().newPasswordInput()->input(), "new pass9");
            typeInto(screen().repeatInput()->input(), repeat);
            enter(screen().repeatInput());
            QTRY_VERIFY(!screen().isBusy());
            // The wrong code needs the service to refuse it, so one request; the differing repeat
            // is found beforehand, so none.
            QCOMPARE(app().sent("/auth/password/reset/confirm/"), size_t(secondPhase ? 0 : 1));
            QCOMPARE(screen().codeInput()->text(), code); // the inputs keep their text
        }
        // A missing error becomes an empty string, which matches no row, so the comparison fails
        // instead of reading an empty optional.
        QTEST(screen().error().value_or(QString()), "shown");
        QVERIFY(screen().errorView()->isVisible());
        QCOMPARE(screen().hasResetToken(), secondPhase);
        QCOMPARE(screen().loginInput()->isVisible(), !secondPhase);
        QCOMPARE(screen().loginInput()->text(), login);
        // The focus goes to the field the user has to correct: the repeat in the second phase, the
        // login in the first.
        QVERIFY((secondPhase ? screen().repeatInput() : screen().loginInput())->inputHasFocus());
        QCOMPARE(app().navigator.pops, 0);
    }

    // After a wrong code, a new code request starts the second phase afresh.
    void newCodeStartsWithEmptyFields()
    {
        toSecondPhase("aiko.s");
        typeInto(screen().codeInput()->input(), "000000");
        typeInto(screen().newPasswordInput()->input(), "new pass9");
        typeInto(screen().repeatInput()->input(), "new pass9");
        enter(screen().repeatInput());
        QTRY_VERIFY(!screen().isBusy() && !screen().hasResetToken());
        // The login is still in its field, so Return alone asks for a new code.
        enter(screen().loginInput());
        QTRY_VERIFY(screen().hasResetToken() && !screen().isBusy());
        // The failed attempt left these texts in place; it is the new token that clears them, as
        // the old code is of no use with it.
        QCOMPARE(screen().codeInput()->text(), QString());
        QCOMPARE(screen().newPasswordInput()->text(), QString());
        QCOMPARE(screen().repeatInput()->text(), QString());
        QVERIFY(screen().codeInput()->inputHasFocus());
        typeInto(screen().codeInput()->input(), resetCode);
        QCOMPARE(screen().codeInput()->text(), resetCode);
    }

    void oneRequestAtATime()
    {
        typeInto(screen().loginInput()->input(), "aiko.s");
        // Holds the answer back by 300 ms, so the presses below land while the first request runs.
        app().slowDown("/auth/password/reset/");
        enter(screen().loginInput());
        enter(screen().loginInput());
        QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
        // Checked without waiting, while the answer is still held.
        QVERIFY(screen().submitButton()->isLoading());
        QTest::mouseClick(screen().backLink(), Qt::LeftButton); // nor does back
        QTRY_VERIFY_WITH_TIMEOUT(screen().hasResetToken() && !screen().isBusy(), 5000);
        QCOMPARE(app().sent("/auth/password/reset/"), size_t(1));
        QCOMPARE(app().navigator.pops, 0);
    }

    void backPops()
    {
        // Back leaves the page even from the second phase; it does not return to the login field.
        toSecondPhase("aiko.s");
        QTest::mouseClick(screen().backLink(), Qt::LeftButton);
        QCOMPARE(app().navigator.pops, 1);
    }
};

// Generates main() with the application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestForgotScreen)
#include "test_forgot_screen.moc"
