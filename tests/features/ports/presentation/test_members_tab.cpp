// The members tab and the invite dialog on the port screen, in the signed-in shell, against the stand-in.
#include "core/network/api_exception.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/status_badge.h"
#include "features/ports/presentation/port_screen.h"
#include "features/ports/presentation/tabs/members_tab.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "support/app_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Removes the invisible isolates U+2068 and U+2069, so that names, subtitles and toasts can be
// compared with plain literals.
QString readable(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// The tab keeps one entry per row and uses null for a row without the control. The size of the
// list is therefore the number of rows, and only the entries that are not null are real switches.
int count(const QList<AppSwitch *> &list)
{
    return int(std::count_if(list.begin(), list.end(), [](auto *w) { return w != nullptr; }));
}
// The same count for the remove buttons, whose list also has a null for each row without one.
int count(const QList<AppIconButton *> &list)
{
    return int(std::count_if(list.begin(), list.end(), [](auto *w) { return w != nullptr; }));
}

// The row of a person by name.
int rowOf(MembersTab *tab, const QString &name)
{
    // The index found here is also used for switches() and removeButtons(), which run parallel to
    // the rows. It is valid only until the next reload, because rows can disappear. The first
    // match wins, and -1 means nobody has that name.
    for (int i = 0; i < tab->teamRows().size(); ++i)
        if (readable(tab->teamRows()[i]->name()->text()) == name)
            return i;
    return -1;
}

// Gives an empty text both for an unknown person and for a row without a subtitle, so a comparison
// fails cleanly instead of dereferencing null.
QString subtitleOf(MembersTab *tab, const QString &name)
{
    const int i = rowOf(tab, name);
    return i < 0 || !tab->teamRows()[i]->subtitle() ? QString() : readable(tab->teamRows()[i]->subtitle()->text());
}

// Types as a user does, so the field reports its changes.
void type(AppTextField *field, const QString &text)
{
    auto *line = field->findChild<QLineEdit *>();
    line->setFocus();
    // Selecting everything first makes the typed text replace the old content instead of being
    // added to it.
    line->selectAll();
    QTest::keyClicks(line, text);
}

// Without a toast the text is empty, which lets QTRY_COMPARE poll this function until one appears.
QString toastText(QWidget *context)
{
    Toast *toast = currentToast(context);
    return toast ? readable(toast->message()) : QString();
}

} // namespace

// The tests go through the real port screen: open() signs in, navigates to the members tab and
// waits for its first load. Conditions that must hold during that load are passed in as a
// function, while those for later requests are added to the server afterwards.
class TestMembersTab : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }

    // The before function runs when the server exists but nobody has signed in yet. Canned answers
    // and state changes made there are in place for the very first requests, which would be too
    // late after this method has returned.
    MembersTab *open(const QString &uid, const QString &login = QStringLiteral("dilnoza"), int width = 1100,
                     const std::function<void()> &before = {})
    {
        // Replaces the app of an earlier call, so tabs and dialogs obtained from that one must not
        // be used any more.
        m_app = std::make_unique<test::HostedApp>(width, 800);
        if (before)
            before();
        test::await(test::signInAs(app().services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        app().setLanguage(QStringLiteral("en")); // an account may bring its own
        app().show();
        // The list is opened first and the port pushed on top of it, so the port screen has a page
        // beneath it, as it has when a user comes from the list.
        app().router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        app().router().push(QStringLiteral("/ports/") + uid + QStringLiteral("?tab=members"));
        QApplication::processEvents();
        MembersTab *tab = nullptr;
        // The tab is looked up anew in each round because it need not exist right after the
        // navigation. If the time runs out the result can be null, hence the QVERIFY(tab) at the
        // start of most tests.
        QTest::qWaitFor([&] {
            tab = app().root->findChild<MembersTab *>();
            return tab && !tab->isLoading();
        }, 5000);
        return tab;
    }

    // Writes straight into the server's state. A null amount is stored as JSON null, meaning that
    // nothing is recorded, which the lock tests keep apart from "0.00". Call it before the tab
    // loads.
    void setMoney(long long portId, const char *paid, bool verified)
    {
        server().withState([&](standin::State &state) {
            auto &port = *state.port(portId);
            port["paid_amount"] = paid ? standin::Json(paid) : standin::Json();
            port["payment_verified"] = verified;
        });
    }

private slots:
    void cleanup() { m_app.reset(); }

    void viewers_data()
    {
        // The viewers are an owner, an admin and a plain member, each on an open or a closed port.
        // The note about who may add or remove people appears only for those who are not the
        // owner, and only while the port is open.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("invite");
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("invitations"); // -1: no card
        QTest::addColumn<QString>("inviteEnd");
        // Four people but three switches, because the owner's own row has none. On the closed port
        // below, the invitation is still listed but ends in a badge instead of a cancel button.
        QTest::newRow("owner, open") << "dilnoza" << "NQ4TZP" << "4 people" << true << 3 << 2 << "Cancel invitation";
        QTest::newRow("owner, closed") << "dilnoza" << "H3MV9C" << "2 people" << false << 0 << 1 << "Waiting";
        QTest::newRow("admin, open") << "tmercer" << "NQ4TZP"
                                     << "4 people · only the owner can add or remove members" << false << 0 << -1 << "";
        QTest::newRow("member, open") << "dilnoza" << "B7KW2R"
                                      << "3 people · only the owner can add or remove members" << false << 0 << -1 << "";
        QTest::newRow("member, closed") << "jpark" << "H3MV9C" << "2 people" << false << 0 << -1 << "";
    }
    void viewers()
    {
        QFETCH(QString, login);
        QFETCH(QString, uid);
        QFETCH(QString, header);
        QFETCH(bool, invite);
        QFETCH(int, switches);
        QFETCH(int, invitations);
        QFETCH(QString, inviteEnd);
        MembersTab *tab = open(uid, login);
        QVERIFY(tab);
        QCOMPARE(tab->headerText(), header);
        QCOMPARE(bool(tab->inviteButton()), invite);
        QCOMPARE(count(tab->switches()), switches);
        // A missing card gives -1, which differs from a card that is there with no rows.
        QCOMPARE(tab->invitesCard() ? int(tab->inviteRows().size()) : -1, invitations);
        if (invitations > 0) {
            QWidget *row = tab->inviteRows().first();
            auto *button = row->findChild<AppButton *>();
            auto *badge = row->findChild<StatusBadge *>();
            // A row ends either in a button or in a badge, and the text of whichever is there is
            // compared.
            QCOMPARE(button ? button->label() : badge->label(), inviteEnd);
        }
        // Only the owner asks for the invitations, also of a closed port.
        const bool owner = login == "dilnoza" && uid != "B7KW2R";
        bool askedInvited = false;
        for (const auto &request : server().requests())
            if (request["path"] == "/ports/members/") {
                // The path is recorded without the query, so the filters have to be read from the
                // target.
                const std::string target = request["target"].get<std::string>();
                // The ports list asks for the user's own invitations, without a port.
                if (target.find("status=invited") != std::string::npos && target.find("port=") != std::string::npos)
                    askedInvited = true;
            }
        QCOMPARE(askedInvited, owner);
        // The signed-in user's own row carries the tag; the owner's row has no controls.
        const int ownerRow = 0;
        // The owner comes first in the team for each of these viewers, so row 0 is checked no
        // matter who is signed in.
        QVERIFY(!tab->switches()[ownerRow]);
        QVERIFY(!tab->removeButtons()[ownerRow]);
        QVERIFY(tab->teamRows()[ownerRow]->findChild<StatusBadge *>());
    }

    void oneEntryIsOnePerson()
    {
        // The port's answer names two people while the members list of the service still holds
        // three accepted ones. This pulls the two sources apart and shows which of them decides
        // about the rows.
        MembersTab *tab = open(QStringLiteral("NQ4TZP"), QStringLiteral("dilnoza"), 1100, [this] {
            standin::Fault fault;
            fault.method = "GET";
            fault.path = "/ports/NQ4TZP/";
            fault.status = 200;
            fault.times = 0;
            fault.body = R"({"id": 101, "uid": "NQ4TZP", "name": "Harbor mobile app", "status": "track", "role": "owner",
                "team": [{"user": {"id": 1, "username": "dilnoza", "full_name": "Dilnoza Karimova"}, "role": "owner", "title": ""},
                         {"user": {"id": 99, "username": "guest", "full_name": "Guest Person"}, "role": "member", "title": ""}]})";
            server().addFault(fault);
        });
        QVERIFY(tab);
        // All three memberships are loaded, yet the header counts the two entries of the port's
        // team. The memberships only add controls to rows that exist.
        QCOMPARE(tab->accepted().size(), 3);
        QCOMPARE(tab->headerText(), QString("2 people"));
        // An entry without an accepted membership: its badge and no controls, even for the owner.
        const int guest = rowOf(tab, "Guest Person");
        QVERIFY(guest >= 0);
        QVERIFY(!tab->switches()[guest]);
        QCOMPARE(tab->teamRows()[guest]->findChild<StatusBadge *>()->label(), QString("Member"));
        QCOMPARE(subtitleOf(tab, "Guest Person"), QString("Member"));
        QCOMPARE(subtitleOf(tab, "Dilnoza Karimova"), QString("Owner"));
        QCOMPARE(tab->teamRows()[0]->findChild<StatusBadge *>()->label(), QString("Owner"));
        // "You" on the signed-in user's own row.
        QStringList texts;
        for (auto *t : tab->teamRows()[0]->findChildren<DisplayText *>())
            texts << t->text();
        QVERIFY(texts.contains("You"));
    }

    void locks_data()
    {
        // An empty text means that no amount is recorded. Either an amount above zero or the
        // verified flag alone locks the members, so "0.00" without the flag leaves them removable.
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("locked");
        QTest::newRow("money paid in") << "6000.00" << false << true;
        QTest::newRow("payment verified, nothing recorded") << "" << true << true;
        QTest::newRow("nothing paid") << "" << false << false;
        QTest::newRow("zero paid") << "0.00" << false << false;
    }
    void locks()
    {
        QFETCH(QString, paid);
        QFETCH(bool, verified);
        QFETCH(bool, locked);
        // Kept in a variable of its own because setMoney() receives a pointer into it, and the
        // string has to live until open() has called the function.
        const std::string paidText = paid.toStdString();
        MembersTab *tab = open(QStringLiteral("NQ4TZP"), QStringLiteral("dilnoza"), 1100, [&] {
            setMoney(101, paid.isEmpty() ? nullptr : paidText.c_str(), verified);
        });
        QVERIFY(tab);
        const int aiko = rowOf(tab, "Aiko Sato");
        // The thousands are separated by a no-break space, so 2500 reads as 2, U+00A0, 500. With
        // an ordinary blank in its place the comparison would fail although both look alike.
        const QString agreed = QString("iOS developer · agreed 2") + QChar(0x00A0) + "500 USD";
        QCOMPARE(subtitleOf(tab, "Aiko Sato"), locked ? agreed + " · locked until the port closes" : agreed);
        // The lock concerns removal alone; the admin switch stays in both cases.
        QVERIFY(tab->switches()[aiko]);
        QCOMPARE(bool(tab->removeButtons()[aiko]), !locked);
        if (locked)
            return;
        // Removable: confirmed, removed on the service, and gone after the reload.
        QVERIFY(tab->removeButtons()[aiko]->activate());
        ModalOverlay *confirm = ModalOverlay::top();
        QVERIFY(confirm);
        // The button is picked by its label, because the confirmation has more than one.
        AppButton *yes = nullptr;
        for (auto *b : confirm->findChildren<AppButton *>())
            if (b->label() == "Remove")
                yes = b;
        QVERIFY(yes);
        QVERIFY(yes->activate());
        // The request is waited for first and then the missing row, since the row goes only after
        // the list has been loaded again.
        QTRY_COMPARE(int(server().requestCount("DELETE", "/ports/members/702/")), 1);
        QTRY_COMPARE(rowOf(tab, "Aiko Sato"), -1);
        QCOMPARE(toastText(tab), QString("Aiko Sato removed"));
    }

    void theServiceKeepsALockedMember()
    {
        MembersTab *tab = open(QStringLiteral("NQ4TZP"));
        QVERIFY(tab);
        // Goes straight to the service, past the tab that would not offer the button. In the
        // untouched demo the port has money paid in, so the service itself has to refuse, and the
        // error comes out of the awaited task.
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(PortsApi(app().services->api()).removeMember(702)));
    }

    // The switch shows what the service has confirmed and not what was clicked. It therefore keeps
    // its old position during the request and moves only with the reloaded data.
    void adminSwitchSendsOnceAndMovesWithThePort()
    {
        MembersTab *tab = open(QStringLiteral("NQ4TZP"));
        QVERIFY(tab);
        standin::Fault slow;
        slow.method = "PATCH";
        slow.path = "/ports/members/702/";
        // Leaves 600 milliseconds in which the busy state can be observed.
        slow.headDelay = 600ms;
        server().addFault(slow);
        const int aiko = rowOf(tab, "Aiko Sato");
        AppSwitch *toggle = tab->switches()[aiko];
        QVERIFY(!toggle->value());
        QVERIFY(toggle->activate());
        QVERIFY(tab->isBusy());
        // Every switch is off limits while the request runs.
        const int lena = rowOf(tab, "Lena Weber");
        // Another person's switch must refuse as well, because the busy state belongs to the whole
        // tab and not to one row.
        QVERIFY(!tab->switches()[lena]->activate());
        QVERIFY(!tab->switches()[aiko]->value());
        // Calls the method directly, past the disabled switches, so its own guard is tested too.
        // The request count below has to stay at one.
        auto again = tab->_setAdmin(tab->accepted()[1], true);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isBusy(), 5000);
        QCOMPARE(int(server().requestCount("PATCH", "/ports/members/702/")), 1);
        // Row and switch are looked up again in each round, as the toggle from before may no
        // longer be the one shown. QList::value() returns null for the index -1, so a row that is
        // missing for a moment does not stop the wait with a crash.
        QTRY_VERIFY_WITH_TIMEOUT(tab->switches().value(rowOf(tab, "Aiko Sato")) &&
                                     tab->switches()[rowOf(tab, "Aiko Sato")]->value(), 5000);
        QCOMPARE(toastText(tab), QString("Aiko Sato is now an admin"));
        // Compares the raw text, so the body may contain this one field and nothing more.
        QCOMPARE(QString::fromStdString(server().lastRequest("PATCH", "/ports/members/702/")->at("body").get<std::string>()),
                 QString(R"({"is_admin":true})"));
    }

    void invite_data()
    {
        // The second column is the name expected in the request, with the blanks and the leading @
        // removed. Where it is empty, no request may go out at all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "": nothing sent
        QTest::addColumn<QString>("error");
        QTest::newRow("blanks and @ dropped") << " @Foo " << "Foo" << "";
        QTest::newRow("@ alone sends nothing") << "@" << "" << "";
        // The texts in this row and the next come from the service, which does its own checks on
        // the name here.
        QTest::newRow("unknown name") << "ghost" << "ghost" << "No user with this username.";
        QTest::newRow("already in the team") << "aiko.s" << "aiko.s" << "This user is already in the port or has a request in it.";
    }
    void invite()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        MembersTab *tab = open(QStringLiteral("NQ4TZP"));
        QVERIFY(tab && tab->inviteButton());
        // Only the rows that expect no error get a canned success. The name "Foo" therefore need
        // not exist in the demo, and the error rows reach the service's own rules.
        if (error.isEmpty()) {
            standin::Fault accepted;
            accepted.method = "POST";
            accepted.path = "/ports/members/";
            accepted.status = 201;
            accepted.body = "{}";
            server().addFault(accepted);
        }
        QVERIFY(tab->inviteButton()->activate());
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        auto *dialog = modal->findChild<_InviteModal *>();
        QVERIFY(dialog);
        QVERIFY(!dialog->sendButton()->hasAction());
        type(dialog->usernameField(), typed);
        type(dialog->titleField(), "  QA lead ");
        // A lone @ is enough to enable the button. That nothing is left of the name is noticed
        // only when sending, as the branch below checks.
        QVERIFY(dialog->sendButton()->hasAction());
        QVERIFY(dialog->sendButton()->activate());
        // No wait is needed here: the dialog decides before it sends, so it must be idle and still
        // open directly after the click.
        if (sent.isEmpty()) {
            QVERIFY(!dialog->isBusy());
            QCOMPARE(int(server().requestCount("POST", "/ports/members/")), 0);
            QCOMPARE(ModalOverlay::top(), modal);
            return;
        }
        QTRY_COMPARE(int(server().requestCount("POST", "/ports/members/")), 1);
        const auto body = standin::Json::parse(server().lastRequest("POST", "/ports/members/")->at("body").get<std::string>());
        QCOMPARE(QString::fromStdString(body["username"].get<std::string>()), sent);
        QCOMPARE(QString::fromStdString(body["title"].get<std::string>()), QString("QA lead"));
        // The port is named by its numeric id and not by the short code used in the address of the
        // screen.
        QCOMPARE(body["port"].get<int>(), 101);
        if (error.isEmpty()) {
            QTRY_VERIFY(!ModalOverlay::top());
            QTRY_COMPARE(toastText(tab), QString("Invitation sent to ") + sent);
            return;
        }
        // After a refusal the same dialog stays open with the typed name in it. The message
        // appears twice, at the name field and as a toast.
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(ModalOverlay::top(), modal);
        QCOMPARE(dialog->usernameRow()->error(), std::optional<QString>(error));
        QCOMPARE(dialog->usernameField()->text(), typed);
        QCOMPARE(toastText(tab), error);
    }

    void cancellingAnInvitation()
    {
        MembersTab *tab = open(QStringLiteral("NQ4TZP"));
        QCOMPARE(tab->inviteRows().size(), 2);
        QVERIFY(tab->inviteRows()[0]->findChild<AppButton *>()->activate());
        ModalOverlay *confirm = ModalOverlay::top();
        QVERIFY(confirm);
        // The search is limited to the overlay, because the button in the row behind it has the
        // same label.
        for (auto *b : confirm->findChildren<AppButton *>())
            if (b->label() == "Cancel invitation")
                QVERIFY(b->activate());
        // The number of rows drops from 2 to 1 once the cancelled invitation is gone from the
        // list.
        QTRY_COMPARE(tab->inviteRows().size(), 1);
        QCOMPARE(toastText(tab), QString("Invitation cancelled"));
    }

    // The team comes with the port and the controls come from the members list. When just the list
    // fails, the people must still be shown, and the error is kept in loadError() without
    // replacing the view.
    void aFailedLoadShowsTheTeamWithoutControls()
    {
        MembersTab *tab = open(QStringLiteral("NQ4TZP"), QStringLiteral("dilnoza"), 1100, [this] {
            standin::Fault broken;
            broken.method = "GET";
            broken.path = "/ports/members/";
            broken.status = 500;
            broken.body = R"({"detail":"Something broke."})";
            broken.times = 0;
            server().addFault(broken);
        });
        QVERIFY(tab);
        QVERIFY(tab->loadError());
        QVERIFY(!tab->errorView());
        // All four people are there, but without a membership behind it a row gets neither a
        // switch nor a remove button.
        QCOMPARE(tab->teamRows().size(), 4);
        QCOMPARE(count(tab->switches()), 0);
        QCOMPARE(count(tab->removeButtons()), 0);
    }

    void aStaleLoadDoesNotBringARemovedMemberBack()
    {
        // Without recorded money the members are not locked; otherwise the service would refuse
        // the removal further down.
        MembersTab *tab = open(QStringLiteral("NQ4TZP"), QStringLiteral("dilnoza"), 1100, [this] { setMoney(101, nullptr, false); });
        QVERIFY(tab);
        // The number of finished loads before the two below, so that the end of both can be
        // recognised.
        const int finished = tab->loadsFinished();
        // The next list answers late, as it stood before the removal.
        standin::Fault late;
        late.method = "GET";
        late.path = "/ports/members/";
        late.status = 200;
        late.headDelay = 1200ms;
        late.times = 2; // both lists of that load
        late.body = R"({"count": 1, "next": null, "previous": null, "results": [{"id": 703, "status": "accepted",
            "user": {"id": 4, "username": "lena_w", "full_name": "Lena Weber"}, "title": "Product designer", "amount": "1800.00"}]})";
        server().addFault(late);
        // The order matters: this load has to take the two late answers before the removal, so
        // that the second load gets the real list. It then finishes last, although it started
        // first, and carries the member who is gone by then.
        auto stale = tab->_load();
        test::await(PortsApi(app().services->api()).removeMember(703));
        auto fresh = tab->_load();
        // Waits for both loads. Checking after the first would pass in any case, since the
        // outdated answer would not have arrived yet.
        QTRY_COMPARE_WITH_TIMEOUT(tab->loadsFinished(), finished + 2, 5000);
        for (const PortMember &m : tab->accepted())
            QVERIFY(m.id() != 703);
        // Three accepted members less the removed one leave two. The outdated list holds a single
        // person, so a size of 1 would also reveal that it had been taken over.
        QCOMPARE(tab->accepted().size(), 2);
    }

    void snapshots()
    {
        struct Shot {
            const char *login;
            const char *uid;
            const char *name;
        };
        // Each of the three views is drawn in two widths and two themes and once in Arabic, which
        // makes 15 pictures. The dialog below adds three per language, so 21 in all.
        for (const Shot shot : {Shot{"dilnoza", "NQ4TZP", "owner_open"}, Shot{"dilnoza", "H3MV9C", "owner_closed"},
                                Shot{"dilnoza", "B7KW2R", "member"}}) {
            MembersTab *tab = open(shot.uid, shot.login, 1440);
            QVERIFY(tab);
            for (const int width : {480, 1440}) {
                app().resize(width, 820);
                for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                    app().setTheme(mode);
                    app().snapshot(QStringLiteral("members_%1_%2_%3")
                                       .arg(shot.name)
                                       .arg(width)
                                       .arg(mode == ThemeMode::dark ? "dark" : "light"));
                }
            }
            // The loops end in the dark theme, so the light theme and the wide size are set again
            // for the Arabic picture.
            app().setTheme(ThemeMode::light);
            app().resize(1440, 820);
            app().setLanguage(QStringLiteral("ar"));
            // The change of language mirrors the layout, and the picture has to wait until the tab
            // has turned.
            QTRY_VERIFY(tab->layoutDirection() == Qt::RightToLeft);
            app().snapshot(QStringLiteral("members_%1_ar").arg(shot.name));
        }
        // The invite dialog with the service's error under the name.
        for (const char *language : {"en", "ar"}) {
            // A fresh app for each language. open() sets English itself, so the language of the
            // picture can be chosen only afterwards.
            MembersTab *tab = open(QStringLiteral("NQ4TZP"));
            app().setLanguage(QString::fromLatin1(language));
            QVERIFY(tab->inviteButton()->activate());
            auto *dialog = ModalOverlay::top()->findChild<_InviteModal *>();
            type(dialog->usernameField(), "ghost");
            QVERIFY(dialog->sendButton()->activate());
            // The error comes with the answer of the service, so the pictures wait until it is
            // shown under the name.
            QTRY_VERIFY(dialog->usernameRow()->error());
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                app().setTheme(mode);
                app().snapshot(QStringLiteral("members_invite_error_%1_%2")
                                   .arg(language)
                                   .arg(mode == ThemeMode::dark ? "dark" : "light"));
            }
            // The narrow picture keeps the dark theme in which the loop above ended.
            app().resize(480, 820);
            app().snapshot(QStringLiteral("members_invite_error_%1_480").arg(language));
        }
    }
};

QTEST_MAIN(TestMembersTab)
#include "test_members_tab.moc"
