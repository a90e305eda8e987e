// The security page under the program's own router and root view, against the stand-in.
#include "app/shell/app_scaffold.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/format/date_formatting.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "features/settings/presentation/security_cards.h"
#include "features/settings/presentation/security_screen.h"
#include "l10n/app_localizations.h"
#include "standin/demo_accounts.h"
#include "support/app_fixture.h"
#include "support/secret_scan.h"
#include "support/totp_code.h"

#include <httplib.h>

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Json;

namespace {

// Held as a QString so that it can be typed into fields and searched for by the secret scan
// without converting it at each use.
const QString demoPassword = QString::fromLatin1(standin::demoPassword);

// Drops the Unicode isolate marks U+2066 to U+2069, which are invisible on screen but would make a
// comparison with a plain literal fail. The text is taken by value because remove() edits the
// string in place.
QString plain(QString text)
{
    return text.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
}

// Gives the UTC time the stated number of seconds from now, negative for the past, as ISO text in
// whole seconds. Times relative to now keep texts such as "1 hour ago" stable whenever the tests
// run.
std::string isoIn(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate).toStdString();
}

// Builds one entry of the "/auth/sessions/" answer. The keys in extra are merged last, so they
// replace a default or add a key: {"country", ""} blanks "Uzbekistan", and {"trusted_at", ...}
// adds a key the defaults do not have.
Json session(const char *id, const char *platform, bool current, Json extra = Json::object())
{
    // The default activity is 3720 seconds, or 62 minutes, ago. That is well clear of both the
    // one-hour and the two-hour limits, so the lines read "1 hour ago" however slowly a test runs.
    Json s = {{"id", id},          {"platform", platform}, {"ip", "10.1.2.3"},     {"country", "Uzbekistan"},
              {"is_mobile", false}, {"current", current},   {"last_active", isoIn(-3600 - 120)}};
    s.update(extra);
    return s;
}

} // namespace

// Every test builds an app of its own, through start() or, in snapshots(), directly, and cleanup()
// destroys it. A test first starts the app, then registers prepared answers, then opens the page,
// because the first load begins with the opening.
class TestSecurityPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // These accessors dereference m_app without a check, so they may be called only once a test
    // has created the app.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }
    AppRouter &router() { return m_app->router(); }

    void answer(const std::string &method, const std::string &path, int status, const Json &body, int times = 1)
    {
        standin::Fault f;
        f.method = method;
        f.path = path;
        f.status = status;
        // A null body is sent as no body at all; dump() would turn it into the four characters
        // "null".
        f.body = body.is_null() ? std::string() : body.dump();
        f.times = times;
        server().addFault(f);
    }

    // Signs in and shows the window but leaves the page closed, so that a test can still register
    // answers for the first load.
    void start(const QString &login = QStringLiteral("dilnoza"), int width = 1100)
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        // This account has the authenticator enabled, so its sign-in also needs a method and a
        // code; the other logins go through the fixture's shorter sign-in.
        if (login == QLatin1String("tmercer"))
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("totp"),
                                       QString::fromLatin1(standin::demoTotpCode)));
        else
            m_app->signIn(login);
        m_app->show();
    }
    // The page opened through the router, once its first load has ended.
    SecurityScreen *open(const QString &query = QString())
    {
        router().push(QStringLiteral("/settings/security") + query);
        // The QTRY macros leave the enclosing function with a bare return, which does not compile
        // in a function that returns a pointer, hence the void lambda. After a failed wait only
        // the lambda ends, and open() still returns whatever page() finds, possibly null.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(page() && page()->isVisible(), 5000);
            QTRY_VERIFY(!page()->isLoading());
        }();
        return page();
    }
    // Searches the widget tree anew on every call, so the result follows the page as it is created
    // and destroyed. The loop returns on its first pass; with no page open it does not run and the
    // result is null.
    SecurityScreen *page() const
    {
        for (SecurityScreen *screen : m_app->root->findChildren<SecurityScreen *>())
            return screen;
        return nullptr;
    }
    // For tests that need no prepared answer for the first load; the others call start() and
    // open() themselves with answer() in between.
    SecurityScreen *startAndOpen(const QString &login = QStringLiteral("dilnoza"))
    {
        start(login);
        return open();
    }

    // Returns the content of the topmost overlay, or null when none is open. Overlays are found
    // through a static call, so this and the helpers built on it do not depend on m_app.
    static QWidget *modal()
    {
        ModalOverlay *top = ModalOverlay::top();
        return top ? top->content() : nullptr;
    }
    // Gives an empty text when there is no modal or it has no title label, so a comparison fails
    // with a message instead of dereferencing null.
    static QString modalTitle()
    {
        auto *label = modal() ? modal()->findChild<QLabel *>(QStringLiteral("modalTitle")) : nullptr;
        return label ? label->text() : QString();
    }
    // The cast gives null for any other kind of modal as well as for none, so an open sheet is not
    // taken for a confirmation.
    static ConfirmDialog *confirmation() { return qobject_cast<ConfirmDialog *>(modal()); }
    // Waits for the dialog, presses one of its buttons and waits until it has gone, so the caller
    // goes on with the dialog out of the way. It does not wait for the request that a "yes"
    // starts; callers wait for its outcome themselves.
    static void answerConfirmation(bool yes)
    {
        QTRY_VERIFY(confirmation());
        (yes ? confirmation()->confirmButton() : confirmation()->cancelButton())->activate();
        QTRY_VERIFY(!confirmation());
    }
    // An empty text means that no toast is showing, which lets tests poll for a message before it
    // has appeared.
    QString toast() const
    {
        Toast *t = currentToast(page());
        return t ? t->message() : QString();
    }
    // The texts are looked up through the page, so the page has to be open when this is called.
    const AppLocalizations &l10n() const { return L10nContext::l10n(page()); }
    // Tests compare this count before and after an action to tell whether the page loaded its data
    // again.
    size_t sessionLoads() const { return m_app->server->requestCount("GET", "/auth/sessions/"); }

    // Sheet fields by their object names.
    template <typename T = QWidget> static T *part(const char *name)
    {
        // Finds a widget inside the top modal by object name and type. The result is null when no
        // modal is open, and also when the name exists on a widget of another type.
        return modal() ? modal()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Replaces the whole text of a field. A failed check leaves this helper but not the calling
    // test, so the field name is used as the message to show which one was not found.
    static void type(const char *name, const QString &text)
    {
        auto *field = part<AppTextField>(name);
        QVERIFY2(field, name);
        field->setText(text);
    }
    static void press(const char *name)
    {
        // A sheet may still be busy with its previous step, so this waits until the button exists,
        // is enabled and is not loading. The button is looked up again in each poll because a
        // sheet can replace its content between steps.
        QTRY_VERIFY2(part<AppButton>(name) && part<AppButton>(name)->isEnabled() && !part<AppButton>(name)->isLoading(), name);
        part<AppButton>(name)->activate();
    }

private slots:
    // Qt Test runs this after every test function and data row, failed ones included. The open
    // overlay is shared static state, so one left behind would be seen by modal() in the next
    // test.
    void cleanup()
    {
        while (ModalOverlay *top = ModalOverlay::top())
            top->close();
        // Delivers the events queued by the closing overlays while the app they belong to still
        // exists; the app is destroyed only afterwards.
        QApplication::processEvents();
        m_app.reset();
    }

    // The sign-out buttons lose their action, and the notice appears, in just one case: the
    // current session has a trust moment that is still ahead. A past moment, no moment, or a
    // future moment on another session leaves them enabled.
    void sessionsCard_data()
    {
        // The list travels as JSON text because a test column needs a type known to Qt's meta-type
        // system; sessionsCard() parses it back.
        QTest::addColumn<QString>("sessions");
        QTest::addColumn<bool>("othersButton");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("notice");
        const auto list = [](std::initializer_list<Json> items) { return QString::fromStdString(Json(items).dump()); };
        QTest::newRow("one") << list({session("1", "Linux", true)}) << false << true << false;
        // The trust moment lies 60 seconds ahead, which leaves room for the app to start and the
        // page to load before it passes.
        QTest::newRow("trusted in a minute")
            << list({session("1", "Linux", true, {{"trusted_at", isoIn(60)}}), session("2", "iPhone", false)}) << true << false
            << true;
        QTest::newRow("trusted a minute ago")
            << list({session("1", "Linux", true, {{"trusted_at", isoIn(-60)}}), session("2", "iPhone", false)}) << true << true
            << false;
        QTest::newRow("no trust moment") << list({session("1", "Linux", true), session("2", "iPhone", false)}) << true << true
                                         << false;
        // The first session has a trust moment ten minutes ahead but is not the current one, so it
        // must not hold anything back.
        QTest::newRow("none current")
            << list({session("1", "Linux", false, {{"trusted_at", isoIn(600)}}), session("2", "iPhone", false)}) << true << true
            << false;
    }
    void sessionsCard()
    {
        QFETCH(QString, sessions);
        QFETCH(bool, othersButton);
        QFETCH(bool, enabled);
        QFETCH(bool, notice);
        start();
        const Json list = Json::parse(sessions.toStdString());
        answer("GET", "/auth/sessions/", 200, list);
        SecurityScreen *screen = open();
        QVERIFY(screen->data());
        QCOMPARE(screen->sessionLines().size(), qsizetype(list.size()));
        // One device and several devices use different wording, so the expected text is chosen by
        // the length of the list.
        QCOMPARE(screen->sessionsCard()->subtitle(), list.size() == 1 ? QStringLiteral("Signed in on 1 device")
                                                                      : QStringLiteral("Signed in on %1 devices").arg(list.size()));
        QCOMPARE(bool(screen->signOutOthersButton()), othersButton);
        QVERIFY(screen->signOutEverywhereButton());
        // While the device is not yet trusted the button stays on the card but carries no action,
        // so its presence and its action are checked separately.
        QCOMPARE(screen->signOutEverywhereButton()->hasGivenAction(), enabled);
        if (othersButton)
            QCOMPARE(screen->signOutOthersButton()->hasGivenAction(), enabled);
        QCOMPARE(bool(screen->trustNotice()), notice);
        if (notice) {
            // Read only in rows that expect the notice, since others, such as "one", have no trust
            // moment to dereference.
            const QDateTime at = *screen->data()->trustedAt();
            QCOMPARE(plain(screen->trustNotice()->text()),
                     QStringLiteral("For your safety, this device can sign out other devices from ")
                         + DateFormatting(QStringLiteral("en")).formatDateTime(at) + QStringLiteral(". You can always sign out of this one."));
        }
        for (int i = 0; i < screen->sessionLines().size(); ++i) {
            SecurityLine *line = screen->sessionLines()[i];
            const bool current = list[i]["current"].get<bool>();
            // The current session has no sign-out button on its own line; its badge marks it
            // instead.
            QCOMPARE(bool(line->button()), !current);
            if (line->button())
                QCOMPARE(line->button()->hasGivenAction(), enabled);
            QCOMPARE(line->badge() ? line->badge()->label() : QString(), current ? QStringLiteral("This device") : QString());
            // All sessions here share the same "last_active" of 62 minutes ago, so "Active now"
            // must come from the current flag and not from the time.
            QVERIFY(line->subtitle().endsWith(current ? QStringLiteral(" · Active now") : QStringLiteral(" · 1 hour ago")));
        }
    }

    // Empty texts and a missing "last_active"; the confirmation names the device, as plain text.
    void sessionLineTexts_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("lastActive");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("confirmTitle");
        // With platform, country and address all empty, the title, the location and the
        // confirmation each fall back to a general wording.
        QTest::newRow("unknown") << "" << "" << "" << true << "Unknown device" << "Unknown location · 1 hour ago"
                                 << "Sign out this device?";
        // Without "last_active" the time part is empty but the separator stays, so the subtitle
        // ends in "· " after the country.
        QTest::newRow("no last active") << "Mac" << "Japan" << "" << false << "Mac" << "Japan · " << "Sign out Mac?";
        // The empty country makes the address stand in as the location, and the tags in the
        // platform must be shown as typed.
        QTest::newRow("markup") << "<b>R&D</b> box" << "" << "10.0.0.9" << true << "<b>R&D</b> box" << "10.0.0.9 · 1 hour ago"
                                << "Sign out <b>R&D</b> box?";
    }
    void sessionLineTexts()
    {
        QFETCH(QString, platform);
        QFETCH(QString, country);
        QFETCH(QString, ip);
        QFETCH(bool, lastActive);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, confirmTitle);
        start();
        // The temporary UTF-8 buffer lives until the end of this statement, long enough for
        // session() to copy the name into the JSON.
        Json other = session("7", platform.toUtf8().constData(), false,
                             {{"country", country.toStdString()}, {"ip", ip.toStdString()}});
        // The key is removed rather than blanked, to cover an answer that does not contain it at
        // all.
        if (!lastActive)
            other.erase("last_active");
        answer("GET", "/auth/sessions/", 200, Json::array({session("1", "Linux", true), other}));
        SecurityScreen *screen = open();
        SecurityLine *line = screen->sessionLines().at(1);
        QCOMPARE(line->title(), title);
        QCOMPARE(line->subtitle(), subtitle);
        QCOMPARE(line->icon(), AppIcons::monitor);
        line->button()->activate();
        QTRY_VERIFY(confirmation());
        QCOMPARE(plain(modalTitle()), confirmTitle);
        // A QLabel left on its default format would detect the tags and render the device name as
        // rich text.
        QCOMPARE(modal()->findChild<QLabel *>(QStringLiteral("modalTitle"))->textFormat(), Qt::PlainText);
        answerConfirmation(false);
        // Cancelling must not reach the server, so the device's own path is checked for no DELETE
        // at all.
        QCOMPARE(server().requestCount("DELETE", "/auth/sessions/7/"), size_t(0));
    }

    // The icon and title follow the kind, while the badge and its tone follow the result. A result
    // such as "pending" that is neither success nor failure reads as "Not finished" in the neutral
    // tone.
    void activityCard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("result");
        QTest::addColumn<AppIcons>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<BadgeTone>("tone");
        QTest::newRow("failed reset") << "reset" << "failed" << AppIcons::lock << "Password reset" << "Failed" << BadgeTone::danger;
        QTest::newRow("sign-in") << "login" << "success" << AppIcons::logout << "Sign-in" << "Success" << BadgeTone::success;
        QTest::newRow("unknown result") << "login" << "pending" << AppIcons::logout << "Sign-in" << "Not finished"
                                        << BadgeTone::neutral;
    }
    void activityCard()
    {
        QFETCH(QString, kind);
        QFETCH(QString, result);
        QFETCH(AppIcons, icon);
        QFETCH(QString, title);
        QFETCH(QString, badge);
        QFETCH(BadgeTone, tone);
        start();
        // The same instant as in the answer below. The expected subtitle is formatted from it with
        // DateFormatting, so the test does not fix the date format itself.
        const QDateTime when = QDateTime::fromString(QStringLiteral("2026-03-04T10:15:00Z"), Qt::ISODate);
        // The first event has empty texts and the second leaves the keys out. Both read "Unknown
        // device", but the first still has an address to use as its location, while the second has
        // neither location nor time.
        answer("GET", "/auth/activity/", 200,
               Json::array({{{"kind", kind.toStdString()}, {"when", "2026-03-04T10:15:00Z"}, {"platform", ""},
                             {"ip", "5.6.7.8"}, {"country", ""}, {"result", result.toStdString()}},
                            {{"kind", kind.toStdString()}, {"result", result.toStdString()}}}));
        SecurityScreen *screen = open();
        QCOMPARE(screen->eventLines().size(), 2);
        for (SecurityLine *line : screen->eventLines()) {
            QCOMPARE(line->icon(), icon);
            QCOMPARE(line->title(), title);
            QCOMPARE(line->badge()->label(), badge);
            QCOMPARE(line->badge()->tone(), tone);
            QVERIFY(!line->button());
        }
        QCOMPARE(screen->eventLines()[0]->subtitle(),
                 QStringLiteral("Unknown device · 5.6.7.8 · ") + DateFormatting(QStringLiteral("en")).formatDateTime(when));
        QCOMPARE(screen->eventLines()[1]->subtitle(), QStringLiteral("Unknown device · Unknown location · "));
        QVERIFY(!screen->activityEmpty());
    }

    // An empty list is a successful load, so the card stays and holds the empty state as its
    // direct child.
    void noActivityShowsTheEmptyState()
    {
        start();
        answer("GET", "/auth/activity/", 200, Json::array());
        SecurityScreen *screen = open();
        QVERIFY(screen->eventLines().isEmpty());
        QVERIFY(screen->activityEmpty());
        QCOMPARE(screen->activityEmpty()->parentWidget(), screen->activityCard());
    }

    // The stand-in's own lists: the real sign-in first and current, its activity newest first.
    void realSessionsAndActivity()
    {
        SecurityScreen *screen = startAndOpen();
        const auto &sessions = screen->data()->sessions;
        QCOMPARE(sessions.size(), size_t(3));
        QVERIFY(sessions[0].current);
        QCOMPARE(std::count_if(sessions.begin(), sessions.end(), [](const auto &s) { return s.current; }), 1);
        QVERIFY(sessions[1].isMobile);
        QCOMPARE(screen->sessionLines()[1]->icon(), AppIcons::smartphone);
        const auto &events = screen->data()->events;
        // Several events are needed for the order check below to mean anything.
        QVERIFY(events.size() >= 5);
        QCOMPARE(events[0].result, SignInResult::success);
        // Compares neighbours, which is enough to prove the whole list is newest first. Equal
        // times are allowed, and each event must have a time because it is dereferenced.
        for (size_t i = 1; i < events.size(); ++i)
            QVERIFY(*events[i - 1].when >= *events[i].when);
    }

    // The query asks for the phone sheet, but it opens only for the account that is not verified,
    // and it does so even when the page's own data failed to load.
    void sheetOnOpen_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("verified") << "dilnoza" << false << false;
        QTest::newRow("not verified") << "lena_w" << false << true;
        QTest::newRow("not verified, failed load") << "lena_w" << true << true;
    }
    void sheetOnOpen()
    {
        QFETCH(QString, login);
        QFETCH(bool, loadFails);
        QFETCH(bool, sheet);
        start(login);
        // Only the activity request fails here while the sessions request succeeds, yet data()
        // stays empty: one failed part fails the whole first load.
        if (loadFails)
            answer("GET", "/auth/activity/", 500, {{"detail", "Down."}});
        SecurityScreen *screen = open(QStringLiteral("?phone=1"));
        // The request from the query is recorded for the verified account too; whether the sheet
        // opens is decided separately.
        QVERIFY(screen->linkPhoneOnOpen());
        QCOMPARE(bool(screen->data()), !loadFails);
        if (sheet)
            QTRY_VERIFY(modal() && modal()->objectName() == QStringLiteral("PhoneLinkSheet"));
        else
            QVERIFY(!modal());
    }

    void revokeOne()
    {
        SecurityScreen *screen = startAndOpen();
        const int lines = int(screen->sessionLines().size());
        QVERIFY(lines >= 2);
        // The id is copied before the sign-out because the list it comes from is replaced
        // afterwards.
        const QString id = screen->data()->sessions[1].id;
        screen->sessionLines()[1]->button()->activate();
        answerConfirmation(true);
        QTRY_COMPARE(screen->sessionLines().size(), lines - 1);
        QCOMPARE(server().requestCount("DELETE", "/auth/sessions/" + id.toStdString() + "/"), size_t(1));
        QTRY_COMPARE(toast(), QStringLiteral("Device signed out."));
    }

    void revokeFailureKeepsTheList()
    {
        SecurityScreen *screen = startAndOpen();
        const int lines = int(screen->sessionLines().size());
        const size_t loads = sessionLoads();
        const QString id = screen->data()->sessions[1].id;
        answer("DELETE", "/auth/sessions/" + id.toStdString() + "/", 500, {{"detail", "Try again later."}});
        screen->sessionLines()[1]->button()->activate();
        answerConfirmation(true);
        QTRY_COMPARE(toast(), QStringLiteral("Try again later."));
        // By the time the toast is up the request has ended, so an unchanged count shows that the
        // failure did not trigger a reload.
        QCOMPARE(sessionLoads(), loads);
        QCOMPARE(screen->sessionLines().size(), lines);
    }

    void revokeOthersKeepsThisDevice()
    {
        SecurityScreen *screen = startAndOpen();
        QVERIFY(screen->signOutOthersButton());
        screen->signOutOthersButton()->activate();
        QTRY_VERIFY(confirmation());
        QCOMPARE(modalTitle(), QStringLiteral("Sign out other devices?"));
        answerConfirmation(true);
        QTRY_COMPARE(screen->sessionLines().size(), 1);
        QVERIFY(screen->data()->sessions[0].current);
        // With only the current session left there is nobody else to sign out, so the button goes
        // away with the list.
        QVERIFY(!screen->signOutOthersButton());
        QCOMPARE(app().services->auth().status(), AuthStatus::signedIn);
    }

    // The service refuses sign-outs from a device signed in a moment ago.
    void tooNewSessionIsRefused()
    {
        start();
        // The delay is set after the first sign-in, so the test signs out and in again to get a
        // session that is 3600 seconds short of being trusted.
        server().withState([](standin::State &state) { state.sessionTrustDelay = 3600; });
        app().signOut();
        app().signIn();
        SecurityScreen *screen = open();
        QVERIFY(screen->trustNotice());
        QVERIFY(!screen->signOutEverywhereButton()->hasGivenAction());
        const auto tokens = server().signIn(1);
        // The page offers no action at this point, so the request is sent directly, showing that
        // the rule is enforced by the service and not just by the buttons.
        httplib::Client client(server().origin());
        const auto refused = client.Post("/auth/sessions/revoke-others/", {{"Authorization", "Bearer " + app().services->auth().accessToken()->toStdString()}}, "", "application/json");
        // The result is empty when no answer arrived, so it is checked before its status is read.
        QVERIFY(refused);
        QCOMPARE(refused->status, 403);
        QVERIFY(refused->body.find("session_too_new") != std::string::npos);
        // A token made without a sign-in counts as trusted.
        const auto allowed = client.Post("/auth/sessions/revoke-others/", {{"Authorization", "Bearer " + tokens.access}}, "", "application/json");
        QCOMPARE(allowed->status, 204);
    }

    void signOutEverywhere()
    {
        SecurityScreen *screen = startAndOpen();
        // Turns null by itself when the page is destroyed, which lets the end of the test check
        // that leaving for the login page really deleted it.
        QPointer<SecurityScreen> guard(screen);
        // The token is copied now because signing out removes it from the controller; the copy is
        // tried against the service at the end.
        const std::string refresh = app().services->auth().refreshToken()->toStdString();
        // The counters start above zero and the event stream starts open, since otherwise finding
        // them at zero after the sign-out would prove nothing.
        app().services->setUnreadMessages({{1, 3}});
        app().services->unreadNotifications.set(4);
        app().services->followLiveUpdates();
        QTRY_COMPARE(server().openEventStreams(), 1);
        screen->signOutEverywhereButton()->activate();
        QTRY_VERIFY(confirmation());
        QCOMPARE(modalTitle(), QStringLiteral("Sign out everywhere?"));
        answerConfirmation(true);
        QTRY_COMPARE(router().location(), QStringLiteral("/login"));
        QCOMPARE(server().requestCount("POST", "/auth/logout/all/"), size_t(1));
        QCOMPARE(app().services->auth().status(), AuthStatus::signedOut);
        QVERIFY(!app().services->auth().accessToken() && !app().services->auth().refreshToken()
                && !app().services->auth().account());
        QVERIFY(!app().credentials->item(AuthController::sessionItem));
        QCOMPARE(app().services->unreadMessages.value(), 0);
        QCOMPARE(app().services->unreadNotifications.value(), 0);
        QTRY_COMPARE(server().openEventStreams(), 0);
        QTRY_VERIFY(!guard);
        httplib::Client client(server().origin());
        // Tries the old refresh token from outside the app: 401 shows that the service dropped it,
        // not merely that the app forgot it. The local name hides the answer() helper for the rest
        // of this function.
        const auto answer = client.Post("/auth/refresh/", Json{{"refresh", refresh}}.dump(), "application/json");
        QCOMPARE(answer->status, 401);
    }

    void signOutEverywhereFailureOrCancelKeepsTheUserIn_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("500") << true;
    }
    void signOutEverywhereFailureOrCancelKeepsTheUserIn()
    {
        QFETCH(bool, confirm);
        SecurityScreen *screen = startAndOpen();
        // Registered in both rows; in the "cancel" row no request is sent, so it stays unused.
        answer("POST", "/auth/logout/all/", 500, {{"detail", "Try again later."}});
        screen->signOutEverywhereButton()->activate();
        answerConfirmation(confirm);
        if (confirm)
            QTRY_COMPARE(toast(), QStringLiteral("Try again later."));
        // Gives work already queued a chance to run, so that a stray request or navigation would
        // show up in the checks below.
        QApplication::processEvents();
        QCOMPARE(server().requestCount("POST", "/auth/logout/all/"), size_t(confirm ? 1 : 0));
        QCOMPARE(app().services->auth().status(), AuthStatus::signedIn);
        QVERIFY(app().credentials->item(AuthController::sessionItem));
        QCOMPARE(router().location(), QStringLiteral("/settings/security"));
    }

    void failedFirstLoadThenRetry()
    {
        start();
        // The failure is used once, so the retry further down reaches the normal answer.
        answer("GET", "/auth/sessions/", 500, {{"detail", "Down."}});
        SecurityScreen *screen = open();
        auto *error = qobject_cast<ErrorState *>(screen->view());
        QVERIFY(error);
        QVERIFY(error->findChild<DisplayText *>());
        // The texts are set once the state is shown.
        auto shown = [error] {
            QStringList texts;
            for (DisplayText *text : error->findChildren<DisplayText *>())
                texts << text->text();
            return texts;
        };
        // The texts are collected again in each poll, and the failure message lists those found,
        // joined with bars.
        QTRY_VERIFY2(shown().contains(l10n().errGeneric()), qPrintable(shown().join(QStringLiteral(" | "))));
        error->retryButton()->activate();
        QTRY_VERIFY(screen->data());
        QTRY_VERIFY(qobject_cast<PullToRefresh *>(screen->view()));
        QVERIFY(screen->signInCard() && screen->sessionsCard() && screen->activityCard());
    }

    void failedReloadKeepsTheCards()
    {
        SecurityScreen *screen = startAndOpen();
        QWidget *list = screen->view();
        const int lines = int(screen->sessionLines().size());
        answer("GET", "/auth/activity/", 500, {{"detail", "Down."}});
        // Runs a reload directly and waits for it to end. The failing answer was registered after
        // the page had loaded, so it hits this reload and not the first one.
        test::await(screen->_load());
        QVERIFY(screen->loadError());
        // Compares the widget itself, not just its type: after a failed reload the cards stay in
        // place instead of being rebuilt or replaced by the error view.
        QCOMPARE(screen->view(), list);
        QCOMPARE(screen->sessionLines().size(), lines);
        QVERIFY(!toast().size());
    }

    // The statuses come one per row, in the order password, authenticator, phone. The button
    // labels of all rows are joined into one list, so the phone row supplies the last two.
    void signInCardFollowsTheAccount_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("phone, no authenticator") << "dilnoza" << QStringList{"", "", "Connected"}
                                                 << QStringList{"Change password", "Set up", "Change", "Disconnect"};
        QTest::newRow("authenticator") << "tmercer" << QStringList{"", "Enabled", "Connected"}
                                       << QStringList{"Change password", "Disable", "Change", "Disconnect"};
    }
    void signInCardFollowsTheAccount()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, buttons);
        start(login);
        SecurityScreen *screen = open();
        QStringList shown, labels;
        for (SettingRow *row : screen->settingRows()) {
            shown << row->status();
            for (AppButton *button : row->buttons())
                labels << button->label();
        }
        QCOMPARE(shown, statuses);
        QCOMPARE(labels, buttons);
        QCOMPARE(screen->settingRows()[0]->subtitle(), QStringLiteral("Use a strong password you don't use elsewhere."));
        QVERIFY(screen->settingRows()[2]->subtitle().contains(QStringLiteral("****")));
    }

    // Keys of the wrong kind read as absent; the masked phone stays plain text.
    void oddAccountKeys()
    {
        start();
        // Starts from the real account so that only the keys under test are odd and the rest of
        // the answer stays valid.
        Json me = app().services->auth().account()->json();
        me["two_factor"] = "yes";
        me["phone_masked"] = 5;
        // 7260 seconds, or two hours and one minute, so the text reads "2 hours ago" with a
        // margin.
        me["password_changed_at"] = isoIn(-2 * 3600 - 60);
        answer("GET", "/auth/me/", 200, me, 0);
        SecurityScreen *screen = open();
        QCOMPARE(screen->settingRows()[0]->subtitle(), QStringLiteral("Last changed 2 hours ago."));
        // The text "yes" is not a true value, so the authenticator counts as off; in the same way
        // the number 5 leaves the phone row with its "off" hint.
        QCOMPARE(screen->settingRows()[1]->status(), QString());
        QCOMPARE(screen->settingRows()[2]->subtitle(), l10n().settingsPhoneOffHint());
        me["phone_masked"] = "<i>+998</i>&90";
        // Removes the first account answer, so that the second one is what the reload receives.
        server().clearFaults();
        answer("GET", "/auth/me/", 200, me, 0);
        test::await(screen->_load());
        QCOMPARE(plain(screen->settingRows()[2]->subtitle()),
                 QStringLiteral("<i>+998</i>&90 — sign in with it; codes and password reset come to Telegram."));
    }

    void passwordSheetThenToastAndReload()
    {
        SecurityScreen *screen = startAndOpen();
        // Counted after the first load, so loads + 1 below means exactly one reload following the
        // password change.
        const size_t loads = sessionLoads();
        screen->settingRows()[0]->buttons()[0]->activate();
        QTRY_VERIFY(modal() && modal()->objectName() == QStringLiteral("PasswordSheet"));
        type("old_password", demoPassword);
        type("password", QStringLiteral("fresh-pass-31"));
        type("password2", QStringLiteral("fresh-pass-31"));
        press("submit");
        QTRY_COMPARE(toast(), QStringLiteral("Password changed. Other devices were signed out."));
        QTRY_COMPARE(sessionLoads(), loads + 1);
        QTRY_COMPARE(screen->sessionLines().size(), 1);
    }

    // A whole settings session through the page; nothing secret is left anywhere afterwards.
    void secretScanOfAWholeSession()
    {
        // Created before the app starts, so that it exists for the whole session, the sign-in
        // included.
        test::SecretScan scan;
        start(QStringLiteral("lena_w"));
        scan.addFile(app().dir.filePath(QStringLiteral("p.ini")));
        QStringList secrets{demoPassword};
        // Adds the tokens and the stored session record as they are at the moment of the call. It
        // runs after the sign-in and again just before the final sign-out, because the tokens may
        // have changed in between and are gone afterwards.
        const auto keepTokens = [&] {
            secrets << *app().services->auth().accessToken() << *app().services->auth().refreshToken();
            if (const auto record = app().credentials->item(AuthController::sessionItem))
                secrets << *record;
        };
        keepTokens();
        SecurityScreen *screen = open();
        // Looks the row up on each use, since a reload may replace the rows and leave a kept
        // pointer dangling.
        const auto row = [&](int i) { return screen->settingRows()[i]; };

        const QString newPassword = QStringLiteral("scan-pass-8812");
        secrets << newPassword;
        row(0)->buttons()[0]->activate();
        QTRY_VERIFY(part<AppTextField>("old_password"));
        type("old_password", demoPassword);
        type("password", newPassword);
        type("password2", newPassword);
        press("submit");
        QTRY_VERIFY(!modal());

        row(2)->buttons()[0]->activate();
        QTRY_VERIFY(part<AppTextField>("phone"));
        type("phone", QStringLiteral("+4915112345678"));
        type("password", newPassword);
        press("submit");
        // The code field may already be in the sheet while hidden, so finding it is not enough; it
        // must be visible within the sheet before the code is typed.
        QTRY_VERIFY(part<AppTextField>("code") && part<AppTextField>("code")->isVisibleTo(modal()));
        type("code", QString::fromLatin1(standin::demoTelegramCode));
        press("submit");
        QTRY_VERIFY(!modal());
        QTRY_COMPARE(row(2)->status(), l10n().settingsConnected());

        row(1)->buttons()[0]->activate();
        QTRY_VERIFY(part<AppTextField>("password"));
        type("password", newPassword);
        press("submit");
        QTRY_VERIFY(part<QLabel>("secret"));
        const QString secret = part<QLabel>("secret")->text();
        secrets << secret;
        // The code is computed from the secret shown in the sheet, as an authenticator app would
        // do.
        type("code", test::totpAt(secret, QDateTime::currentSecsSinceEpoch()));
        press("submit");
        QTRY_VERIFY(part("recoveryCodes"));
        // The recovery codes are shown in labels, and the text of every one joins the list of
        // secrets to search for.
        for (QLabel *label : part("recoveryCodes")->findChildren<QLabel *>())
            secrets << label->text();
        press("submit");
        QTRY_VERIFY(!modal());
        QTRY_COMPARE(row(1)->status(), l10n().settingsEnabled());

        // The authenticator is on by now, so the row's first button is the one that disables it.
        row(1)->buttons()[0]->activate();
        QTRY_VERIFY(part<AppTextField>("code"));
        type("password", newPassword);
        // The next step's code: the one just used is spent.
        type("code", test::totpAt(secret, QDateTime::currentSecsSinceEpoch() + 30));
        press("submit");
        QTRY_VERIFY(!modal());
        QTRY_COMPARE(row(1)->status(), QString());

        // The password change signed the other devices out; another one signs in.
        httplib::Client other(server().origin());
        // The sign-in takes three requests. The "auth" value from the first ties the password and
        // the code to the same attempt.
        const auto flow = other.Post("/auth/login/", Json{{"login", "lena_w"}}.dump(), "application/json");
        const std::string auth = Json::parse(flow->body)["auth"];
        const auto signedIn = other.Post("/auth/login/password/",
                                         Json{{"auth", auth}, {"password", newPassword.toStdString()}}.dump(), "application/json");
        QVERIFY2(signedIn && signedIn->status == 200, signedIn ? signedIn->body.c_str() : "no answer");
        // The linked Telegram is the second step now.
        const auto verified = other.Post("/auth/login/verify/",
                                         Json{{"auth", auth}, {"method", "telegram"}, {"code", standin::demoTelegramCode}}.dump(),
                                         "application/json");
        QCOMPARE(verified->status, 200);
        // The page does not know about a sign-in made elsewhere, so it is reloaded before the
        // button for other devices is expected.
        test::await(screen->_load());
        QVERIFY(screen->signOutOthersButton());
        screen->signOutOthersButton()->activate();
        answerConfirmation(true);
        QTRY_VERIFY(!screen->signOutOthersButton());
        keepTokens();
        screen->signOutEverywhereButton()->activate();
        answerConfirmation(true);
        QTRY_COMPARE(router().location(), QStringLiteral("/login"));
        app().services->settings().setThemeMode(ThemeMode::dark); // something is written to the preferences
        // The scan comes last, after the sign-out and the preference write, so it covers what the
        // whole session left behind.
        const QStringList leaks = scan.leaks(secrets);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        QVERIFY(app().credentials->items.empty());
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Two states, two widths and two themes give eight rows. The tag, for example
        // "trusted-480-dark", also ends up in the image name.
        for (const char *state : {"trusted", "untrusted"})
            for (int width : {480, 1100})
                for (bool dark : {false, true})
                    QTest::addRow("%s-%d-%s", state, width, dark ? "dark" : "light") << state << width << dark << "en";
        // Arabic runs right to left, so these rows capture the mirrored layout at both widths.
        QTest::newRow("trusted-ar") << "trusted" << 1100 << false << "ar";
        QTest::newRow("untrusted-ar-480") << "untrusted" << 480 << true << "ar";
        QTest::newRow("loading") << "loading" << 1100 << false << "en";
        QTest::newRow("error") << "error" << 480 << true << "en";
    }
    void snapshots()
    {
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        // Builds the app without start() because the theme and language have to be set between the
        // sign-in and the first showing.
        m_app = std::make_unique<test::HostedApp>(width, 760);
        app().signIn();
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        app().show();
        // The trust moment is an hour ahead, so the notice is in the picture. The three sessions
        // cover the current device, a mobile one, and one with no name or location.
        if (state == QLatin1String("untrusted"))
            answer("GET", "/auth/sessions/", 200,
                   Json::array({session("1", "Linux x86_64", true, {{"trusted_at", isoIn(3600)}}),
                                session("2", "iPhone 15 · iOS 18", false, {{"is_mobile", true}}),
                                session("3", "", false, {{"country", ""}, {"ip", ""}})}));
        if (state == QLatin1String("error"))
            answer("GET", "/auth/sessions/", 500, Json());
        if (state == QLatin1String("loading")) {
            standin::Fault slow;
            slow.method = "GET";
            slow.path = "/auth/sessions/";
            // Holds the answer back for two seconds so that the loading view is still up when the
            // picture is taken.
            slow.headDelay = 2s;
            server().addFault(slow);
            // Pushed directly because open() waits for the load to end, by which time the spinner
            // would be gone.
            router().push(QStringLiteral("/settings/security"));
            QTRY_VERIFY(page() && page()->isVisible());
            QVERIFY(qobject_cast<LoadingSpinner *>(page()->view()));
        } else {
            open();
        }
        const QString name = QStringLiteral("security-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        const QImage image = app().snapshot(name);
        // Checks only that a picture was made; its content is not compared with anything here.
        QVERIFY(!image.isNull());
        // Lets the delayed load finish before cleanup() destroys the app under it.
        if (state == QLatin1String("loading"))
            QTRY_VERIFY(!page()->isLoading());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSecurityPage)
#include "test_security_page.moc"
