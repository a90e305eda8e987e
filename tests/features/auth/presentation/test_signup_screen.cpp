/*
 * Drives a real SignupScreen with simulated keys and clicks, then checks both what the screen
 * shows and what reached the sign-up endpoint. Each test starts on a newly opened screen inside
 * its own AuthScreenFixture, which also supplies injected failures, delayed answers, a count of
 * sent requests and a recording navigator. Input goes through the focused widget or through fill()
 * and submitByEnter(). Because answers arrive through the event loop, a test waits with
 * QTRY_VERIFY before it reads the outcome, while plain checks right after a click see the state
 * before any answer.
 */
#include "features/auth/presentation/signup_screen.h"

#include "auth_screen_fixture.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "features/auth/presentation/auth_frame.h"

#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace velmora;
using test::typeInto;

namespace {

using Form = QList<QPair<QString, QString>>; // field key → typed text

// The order of the pairs matters: serviceRejects() replaces the passwords by position, at indexes
// 3 and 4. Both passwords are equal, so the form passes the screen's own comparison and is sent.
Form validForm(const QString &username)
{
    return {{"first_name", "Mina"}, {"last_name", "Park"}, {"username", username}, {"password", "longenough1"},
            {"password2", "longenough1"}};
}

} // namespace

class TestSignupScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthScreenFixture> m_app;
    // Comes from the fixture's open() and is used only between init() and cleanup(), which clears
    // it before the fixture goes.
    SignupScreen *m_screen = nullptr;

    test::AuthScreenFixture &app() { return *m_app; }
    SignupScreen &screen() { return *m_screen; }

    void fill(const Form &form)
    {
        for (const auto &[key, text] : form)
            typeInto(screen().input(key)->input(), text);
    }
    void submitByEnter() { QTest::keyClick(screen().input("password2")->input(), Qt::Key_Return); }
    // An empty optional means that the row shows no error, which differs from an error with empty
    // text.
    std::optional<QString> errorUnder(const QString &key) { return screen().row(key)->error(); }

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so
    // injected faults, request counts and typed text don't carry over.
    void init()
    {
        m_app = std::make_unique<test::AuthScreenFixture>();
        m_screen = app().open<SignupScreen>();
    }
    void cleanup()
    {
        m_screen = nullptr;
        m_app.reset();
    }

    void formAsItOpens()
    {
        QCOMPARE(screen().frame()->title(), QString("Join Velmora"));
        QCOMPARE(screen().frame()->subtitle(), QString("Find work, build a team and show your portfolio"));
        QStringList labels;
        for (const QString &key : SignupScreen::fieldKeys())
            labels << screen().row(key)->label();
        QCOMPARE(labels, (QStringList{"First name", "Last name", "Username", "Password", "Repeat password"}));
        QCOMPARE(screen().input("password")->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen().input("password2")->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen().submitButton()->label(), QString("Create account"));
        QCOMPARE(screen().signInLink()->label(), QString("Already have an account? Sign in"));
        // keyboardSignupSendsTrimmedNamesAndTheLanguage() depends on this initial focus, since it
        // types its first text without choosing a field.
        QVERIFY(screen().input("first_name")->inputHasFocus());
    }

    // By keyboard alone: Enter moves from field to field and signs up in the last one. Names
    // and user name go without surrounding spaces, the password as typed, the language shown.
    void keyboardSignupSendsTrimmedNamesAndTheLanguage()
    {
        app().services->settings().setLocale("ko");
        // Listed in the order in which Enter visits the fields. The spaces inside and around the
        // password show that it is sent unchanged, while "  mina_p  " must arrive as "mina_p".
        const QStringList typed{"  Mina ", " Park  ", "  mina_p  ", " pass word1 ", " pass word1 "};
        for (const QString &text : typed) {
            // Looked up again in each round because the Enter of the round before moved the focus.
            // The fifth Enter falls in the last field and submits.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClicks(focused, text);
            QTest::keyClick(focused, Qt::Key_Return);
        }
        QTRY_VERIFY(app().signedIn());
        QCOMPARE(app().sent("/auth/signup/"), size_t(1));
        QCOMPARE(app().lastText("/auth/signup/", "first_name"), QString("Mina"));
        QCOMPARE(app().lastText("/auth/signup/", "last_name"), QString("Park"));
        QCOMPARE(app().lastText("/auth/signup/", "username"), QString("mina_p"));
        QCOMPARE(app().lastText("/auth/signup/", "password"), QString(" pass word1 "));
        QCOMPARE(app().lastText("/auth/signup/", "language"), QString("ko"));
        QCOMPARE(app().services->auth().account()->username(), QString("mina_p"));
    }

    void passwordsDifferWithoutARequest()
    {
        // A general error from before stays as it is.
        app().failWith("/auth/signup/", 503, "");
        fill(validForm("mina_p"));
        submitByEnter();
        // Waits for the 503 to arrive as a general error, which gives the second half of the test
        // a message that must survive.
        QTRY_VERIFY(!screen().isBusy() && screen().error());
        const std::optional<QString> before = screen().error();

        // "longenough1" against "longenough1 " differs only by the trailing space, so this fails
        // if the comparison trims its input.
        typeInto(screen().input("password2")->input(), "longenough1 "); // one space more
        QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
        QCOMPARE(errorUnder("password2"), std::optional<QString>("Passwords don't match"));
        QVERIFY(screen().input("password2")->hasError());
        QVERIFY(screen().input("password2")->inputHasFocus());
        QCOMPARE(screen().error(), before);
        // The one request is the failed first attempt; the click with differing passwords added
        // none.
        QCOMPARE(app().sent("/auth/signup/"), size_t(1));
        QVERIFY(!screen().isBusy());
    }

    // A faultStatus of 0 injects nothing and leaves the verdict to the service itself. An empty
    // field or general text means that no such error may appear.
    void serviceRejects_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("faultBody");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("general");
        QTest::newRow("username taken") << "dilnoza" << "longenough1" << 0 << "" << "username"
                                        << "A user with that username already exists." << "";
        QTest::newRow("password too short") << "mina_p" << "short1" << 0 << "" << "password"
                                            << "This password is too short. It must contain at least 8 characters."
                                            << "";
        QTest::newRow("no field errors") << "mina_p" << "longenough1" << 503 << "" << ""
                                         << "" << "The server is having trouble. Please try again soon.";
        QTest::newRow("form-wide message only") << "mina_p" << "longenough1" << 400
                                                << "{\"non_field_errors\": [\"Sign-ups are paused.\"]}" << ""
                                                << "" << "Sign-ups are paused.";
    }
    void serviceRejects()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, faultStatus);
        QFETCH(QString, faultBody);
        QFETCH(QString, field);
        QFETCH(QString, fieldText);
        QFETCH(QString, general);
        if (faultStatus)
            app().failWith("/auth/signup/", faultStatus, faultBody.toStdString());
        Form form = validForm(username);
        // Both entries change together; with only one changed, the screen would report a mismatch
        // and the service would never see "short1".
        form[3].second = form[4].second = password;
        fill(form);
        submitByEnter();
        QTRY_VERIFY(!screen().isBusy());
        QCOMPARE(app().status(), AuthStatus::signedOut);
        // Goes through all the fields, so an error under the wrong one fails too. In rows with an
        // empty field name, no key matches and every row must be free of errors.
        for (const QString &key : SignupScreen::fieldKeys()) {
            const bool here = key == field;
            QCOMPARE(errorUnder(key), here ? std::optional<QString>(fieldText) : std::nullopt);
            QCOMPARE(screen().input(key)->hasError(), here);
        }
        QCOMPARE(screen().error(), general.isEmpty() ? std::nullopt : std::optional<QString>(general));
        QCOMPARE(screen().errorView()->isVisible(), !general.isEmpty());
        if (!field.isEmpty())
            QVERIFY(screen().input(field)->inputHasFocus());
        for (const auto &[key, text] : form)
            QCOMPARE(screen().input(key)->text(), text); // every input keeps its text

        // The next attempt starts clean.
        app().slowDown("/auth/signup/", 1);
        // The delayed answer leaves time to look: the checks that follow run before the event loop
        // can deliver it, so they see errors cleared by the submit itself and not by a reply.
        QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
        QVERIFY(screen().isBusy());
        QCOMPARE(screen().error(), std::nullopt);
        QVERIFY(screen().fieldErrors().empty());
        // Lets the second attempt finish before cleanup() takes the screen down; its result is not
        // checked.
        QTRY_VERIFY(!screen().isBusy());
    }

    void oneRequestAtATime()
    {
        fill(validForm("mina_p"));
        app().slowDown("/auth/signup/");
        submitByEnter();
        // This Enter and the click after it come while the first request is still waiting for its
        // slowed answer, so three attempts must add up to one request.
        submitByEnter();
        QTest::mouseClick(screen().submitButton(), Qt::LeftButton);
        QVERIFY(screen().submitButton()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(app().signedIn(), 5000);
        QCOMPARE(app().sent("/auth/signup/"), size_t(1));
    }

    void hiddenFieldsRefuseCut()
    {
        QGuiApplication::clipboard()->setText("before");
        for (const char *key : {"password", "password2"}) {
            QLineEdit *edit = screen().input(key)->lineEdit();
            typeInto(edit, "s3cret");
            // Cutting acts on the selection, so without this the key press would do nothing and
            // the test would prove nothing.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(edit->text(), QString("s3cret"));
        }
        // The text set beforehand would have been replaced by "s3cret" if either field had let its
        // content out.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }

    void signInLinkGoesBack_data()
    {
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("pops");
        QTest::addColumn<QStringList>("went");
        QTest::newRow("pushed over the sign-in page") << true << 1 << QStringList{};
        QTest::newRow("opened on its own") << false << 0 << QStringList{"/login"};
    }
    void signInLinkGoesBack()
    {
        QFETCH(bool, below);
        // Decides which way back is expected: with a page below, one pop and no route; without
        // one, no pop and a move to "/login".
        app().navigator.poppable = below;
        QTest::mouseClick(screen().signInLink(), Qt::LeftButton);
        // QTEST compares the value with the column of that name in the current data row, so "pops"
        // and "went" need no QFETCH.
        QTEST(app().navigator.pops, "pops");
        QTEST(app().navigator.went, "went");
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates. The .moc include has to follow the class
// because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestSignupScreen)
#include "test_signup_screen.moc"
