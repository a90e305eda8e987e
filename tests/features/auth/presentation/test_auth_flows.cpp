// The sign-in pages under the program's own router and root view.
#include "app/router.h"
#include "app/shell/top_bar_tools.h"
#include "app/shell/window_caption.h"
#include "app/velmora_app.h"
#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/toast.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/forgot_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "l10n/app_localizations.h"
#include "standin/demo_accounts.h"
#include "support/app_fixture.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace velmora;
using Step = LoginScreen::Step;

namespace {

const QString password = QString::fromLatin1(standin::demoPassword);

// Selects all and deletes first, so the text replaces what the field held; Return then submits the
// field or moves on from it. The replacing matters where one field is filled twice, as the
// password is in recoveryReturnsToTheSignInPage().
void typeAndEnter(AppTextField *field, const QString &text)
{
    QTest::keyClick(field->input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    QTest::keyClicks(field->input(), text);
    QTest::keyClick(field->input(), Qt::Key_Return);
}

} // namespace

// QtTest runs init() before and cleanup() after each test function and each data row. An account
// signed up or a password changed in one test therefore goes with its HostedApp and does not reach
// the next.
class TestAuthFlows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // Points into m_app and is valid between init() and cleanup().
    VelmoraApp *m_root = nullptr;

    QString location() const { return m_root->router().location(); }
    // The page of that kind in front.
    template <typename Page> Page *shown() const
    {
        // The search covers hidden pages too: a sign-in page with another pushed over it is still
        // a child of the root. The visibility check picks the one in front, and the result is null
        // when no such page shows.
        for (Page *page : m_root->findChildren<Page *>())
            if (page->isVisible())
                return page;
        return nullptr;
    }

private slots:
    void init()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760, true);
        m_root = m_app->root;
        m_app->show();
        // When a check in init() fails, QtTest does not run the test function, so the tests may
        // use shown<LoginScreen>() without checking it for null.
        QCOMPARE(location(), QString("/login"));
        QVERIFY(shown<LoginScreen>());
    }
    void cleanup()
    {
        // Cleared before the app behind it is destroyed.
        m_root = nullptr;
        m_app.reset();
    }

    void signInLandsOnTasks_data()
    {
        // An empty code marks an account that the password alone signs in; the test then skips the
        // verify step.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("code");
        QTest::newRow("password only") << "dilnoza" << "";
        QTest::newRow("authenticator") << "tmercer" << QString::fromLatin1(standin::demoTotpCode);
    }
    void signInLandsOnTasks()
    {
        QFETCH(QString, login);
        QFETCH(QString, code);
        // The page is destroyed once the sign-in succeeds. A QPointer turns null at that moment,
        // which the last line waits for; a raw pointer would dangle.
        QPointer<LoginScreen> screen = shown<LoginScreen>();
        QVERIFY(screen->loginInput()->inputHasFocus());
        typeAndEnter(screen->loginInput(), login);
        // The step changes when the service has answered, so the test has to wait before it types
        // into the next field.
        QTRY_COMPARE(screen->step(), Step::password);
        typeAndEnter(screen->passwordInput(), password);
        if (!code.isEmpty()) {
            QTRY_COMPARE(screen->step(), Step::verify);
            typeAndEnter(screen->codeInput(), code);
        }
        QTRY_COMPARE(location(), QString("/tasks"));
        QTRY_VERIFY(!screen); // the sign-in page is gone with its state
    }

    // Sign-up is pushed over the sign-in page, which keeps what was typed; a new account lands on
    // the tasks.
    void signupOverTheSignInPage()
    {
        QPointer<LoginScreen> login = shown<LoginScreen>();
        QTest::keyClicks(login->loginInput()->input(), "someone");
        QTest::mouseClick(login->signupLink(), Qt::LeftButton);
        QCOMPARE(location(), QString("/signup"));
        QPointer<SignupScreen> signup = shown<SignupScreen>();
        QVERIFY(signup);
        QTest::mouseClick(signup->signInLink(), Qt::LeftButton);
        QCOMPARE(location(), QString("/login"));
        // The location changes at once, but the popped page is destroyed later, hence the wait.
        QTRY_VERIFY(!signup);
        // Comparing addresses shows that this is the same page, uncovered again, and not a new one
        // filled with the old text.
        QCOMPARE(shown<LoginScreen>(), login.data());
        QCOMPARE(login->loginInput()->text(), QString("someone"));

        QTest::mouseClick(login->signupLink(), Qt::LeftButton);
        // The first sign-up page is gone, so the second press gives a new object that has to be
        // looked up again.
        signup = shown<SignupScreen>();
        QVERIFY(signup);
        // The texts pair with SignupScreen::fieldKeys() by position: index 2 puts "mina_p" into
        // the field that the username check below relies on. If the order of the keys changes,
        // this list must change with it.
        const QStringList typed{"Mina", "Park", "mina_p", "longenough1", "longenough1"};
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClicks(signup->input(SignupScreen::fieldKeys()[i])->input(), typed[i]);
        QTest::mouseClick(signup->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(location(), QString("/tasks"));
        QCOMPARE(m_app->services->auth().account()->username(), QString("mina_p"));
    }

    // A language picked with the frame's button re-texts the page at once and goes with a sign-up.
    void languageButtonSwitchesThePages()
    {
        // The loop does not stop at a match, so the last locale other than English wins; with
        // "en", "aa" and "bb" it would be "bb".
        QString other;
        for (const QString &code : AppLocalizations::supportedLocales())
            if (code != "en")
                other = code;
        if (other.isEmpty())
            QSKIP("only the English catalogue is built");
        LoginScreen *login = shown<LoginScreen>();
        QVERIFY(login->frame()->languageButton()->isVisible());
        QCOMPARE(login->frame()->caption()->height(), 0); // no content, no room taken here
        LanguageButton::pickLanguage(m_app->services->settings(), "lang:" + other);
        // The expected texts come from a catalogue looked up apart from the running program, so
        // the test works for whichever language was picked.
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(other);
        // Compared without waiting: the page must have its new texts by the time pickLanguage()
        // returns.
        QCOMPARE(login->frame()->title(), l10n->loginWelcome());
        QCOMPARE(login->submitButton()->label(), l10n->continueLabel());

        QTest::mouseClick(login->signupLink(), Qt::LeftButton);
        SignupScreen *signup = shown<SignupScreen>();
        QVERIFY(signup);
        QCOMPARE(signup->frame()->title(), l10n->signupTitle());
        const QStringList typed{"Mina", "Park", "mina_p", "longenough1", "longenough1"};
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClicks(signup->input(SignupScreen::fieldKeys()[i])->input(), typed[i]);
        QTest::mouseClick(signup->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(location(), QString("/tasks"));
        // The recorded request holds its body as a string of JSON, so it is parsed a second time.
        // Reaching the tasks shows that a sign-up was sent, so there is a request to read.
        const auto body = standin::Json::parse((*m_app->server->lastRequest("POST", "/auth/signup/"))["body"].get<std::string>());
        QCOMPARE(QString::fromStdString(body["language"].get<std::string>()), other);
    }

    // Recovery from the password step and back to it, then in with the new password.
    void recoveryReturnsToTheSignInPage()
    {
        QPointer<LoginScreen> login = shown<LoginScreen>();
        typeAndEnter(login->loginInput(), "dilnoza");
        QTRY_COMPARE(login->step(), Step::password);
        // The link shows from the password step on, which is why the login is sent first.
        QTest::mouseClick(login->forgotLink(), Qt::LeftButton);
        QCOMPARE(location(), QString("/forgot"));
        QPointer<ForgotScreen> forgot = shown<ForgotScreen>();
        QVERIFY(forgot);
        QVERIFY(forgot->loginInput()->inputHasFocus());

        typeAndEnter(forgot->loginInput(), "dilnoza");
        // The code field belongs to the second phase, which begins when the service has handed out
        // a reset token.
        QTRY_VERIFY(forgot->hasResetToken());
        typeAndEnter(forgot->codeInput(), QString::fromLatin1(standin::demoTelegramCode));
        typeAndEnter(forgot->newPasswordInput(), "fresh pass 1");
        typeAndEnter(forgot->repeatInput(), "fresh pass 1");
        QTRY_COMPARE(location(), QString("/login"));
        // Read as soon as the location changes, before the wait for the page to go, because a
        // toast is up for a limited time.
        Toast *toast = currentToast(m_app->window.get());
        QVERIFY(toast);
        QCOMPARE(toast->message(), QString("Password changed. You can sign in now."));
        QTRY_VERIFY(!forgot);

        QCOMPARE(shown<LoginScreen>(), login.data());
        // The sign-in page stayed alive under the recovery page and kept its step, so the password
        // can be typed at once.
        QCOMPARE(login->step(), Step::password);
        QVERIFY(login->passwordInput()->inputHasFocus());
        // The old password goes first: its refusal proves that the reset reached the account and
        // not just the page.
        typeAndEnter(login->passwordInput(), password);
        QTRY_VERIFY(login->error()); // the old password is gone
        typeAndEnter(login->passwordInput(), "fresh pass 1");
        QTRY_COMPARE(location(), QString("/tasks"));
    }
};

QTEST_MAIN(TestAuthFlows)
#include "test_auth_flows.moc"
