// The security sheets offscreen under the real root view, against the stand-in, with time run by hand.
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/text_block.h"
#include "features/settings/data/settings_api.h"
#include "features/settings/presentation/password_sheet.h"
#include "features/settings/presentation/phone_sheets.h"
#include "features/settings/presentation/sheet_form.h"
#include "features/settings/presentation/totp_sheets.h"
#include "l10n/app_localizations.h"
#include "standin/demo_accounts.h"
#include "support/app_fixture.h"
#include "support/secret_scan.h"
#include "support/totp_code.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Json;

namespace {

const QString demoPassword = QString::fromLatin1(standin::demoPassword);

// A sheet's result, collected while the test works the sheet.
template <typename T> struct Outcome {
    // Set after value, so a test that sees done can read value straight away. It stays false while
    // the sheet is open, which is how tests check that a failed request did not close it.
    bool done = false;
    // Empty until the task has finished, which keeps "no answer yet" apart from an answer of
    // false. A test reading value_or(true) and expecting false therefore fails on an empty one
    // too.
    std::optional<T> value;
};
// Both parameters are taken by value so that they live in the coroutine's own frame. The sheet
// answers long after run() has returned, when references to its locals would dangle. The shared
// pointer lets the test and the coroutine hold the same outcome.
template <typename T> QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}
// The same for sheets that answer nothing. The true stored here only marks the end, whether the
// sheet was completed or dismissed, so callers look at done.
QCoro::Task<void> collectVoid(QCoro::Task<void> task, std::shared_ptr<Outcome<bool>> out)
{
    co_await std::move(task);
    out->value = true;
    out->done = true;
}

} // namespace

class TestSecuritySheets : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // Built from m_app's services, so it is made after the app and cleanup() resets it first.
    std::unique_ptr<SettingsApi> m_api;
    // A plain pointer that this class does not delete. It is valid from open() until cleanup()
    // clears it.
    QWidget *m_page = nullptr;
    // Holds the collecting tasks until cleanup(). It is a list because snapshots() starts several
    // sheets in one test function.
    std::vector<QCoro::Task<void>> m_running;

    // Dereferences without a check, as server() does, so both may be used only between open() and
    // cleanup().
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }

    // Signs in before the API object is made and before the security route is entered. Only
    // snapshots() passes another width.
    void open(int width = 1100, const QString &login = QStringLiteral("dilnoza"))
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        m_app->signIn(login);
        m_api = std::make_unique<SettingsApi>(m_app->services->api());
        // Over the page they belong to, not the landing page, whose live timers would be counted
        // with the sheets' own.
        m_app->show();
        m_app->router().go(QStringLiteral("/settings/security"));
        // An empty widget is enough of a page: the sheets need something to open over, and toast()
        // looks up the current toast through it.
        m_page = m_app->place(new QWidget, 1);
        m_app->settlePages();
    }

    // Starts following a sheet's task and returns while the sheet is still open; the outcome is
    // filled in later by collect(). The event pass at the end lets the sheet settle, so that the
    // next line of a test can already look up its fields.
    template <typename T> std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task)
    {
        auto out = std::make_shared<Outcome<T>>();
        m_running.push_back(collect(std::move(task), out));
        QApplication::processEvents();
        return out;
    }
    // Used for the authenticator setup sheet, whose task carries no result.
    std::shared_ptr<Outcome<bool>> runVoid(QCoro::Task<void> task)
    {
        auto out = std::make_shared<Outcome<bool>>();
        m_running.push_back(collectVoid(std::move(task), out));
        QApplication::processEvents();
        return out;
    }

    // Everything the helpers look up starts from the topmost overlay, so with two open they would
    // act on the upper one. Null when no overlay is open.
    static QWidget *sheet()
    {
        ModalOverlay *top = ModalOverlay::top();
        return top ? top->content() : nullptr;
    }
    // Finds a descendant by object name and type. Null can mean that no sheet is open, that the
    // name is absent, or that the widget is not a T, so waits for a later step can poll it.
    template <typename T = QWidget> static T *part(const char *name)
    {
        return sheet() ? sheet()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    static AppTextField *field(const char *name) { return part<AppTextField>(name); }
    // Relies on the text field being a direct child of its form row; with a layout that puts a
    // widget in between, the cast gives null. The field itself must exist.
    static AppFormField *row(const char *name) { return qobject_cast<AppFormField *>(field(name)->parentWidget()); }
    static AppButton *button(const char *name) { return part<AppButton>(name); }
    // Replaces the text instead of adding to it, then sends real key events to the inner line edit
    // so that the field's own input filtering takes part. An empty text just clears the field.
    static void type(const char *name, const QString &text)
    {
        field(name)->setText(QString());
        field(name)->lineEdit()->setFocus();
        QTest::keyClicks(field(name)->lineEdit(), text);
    }
    // Insists on an enabled button before activating it, and gives the object name as the failure
    // message. A test that wants to poke a busy button calls activate() itself and skips this
    // check.
    static void press(const char *name)
    {
        QVERIFY2(button(name), name);
        QVERIFY2(button(name)->isEnabled(), name);
        button(name)->activate();
    }
    // Submits from the keyboard, a path separate from the button: sendRefusedTooSoon() shows that
    // it still works while the button is disabled.
    static void enter(const char *name) { QTest::keyClick(field(name)->lineEdit(), Qt::Key_Return); }
    // Reports errors only. A row that shows an ordinary hint gives nullopt, just like a row with
    // no message, so a test for "no error" is not upset by hints.
    static std::optional<QString> fieldMessage(const char *name)
    {
        const auto message = row(name)->message();
        return message && message->isError ? std::optional(message->text) : std::nullopt;
    }
    // The error that belongs to the whole form and not to one field. The sheet must be open and
    // contain a SheetError, because the lookup is dereferenced directly.
    static std::optional<QString> box() { return part<SheetError>("SheetError")->text(); }
    // Empty when there is no toast, which lets QTRY_COMPARE poll until the expected one appears.
    QString toast() const
    {
        Toast *t = currentToast(m_page);
        return t ? t->message() : QString();
    }
    // Takes the texts from the open sheet, so it needs one. Expected values that depend on the
    // language have to be read after the sheet is shown.
    static const AppLocalizations &l10n() { return sheetL10n(sheet()); }
    // A missing block and a hidden one both give an empty string, so comparing with QString()
    // means "not shown". Visibility is asked relative to the sheet, which leaves the state of the
    // windows above it out of the answer.
    static QString visibleText(const char *name)
    {
        auto *block = part<QWidget>(name);
        if (!block || !block->isVisibleTo(sheet()))
            return QString();
        // Two kinds of widget carry text here. Whatever is not a SheetNote is cast to TextBlock
        // without a check, so the name passed in must belong to one of the two.
        if (auto *note = qobject_cast<SheetNote *>(block))
            return note->text();
        return static_cast<TextBlock *>(block)->text();
    }

    void fault(const std::string &method, const std::string &path, int status, const Json &body, int times = 1)
    {
        standin::Fault f;
        f.method = method;
        f.path = path;
        f.status = status;
        // Dumping a null value would send the four letters "null"; an answer without a body needs
        // an empty string.
        f.body = body.is_null() ? std::string() : body.dump();
        f.times = times;
        server().addFault(f);
    }
    // Gives an empty object when there was no such request or its body is empty, since parsing an
    // empty string would throw.
    Json lastBody(const std::string &method, const std::string &path) const
    {
        const auto request = m_app->server->lastRequest(method, path);
        // A request answered by a fault is logged before its body was read.
        const std::string body = request ? (*request)["body"].get<std::string>() : std::string();
        return body.empty() ? Json::object() : Json::parse(body);
    }
    // A submit button that has disappeared counts as idle, because a success may have closed the
    // sheet. The extra event pass lets work queued by the reply finish before the test looks at
    // messages.
    void waitIdle(const char *submit = "submit")
    {
        QTRY_VERIFY(!button(submit) || !button(submit)->isLoading());
        QApplication::processEvents();
    }

    // The phone link sheet at its code step, with the answer given.
    void linkToCodeStep(const Json &answer)
    {
        run(showPhoneLinkSheet(m_page, *m_api));
        if (!answer.is_null())
            fault("POST", "/auth/phone/", 200, answer);
        // Typed with spaces on purpose: sendStartsTheCountdown() checks that +998907654321 is what
        // reaches the server.
        type("phone", QStringLiteral("+998 90 765 43 21"));
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(field("code") && field("code")->isVisibleTo(sheet()));
    }

private slots:
    // Qt Test runs this after every test function and every data row, failed ones included, so
    // sheets may still be open. They are closed while the app is alive, the event pass lets their
    // coroutines finish, and then the tasks, the API object and the app go in that order.
    void cleanup()
    {
        while (ModalOverlay *top = ModalOverlay::top())
            top->close();
        QApplication::processEvents();
        m_running.clear();
        m_page = nullptr;
        m_api.reset();
        m_app.reset();
    }

    // The last two columns are the texts expected under the new password and in the box. Of the
    // list ["a", "b"] just "a" is shown, and an error for username, which this sheet has no row
    // for, lands in the box.
    void passwordErrorsGoUnderTheirFieldsOrInTheBox_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("underNew");
        QTest::addColumn<QString>("inBox");
        QTest::newRow("field list") << 400 << R"({"password": ["a", "b"]})" << false << "a" << "";
        QTest::newRow("detail") << 400 << R"({"detail": "Try later."})" << false << "" << "Try later.";
        QTest::newRow("non-field") << 400 << R"({"non_field_errors": ["Passwords differ."]})" << false << ""
                                   << "Passwords differ.";
        QTest::newRow("another field") << 400 << R"({"username": ["Taken."]})" << false << "" << "Taken.";
        // The expected text is a key and not the message, because data rows are built before any
        // sheet exists to take translations from.
        QTest::newRow("no answer") << 0 << "" << true << "" << "errNetwork";
    }
    void passwordErrorsGoUnderTheirFieldsOrInTheBox()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, drop);
        QFETCH(QString, underNew);
        QFETCH(QString, inBox);
        open();
        auto result = run(showPasswordSheet(m_page, *m_api));
        standin::Fault f;
        f.method = "POST";
        f.path = "/auth/password/";
        f.status = status;
        f.body = body.toStdString();
        f.drop = drop;
        f.times = drop ? 3 : 1; // a dropped connection is tried again once
        server().addFault(f);
        // The blanks around the old password are there to show that the field keeps them. The
        // repeat field stays empty and the request still goes out, so the verdict on the passwords
        // comes from the server's answer.
        type("old_password", QStringLiteral(" old "));
        type("password", QStringLiteral("new"));
        press("submit");
        waitIdle();

        // By now the sheet is open, so the key from the data row can be swapped for its
        // translation.
        if (inBox == QLatin1String("errNetwork"))
            inBox = l10n().errNetwork();
        if (inBox == QLatin1String("errGeneric"))
            inBox = l10n().errGeneric();
        QCOMPARE(fieldMessage("password").value_or(QString()), underNew);
        QCOMPARE(box().value_or(QString()), inBox);
        QVERIFY(!fieldMessage("old_password"));
        // An error under the new password is repeated as a toast, which may appear a little later,
        // so it is polled for.
        if (!underNew.isEmpty())
            QTRY_COMPARE(toast(), underNew);
        // The texts stay for another try.
        QCOMPARE(field("old_password")->text(), QStringLiteral(" old "));
        QVERIFY(!result->done);
    }

    // An answer of the wrong shape: the generic text in the box, the sheet usable again, the kind logged only.
    void malformedAnswerShowsTheGenericText()
    {
        // Made before open(), so that the scan is already in place when the app starts up.
        test::SecretScan scan;
        open();
        runVoid(showTotpSetupSheet(m_page, *m_api));
        // A success status with a number where the key's text belongs: the failure arises while
        // reading the answer, not from the server's verdict.
        fault("POST", "/auth/2fa/totp/", 200, {{"secret", 5}});
        type("password", QStringLiteral("pw-typed-9"));
        press("submit");
        waitIdle();
        QCOMPARE(box(), std::optional(l10n().errGeneric()));
        QVERIFY(!button("submit")->isLoading());
        // The password field is still there, so the sheet has not moved on to the key step with an
        // unusable answer.
        QVERIFY(field("password"));
        // Looks for the typed password and also for the word "secret", the name used in the
        // answer, so quoting the answer in a message would fail here.
        QVERIFY(scan.leaks({QStringLiteral("pw-typed-9"), QStringLiteral("secret")}).isEmpty());
    }

    void passwordSendsOnceWhileBusyAndClosesWithTrue()
    {
        open();
        auto result = run(showPasswordSheet(m_page, *m_api));
        standin::Fault slow;
        slow.method = "POST";
        slow.path = "/auth/password/";
        slow.status = 400;
        slow.body = R"({"password": ["Too short."]})";
        // Holds the reply back long enough for the button to be seen loading and for the second
        // and third attempts to fall into that time.
        slow.headDelay = 300ms;
        server().addFault(slow);
        type("old_password", demoPassword);
        type("password", QStringLiteral("x"));
        type("password2", QStringLiteral("x"));
        press("submit");
        QTRY_VERIFY(button("submit")->isLoading());
        // Two more attempts while the first is under way, one through the button and one through
        // Return. Both must be dropped, which the request count of 1 confirms after the reply.
        button("submit")->activate();
        enter("password2");
        waitIdle();
        QCOMPARE(server().requestCount("POST", "/auth/password/"), size_t(1));
        QCOMPARE(fieldMessage("password"), std::optional(QStringLiteral("Too short.")));

        // A second failure replaces the first one's messages; a success closes with true.
        type("old_password", QStringLiteral("wrong"));
        press("submit");
        waitIdle();
        QVERIFY(!fieldMessage("password"));
        QVERIFY(fieldMessage("old_password"));
        type("old_password", demoPassword);
        type("password", QStringLiteral("Brand-new-9"));
        type("password2", QStringLiteral("Brand-new-9"));
        enter("password2");
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional(true));
    }

    // Three ways of leaving times four sheets gives twelve rows, named like "escape 2". The setup
    // sheet is left out because its task has no answer to compare.
    void sheetsDismissedAnswerFalse_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        for (const char *how : {"cancel", "close", "escape"})
            for (int kind = 0; kind < 4; ++kind)
                QTest::addRow("%s %d", how, kind) << QString::fromLatin1(how) << kind;
    }
    void sheetsDismissedAnswerFalse()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        open();
        std::shared_ptr<Outcome<bool>> result;
        // Kind 3 falls to the default branch. The numbers must stay in step with the loop in the
        // data function.
        switch (kind) {
        case 0: result = run(showPasswordSheet(m_page, *m_api)); break;
        case 1: result = run(showPhoneLinkSheet(m_page, *m_api)); break;
        case 2: result = run(showPhoneUnlinkSheet(m_page, *m_api, true)); break;
        default: result = run(showTotpDisableSheet(m_page, *m_api)); break;
        }
        QVERIFY(sheet());
        if (how == QLatin1String("cancel"))
            static_cast<AppModal *>(sheet()->findChild<AppModal *>())->actions()->buttons().first()->findChild<QWidget *>(),
                qobject_cast<AppButton *>(sheet()->findChild<AppModal *>()->actions()->buttons().first())->activate();
        else if (how == QLatin1String("close"))
            sheet()->findChild<AppModal *>()->closeButton()->activate();
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet(), Qt::Key_Escape);
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value.value_or(true), false);
    }

    void sendStartsTheCountdown()
    {
        open();
        linkToCodeStep(Json());
        const Json sent = lastBody("POST", "/auth/phone/");
        QCOMPARE(sent["phone"].get<std::string>(), std::string("+998907654321"));
        QVERIFY(visibleText("waiting").contains(QStringLiteral("+998")));
        QCOMPARE(visibleText("resendIn"), QStringLiteral("Resend in 60 seconds"));
        QVERIFY(!button("resend")->isVisibleTo(sheet()));
        // One second at a time from 59 down to 1, so every text is checked, including the singular
        // form at 1.
        for (int left = 59; left >= 1; --left) {
            app().clock.advance(1s);
            QCOMPARE(visibleText("resendIn"), left == 1 ? QStringLiteral("Resend in 1 second")
                                                        : QStringLiteral("Resend in %1 seconds").arg(left));
        }
        // The sixtieth second: the note disappears and the button takes its place, so the two are
        // not shown together.
        app().clock.advance(1s);
        QCOMPARE(visibleText("resendIn"), QString());
        QVERIFY(button("resend")->isVisibleTo(sheet()));
        QCOMPARE(button("resend")->label(), QStringLiteral("Send the code again"));
    }

    // A late tick (a machine that slept) shows what is really left and never stretches the wait.
    void countdownFollowsTheMonotonicClock()
    {
        open();
        linkToCodeStep(Json());
        // Counted while the countdown runs, so that the end of the test can tell whether exactly
        // its timer has gone.
        const int before = app().clock.pending();
        // The tick's delay never exceeds the time to the next whole second.
        QVERIFY(app().clock.nextDelay() <= 1000ms);
        // One jump instead of 25 single seconds: 60 - 25 leaves 35, and the next jump of 35 ends
        // the wait exactly.
        app().clock.advance(25s);
        QCOMPARE(visibleText("resendIn"), QStringLiteral("Resend in 35 seconds"));
        app().clock.advance(35s);
        QVERIFY(button("resend")->isVisibleTo(sheet()));
        // One timer fewer than before: the countdown does not arm itself again once it reaches
        // zero.
        QCOMPARE(app().clock.pending(), before - 1);
    }

    // The wait is cut down to whole seconds, so 9.8 shows as 9. A missing, textual or null value
    // counts as 0, which means no countdown at all, while the detail text is still shown.
    void sendRefusedTooSoon_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("left");
        QTest::newRow("42") << R"({"code": "too_soon", "detail": "Wait.", "resend_in": 42})" << 42;
        QTest::newRow("fraction") << R"({"code": "too_soon", "detail": "Wait.", "resend_in": 9.8})" << 9;
        QTest::newRow("absent") << R"({"code": "too_soon", "detail": "Wait."})" << 0;
        QTest::newRow("text") << R"({"code": "too_soon", "detail": "Wait.", "resend_in": "42"})" << 0;
        QTest::newRow("null") << R"({"code": "too_soon", "detail": "Wait.", "resend_in": null})" << 0;
    }
    void sendRefusedTooSoon()
    {
        QFETCH(QString, body);
        QFETCH(int, left);
        open();
        run(showPhoneLinkSheet(m_page, *m_api));
        // Accepts either real focus or the autofocus option, as an offscreen window may not have
        // been given the focus yet.
        QVERIFY(field("phone")->inputHasFocus() || field("phone")->options().autofocus);
        QCOMPARE(field("phone")->text(), QStringLiteral("+"));
        QVERIFY(button("submit")->isEnabled());
        fault("POST", "/auth/phone/", 400, Json::parse(body.toStdString()));
        type("phone", QStringLiteral("+998907654321"));
        type("password", demoPassword);
        press("submit");
        waitIdle();
        QCOMPARE(box(), std::optional(QStringLiteral("Wait.")));
        // A wait above zero shows the note at the number step and disables the submit button; with
        // 0 there is no note and the button can be used at once.
        QCOMPARE(visibleText("numberResend"), left ? l10n().settingsResendIn(left) : QString());
        QCOMPARE(button("submit")->isEnabled(), left == 0);
        // Done in the password field is not held back by the countdown.
        fault("POST", "/auth/phone/", 400, Json::parse(body.toStdString()));
        enter("password");
        QTRY_COMPARE(server().requestCount("POST", "/auth/phone/"), size_t(2));
    }

    // Chips keep the order of the server's list, but the preselected one does not depend on it: in
    // the second row telegram is chosen although session comes first. With a single method there
    // is nothing to choose, so no chips are built and that method is sent as it is.
    void proofMethodsChooseAndSend_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("totp and session") << QStringList{"totp", "session"}
                                          << QStringList{"Authenticator app", "I lost my Telegram"} << "totp";
        QTest::newRow("telegram first") << QStringList{"session", "telegram", "totp"}
                                        << QStringList{"I lost my Telegram", "Current Telegram", "Authenticator app"}
                                        << "telegram";
        QTest::newRow("session alone") << QStringList{"session"} << QStringList{} << "session";
    }
    void proofMethodsChooseAndSend()
    {
        QFETCH(QStringList, methods);
        QFETCH(QStringList, chips);
        QFETCH(QString, chosen);
        open();
        Json list = Json::array();
        for (const QString &m : methods)
            list.push_back(m.toStdString());
        // A wait of 0 keeps the countdown out of this test.
        linkToCodeStep({{"masked_phone", "+998 ** *** 43 21"}, {"resend_in", 0}, {"bot_url", ""}, {"current_methods", list}});
        QVERIFY(part("ProofBlock")->isVisibleTo(sheet()));
        auto *group = part<ChipGroup>("proofChips");
        QCOMPARE(bool(group), !chips.isEmpty());
        if (group) {
            QStringList labels;
            for (Pressable *chip : group->chips())
                labels << chip->accessibleName();
            QCOMPARE(labels, chips);
            QCOMPARE(group->value().toString(), chosen);
        }
        const bool session = chosen == QLatin1String("session");
        // The session method needs no code, so its field is hidden, and further down the request
        // must lack current_code altogether.
        QCOMPARE(field("current_code")->isVisibleTo(sheet()), !session);
        if (chosen == QLatin1String("totp"))
            QCOMPARE(row("current_code")->label(), QStringLiteral("Authenticator code"));

        // Letters and blanks are dropped and the rest is cut at six digits: "12ab 3456789" becomes
        // 123456789 and then 123456.
        type("code", QStringLiteral("12ab 3456789"));
        QCOMPARE(field("code")->text(), QStringLiteral("123456"));
        // Blanks around the proof code are trimmed before sending, so " 777 " arrives as 777.
        if (!session)
            type("current_code", QStringLiteral(" 777 "));
        press("submit");
        waitIdle();
        const Json sent = lastBody("POST", "/auth/phone/verify/");
        QCOMPARE(sent["code"].get<std::string>(), std::string("123456"));
        QCOMPARE(QString::fromStdString(sent["current_method"].get<std::string>()), chosen);
        QCOMPARE(sent.contains("current_code"), !session);
        if (!session)
            QCOMPARE(sent["current_code"].get<std::string>(), std::string("777"));
    }

    // A proof asked for, a wrong one under its field only, a right one links.
    void proofRequiredThenWrongThenRight()
    {
        open();
        auto result = run(showPhoneLinkSheet(m_page, *m_api));
        type("phone", QStringLiteral("+998901112233"));
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(field("code")->isVisibleTo(sheet()));
        type("code", QString::fromLatin1(standin::demoTelegramCode));
        // The first attempt carries no proof, and this refusal brings the list of methods.
        // Telegram becomes the choice although totp is listed first. The code typed earlier is not
        // typed again for the later attempts.
        fault("POST", "/auth/phone/verify/", 400,
              {{"code", "current_proof_required"}, {"detail", "Confirm."}, {"current_methods", {"totp", "telegram"}}});
        press("submit");
        waitIdle();
        QCOMPARE(part<ChipGroup>("proofChips")->value().toString(), QStringLiteral("telegram"));
        type("current_code", QStringLiteral("000000"));
        fault("POST", "/auth/phone/verify/", 400, {{"code", "wrong_current_code"}, {"detail", "Wrong code. Check it and try again."}});
        press("submit");
        waitIdle();
        // The refusal names the proof, so its text belongs under current_code and the box stays
        // empty.
        QCOMPARE(fieldMessage("current_code"), std::optional(QStringLiteral("Wrong code. Check it and try again.")));
        QCOMPARE(box(), std::nullopt);
        type("current_code", QString::fromLatin1(standin::demoTelegramCode));
        fault("POST", "/auth/phone/verify/", 200, {{"detail", "Phone linked."}});
        press("submit");
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional(true));
    }

    void changeNumberKeepsTextsAndCountdown()
    {
        open();
        linkToCodeStep(Json());
        type("code", QStringLiteral("1234"));
        press("changeNumber");
        QVERIFY(field("phone")->isVisibleTo(sheet()));
        QCOMPARE(field("password")->text(), demoPassword);
        // Going back does not restart or drop the wait. The clock has not moved, so the number
        // step shows the full 60 seconds and holds its submit button back.
        QCOMPARE(visibleText("numberResend"), QStringLiteral("Resend in 60 seconds"));
        QVERIFY(!button("submit")->isEnabled());
    }

    // Only an https address with a host may reach the URL opener. "https:x" has the right scheme
    // but no host, so it is refused as well.
    void botAddressesOpenOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://t.me/x" << true;
        QTest::newRow("http") << "http://t.me/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("tg") << "tg://resolve?domain=x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no host") << "https:x" << false;
    }
    void botAddressesOpenOnlyOverHttps()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        open();
        linkToCodeStep({{"masked_phone", "+998 ** *** 43 21"}, {"resend_in", 60}, {"bot_url", url.toStdString()}});
        // press() requires an enabled button, so this also shows that the button is offered in
        // every row, the empty address included; the address is judged when it is pressed.
        press("openBot");
        // Gives the event loop a turn, so that an opening put off until later would be counted
        // too.
        QTest::qWait(0);
        QApplication::processEvents();
        QCOMPARE(app().urlOpener->opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(app().urlOpener->opened.first(), QUrl(url));
    }

    void closingStopsTheCountdown()
    {
        open();
        auto result = run(showPhoneLinkSheet(m_page, *m_api));
        fault("POST", "/auth/phone/", 200, {{"masked_phone", "+1 ***"}, {"resend_in", 60}, {"bot_url", ""}});
        type("phone", QStringLiteral("+15550100999"));
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(field("code")->isVisibleTo(sheet()));
        // The page's own timers may come and go meanwhile: the countdown is the one due in a second.
        const auto countdowns = [this] { return app().clock.nextDelay() > 0ms && app().clock.nextDelay() <= 1s; };
        QVERIFY(countdowns());
        // Taken just before closing, so the drop of one measured below is the countdown's own
        // timer.
        const int counting = app().clock.pending();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(result->done);
        QTRY_COMPARE(app().clock.pending(), counting - 1);
        app().clock.advance(120s); // nothing reaches the closed sheet
    }

    // A 204 without a body finishes the job at once. A 200 listing methods asks for a proof first,
    // and resend_in decides whether that step starts with a countdown.
    void unlinkSteps_data()
    {
        QTest::addColumn<bool>("hasTelegram");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("done at once") << false << 204 << "" << true;
        QTest::newRow("telegram proof") << true << 200 << R"({"current_methods": ["telegram"], "resend_in": 60})" << false;
        QTest::newRow("authenticator proof") << true << 200 << R"({"current_methods": ["totp"], "resend_in": 0})" << false;
    }
    void unlinkSteps()
    {
        QFETCH(bool, hasTelegram);
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        open();
        auto result = run(showPhoneUnlinkSheet(m_page, *m_api, hasTelegram));
        // With Telegram linked a second step follows, so the first button says Continue; without
        // it the first press already disconnects and says so. Both use the danger variant.
        QCOMPARE(button("submit")->label(), hasTelegram ? l10n().continueLabel() : QStringLiteral("Disconnect"));
        QCOMPARE(button("submit")->variant(), AppButtonVariant::danger);
        // An empty answer becomes a null Json, since parsing an empty string would throw.
        fault("DELETE", "/auth/phone/", status, answer.isEmpty() ? Json() : Json::parse(answer.toStdString()));
        type("password", demoPassword);
        enter("password");
        if (closes) {
            QTRY_VERIFY(result->done);
            QCOMPARE(result->value, std::optional(true));
            return;
        }
        QTRY_VERIFY(part("ProofBlock")->isVisibleTo(sheet()));
        // The password field is hidden, not emptied: its text is sent again with the proof.
        QVERIFY(!field("password")->isVisibleTo(sheet()));
        QVERIFY(field("current_code")->isVisibleTo(sheet()));
        QCOMPARE(button("submit")->label(), QStringLiteral("Disconnect"));
        const bool telegram = answer.contains(QLatin1String("telegram"));
        QCOMPARE(visibleText("resendIn"), telegram ? QStringLiteral("Resend in 60 seconds") : QString());
        if (telegram)
            QCOMPARE(row("current_code")->label(), QStringLiteral("Code from your current Telegram"));

        // The proof goes with the password typed at the first step.
        type("current_code", QStringLiteral(" 424242 "));
        press("submit");
        QTRY_VERIFY(result->done);
        const Json sent = lastBody("DELETE", "/auth/phone/");
        QCOMPARE(QString::fromStdString(sent["password"].get<std::string>()), demoPassword);
        QCOMPARE(sent["current_code"].get<std::string>(), std::string("424242"));
    }

    void authenticatorAddressesOpenOnlyOtpauth_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("opened");
        QTest::newRow("otpauth") << "otpauth://totp/Velmora:dilnoza?secret=JBFHX9CSUMMI2IFV" << true;
        QTest::newRow("https") << "https://example.com/totp" << false;
        QTest::newRow("empty") << "" << false;
    }
    void authenticatorAddressesOpenOnlyOtpauth()
    {
        QFETCH(QString, uri);
        QFETCH(bool, opened);
        open();
        runVoid(showTotpSetupSheet(m_page, *m_api));
        // The scripted reply takes the place of the password check, which is why the empty
        // password typed next gets through.
        fault("POST", "/auth/2fa/totp/", 200, {{"secret", "JBFHX9CSUMMI2IFV"}, {"uri", uri.toStdString()}, {"qr", "x"}});
        type("password", QString());
        enter("password");
        QTRY_VERIFY(button("openApp"));
        QVERIFY(!part("qr")); // not a data URI: no QR code, the rest stays
        QCOMPARE(part<QLabel>("secret")->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
        press("openApp");
        QApplication::processEvents();
        QCOMPARE(app().urlOpener->opened.size(), opened ? 1 : 0);
    }

    // Password, the key read off the sheet, a wrong code, the right one, the recovery codes; none
    // of the secrets is left anywhere afterwards.
    void authenticatorEndToEnd()
    {
        test::SecretScan scan;
        open();
        // The app's preferences file joins the scan, so a secret written there would be found as
        // well.
        scan.addFile(app().dir.filePath(QStringLiteral("p.ini")));
        auto closed = runVoid(showTotpSetupSheet(m_page, *m_api));
        QCOMPARE(button("submit")->label(), l10n().continueLabel());
        QVERIFY(field("password")->lineEdit()->echoMode() != QLineEdit::Normal);
        type("password", QStringLiteral("wrong"));
        press("submit");
        waitIdle();
        QVERIFY(fieldMessage("password"));
        type("password", demoPassword);
        enter("password");
        QTRY_VERIFY(part<QLabel>("secret"));
        const QString secret = part<QLabel>("secret")->text();
        QVERIFY(secret.size() >= 16);
        QVERIFY(part("qr"));
        QVERIFY(field("code")->lineEdit()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
        QVERIFY(field("code")->lineEdit()->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

        press("copyKey");
        QCOMPARE(app().clipboard->text(), secret);
        // The copy has to be marked as secret on the clipboard, not just placed there.
        QVERIFY(app().clipboard->secret());
        QTRY_COMPARE(toast(), QStringLiteral("Key copied"));

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A code from 300 seconds ago lies ten of the usual 30-second steps back, too old to be
        // accepted.
        type("code", test::totpAt(secret, now - 300));
        press("submit");
        waitIdle();
        QVERIFY(fieldMessage("code") || box());
        // A wrong code keeps the same key and QR code on the sheet, so the user need not add the
        // account again.
        QCOMPARE(part<QLabel>("secret")->text(), secret);
        QVERIFY(part("qr"));

        // Without letters and blanks this is 12, the six digits and a 9, nine digits in all, cut
        // to the first six. Those are not the current code, so it is typed afresh afterwards, with
        // the time read again in case a new step has begun.
        type("code", QStringLiteral("12 ab ") + test::totpAt(secret, QDateTime::currentSecsSinceEpoch()) + QStringLiteral("9"));
        QCOMPARE(field("code")->text().size(), 6);
        type("code", test::totpAt(secret, QDateTime::currentSecsSinceEpoch()));
        enter("code");
        QTRY_VERIFY(part("recoveryCodes"));
        QStringList codes;
        for (QLabel *label : part("recoveryCodes")->findChildren<QLabel *>())
            codes << label->text();
        QCOMPARE(codes.size(), 8);
        press("copyCodes");
        QCOMPARE(app().clipboard->text(), codes.join(u'\n'));
        QVERIFY(app().clipboard->secret());
        press("submit");
        QTRY_VERIFY(closed->done);

        // The clipboard's time limit for secrets is 60 seconds. It passes before the scan, along
        // with the last sheet.
        app().clock.advance(60s);
        QCOMPARE(app().clipboard->text(), QString());
        app().services->settings().setThemeMode(ThemeMode::dark); // something is written to the preferences
        const QStringList leaks = scan.leaks(QStringList{demoPassword, secret} + codes);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }

    void copiedCodesAreClearedUnlessReplaced_data()
    {
        QTest::addColumn<bool>("userCopies");
        QTest::newRow("left alone") << false;
        QTest::newRow("user copied") << true;
    }
    void copiedCodesAreClearedUnlessReplaced()
    {
        QFETCH(bool, userCopies);
        open();
        auto closed = runVoid(showTotpSetupSheet(m_page, *m_api));
        // With no address and no QR image the setup step still works, since the key alone is
        // enough to go on.
        fault("POST", "/auth/2fa/totp/", 200, {{"secret", "JBFHX9CSUMMI2IFV"}, {"uri", ""}, {"qr", ""}});
        fault("POST", "/auth/2fa/totp/enable/", 200, {{"recovery_codes", {"a", "b", "c"}}});
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(field("code"));
        type("code", QStringLiteral("123456"));
        press("submit");
        QTRY_VERIFY(button("copyCodes"));
        QCOMPARE(sheet()->findChild<AppModal *>()->actions()->buttons().size(), 2); // no cancel at this step
        press("copyCodes");
        QCOMPARE(app().clipboard->text(), QStringLiteral("a\nb\nc"));
        QTRY_COMPARE(toast(), QStringLiteral("Codes copied"));
        // Checks both sides of the limit: at 59 seconds the codes are still there, and one second
        // later they are gone.
        app().clock.advance(59s);
        QCOMPARE(app().clipboard->text(), QStringLiteral("a\nb\nc"));
        // Text copied by the user meanwhile must survive the timeout, so the wipe may only remove
        // what the app itself put there.
        if (userCopies)
            app().clipboard->setText(QStringLiteral("mine"));
        app().clock.advance(1s);
        QCOMPARE(app().clipboard->text(), userCopies ? QStringLiteral("mine") : QString());
    }

    // Quitting wipes a secret the clipboard still holds.
    void secretCopyIsWipedAtQuit()
    {
        open();
        // Goes straight to the clipboard service; no sheet is needed for this.
        app().services->secretClipboard().copy(QStringLiteral("a\nb"));
        QCOMPARE(app().clipboard->text(), QStringLiteral("a\nb"));
        // Emits the signal by name without ending the test program. The direct connection means
        // its handlers have run by the time the clipboard is read.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(app().clipboard->text(), QString());
    }

    void disableSendsTrimmedCodeAndAnswersTrue()
    {
        open();
        auto result = run(showTotpDisableSheet(m_page, *m_api));
        fault("POST", "/auth/2fa/totp/disable/", 400, {{"code", {"Wrong code."}}});
        // Unlike the phone sheet, this one does not start with the focus in its first field.
        QVERIFY(!field("password")->inputHasFocus());
        type("password", demoPassword);
        type("code", QStringLiteral("  ") + QString::fromLatin1(standin::demoTotpCode) + QStringLiteral(" x"));
        // This code field keeps blanks and letters as typed, unlike the one in the setup sheet,
        // which reduces its text to six digits.
        QCOMPARE(field("code")->text(), QStringLiteral("  123456 x"));
        enter("code");
        waitIdle();
        QVERIFY(fieldMessage("code") || box());
        type("code", QStringLiteral(" ") + QString::fromLatin1(standin::demoTotpCode) + QStringLiteral(" "));
        // Queued after the first fault was used up, so the second attempt gets the empty success
        // that closes the sheet.
        fault("POST", "/auth/2fa/totp/disable/", 204, Json());
        enter("code");
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional(true));
    }

    // Wide and narrow windows, light and dark themes, and Arabic for the right-to-left layout. The
    // row name becomes part of the picture's name, so renaming a row renames its pictures.
    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("1100-light") << 1100 << false << "en";
        QTest::newRow("480-dark") << 480 << true << "en";
        QTest::newRow("1100-dark") << 1100 << true << "en";
        QTest::newRow("480-light-ar") << 480 << false << "ar";
        QTest::newRow("1100-light-ar") << 1100 << false << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        open(width);
        // Theme and language are set before the first sheet opens, so each sheet is built with
        // them already in force.
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        // Runs pending events first, so that layout and texts have settled when the picture is
        // taken.
        auto shot = [&](const char *name) {
            QApplication::processEvents();
            app().snapshot(QStringLiteral("security_sheet_%1_%2").arg(QString::fromLatin1(name), tag));
        };
        // Waits until the overlay is really gone; otherwise the next lookups through sheet() could
        // still find the old one.
        auto closeTop = [] {
            ModalOverlay::top()->close();
            QTRY_VERIFY(!ModalOverlay::top());
        };

        run(showPasswordSheet(m_page, *m_api));
        fault("POST", "/auth/password/", 400, {{"password", {"This password is too short."}}, {"detail", ""}});
        press("submit");
        waitIdle();
        shot("password");
        closeTop();

        run(showPhoneLinkSheet(m_page, *m_api));
        type("phone", QStringLiteral("998901112233"));
        shot("phone_number");
        // Three methods are offered so that the picture of the code step includes the proof chips.
        fault("POST", "/auth/phone/", 200,
              {{"masked_phone", "+998 ** *** 22 33"}, {"resend_in", 60}, {"bot_url", "https://t.me/x"},
               {"current_methods", {"telegram", "totp", "session"}}});
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(field("code")->isVisibleTo(sheet()));
        shot("phone_code");
        closeTop();

        run(showPhoneUnlinkSheet(m_page, *m_api, true));
        shot("unlink_password");
        fault("DELETE", "/auth/phone/", 200, {{"current_methods", {"telegram", "session"}}, {"resend_in", 60}});
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(part("ProofBlock")->isVisibleTo(sheet()));
        shot("unlink_proof");
        closeTop();

        runVoid(showTotpSetupSheet(m_page, *m_api));
        shot("totp_password");
        type("password", demoPassword);
        press("submit");
        QTRY_VERIFY(part("qr"));
        shot("totp_setup");
        // Scripted so that the made-up code 123456 is accepted and the same recovery codes appear
        // in every picture.
        fault("POST", "/auth/2fa/totp/enable/", 200,
              {{"recovery_codes", {"k7qm-2xpd", "w9tn-4hcz", "b3rf-8jve", "m6ys-5gua", "p2lk-7wqe", "d8nx-3vtb"}}});
        type("code", QStringLiteral("123456"));
        press("submit");
        QTRY_VERIFY(part("recoveryCodes"));
        shot("totp_recovery");
        closeTop();

        run(showTotpDisableSheet(m_page, *m_api));
        shot("totp_disable");
        closeTop();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSecuritySheets)
#include "test_security_sheets.moc"
