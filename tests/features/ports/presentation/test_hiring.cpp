// The hiring tab, the offer dialog and the join request dialog under the program's root view,
// against the stand-in's hiring demo.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/hiring_tab.h"
#include "features/ports/presentation/join_dialog.h"
#include "features/ports/presentation/offer_dialog.h"
#include "support/app_fixture.h"

#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Membership records of the demo: on the paid port 101 the request of Omar, the candidate jpark
// with a pending offer and Nari without one; the first demo user's own candidacy on port 110.
constexpr qint64 omarRequest = 704;
constexpr qint64 jparkCandidate = 705;
constexpr qint64 nariCandidate = 732;
constexpr qint64 ownCandidacy = 710;

// Shown text may carry the invisible isolates U+2068 and U+2069, which never match a typed
// literal, so they are dropped before comparing. The argument is taken by value because
// QString::remove edits in place, and the caller's string stays as it was.
QString plain(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// Keeps the order of the buttons, so comparing the result also checks which action comes first. An
// empty list gives an empty list.
QStringList labels(const QList<AppButton *> &buttons)
{
    QStringList out;
    for (AppButton *b : buttons)
        out << b->label();
    return out;
}

// Returns a changed copy of a port. Only top-level keys are replaced, each with its whole value,
// and a key the port lacks is added. Nothing is sent, so the service still holds the old values;
// some tests depend on exactly that difference between what the tab is told and what the service
// knows.
Port with(const Port &port, const Json &changes)
{
    Json json = port.json();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json[it.key()] = it.value();
    return Port(std::move(json));
}

// Builds a canned answer for one method and path. It takes effect only once handed to addFault(),
// which has to happen before the request it should catch, in practice before tab() or offer() is
// called. The fields not set here, such as the delay and the number of uses, keep their defaults.
standin::Fault answering(const std::string &method, const std::string &path, int status, const Json &body)
{
    standin::Fault fault;
    fault.method = method;
    fault.path = path;
    fault.status = status;
    fault.body = body.dump();
    return fault;
}

} // namespace

// Each test builds its own signed-in app through start(), or by hand where the login varies, and
// cleanup() drops it again. A test usually prepares the server, opens the tab or a dialog, acts on
// its buttons, and then compares both the widgets and the requests the server recorded.
class TestHiring : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // Counts the calls of the callback handed to HiringTab, which is how a test sees that the tab
    // reported a change of the port itself and not just of its list.
    int m_changes = 0;

    // This and the two accessors below dereference m_app, so they may be used only after start()
    // or after a test has made the app itself.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }
    PortsApi api() { return PortsApi(m_app->services->api()); }

    // Signs in as the default demo user before the window is shown. The width picks the layout:
    // the tests find the tab wide at 1300 and narrow at 800. The counter is reset last, so it
    // covers only what the test does afterwards.
    void start(int width = 1300)
    {
        m_app = std::make_unique<test::HostedApp>(width, 860);
        app().signIn();
        app().show();
        m_changes = 0;
    }
    // Blocks until the service has answered, so the result is the port as the service holds it at
    // that moment.
    Port port(const QString &uid) { return test::await(api().get(uid)); }
    HiringTab *tab(const Port &port)
    {
        // The tab gets the port as it is passed in, which may be a copy changed by with(). The
        // callback captures this object, which outlives the tab because cleanup() destroys the app
        // first.
        auto *tab = app().place(new HiringTab(port, api(), [this] { ++m_changes; }), 1);
        // A failed load also ends the loading state, so tests of the error view can use this
        // helper too. Running out of time is not reported here; the caller's own checks then
        // decide.
        QTest::qWaitFor([tab] { return !tab->isLoading(); }, 10000);
        return tab;
    }
    // Looks only into the topmost overlay. Null means either that no overlay is open or that the
    // top one holds no confirmation, so tests wait for it with QTRY_VERIFY after a click.
    static ConfirmDialog *confirmShown()
    {
        ModalOverlay *modal = ModalOverlay::top();
        return modal ? modal->findChild<ConfirmDialog *>() : nullptr;
    }
    // Tells three cases apart: no such request gives nullopt, a request without a body gives a
    // JSON null, and anything else gives the parsed body. Callers that dereference the result
    // directly must first have waited for something that proves the request was sent.
    std::optional<Json> lastBody(const std::string &method, const std::string &path)
    {
        const auto request = server().lastRequest(method, path);
        if (!request)
            return std::nullopt;
        // The recorded request is JSON itself and holds the body as a string, so the body needs a
        // second parse.
        const std::string body = (*request)["body"].get<std::string>();
        return body.empty() ? Json() : Json::parse(body);
    }
    // Opens the offer dialog of a membership and waits for its first load.
    OfferModal *offer(qint64 member, bool closed = false)
    {
        // A QCoro task starts running at once, so the overlay can be looked up right after this
        // call. The task can only be moved, and the shared pointer lets it be kept in a member.
        auto showing = std::make_shared<QCoro::Task<void>>(showOfferModal(app().pageSurface(), api(), closed, member));
        m_offerTask = showing;
        ModalOverlay *modal = ModalOverlay::top();
        if (!modal)
            return nullptr;
        auto *dialog = modal->findChild<OfferModal *>();
        // Waits for either outcome, data or error, so a failed load does not use up the whole ten
        // seconds. Tests that need data check info() themselves.
        QTest::qWaitFor([dialog] { return dialog->info().has_value() || dialog->hasError(); }, 10000);
        return dialog;
    }
    // Keeps the task of the last opened offer dialog, so a test can check that the call has
    // finished after the dialog closed.
    std::shared_ptr<QCoro::Task<void>> m_offerTask;

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed. The
    // task is released before the app whose page and services it was started with.
    void cleanup()
    {
        m_offerTask.reset();
        m_app.reset();
    }

    // --- Hiring tab ------------------------------------------------------------------------

    void stagesOfThePaidPort()
    {
        start();
        HiringTab *hiring = tab(port("NQ4TZP"));
        QVERIFY(hiring->isWide());
        // The four stages add up to 2 + 2 + 3 + 1 = 8 people, the same eight cards the closed port
        // shows further down.
        QCOMPARE(hiring->membersIn("request").size(), 2);
        QCOMPARE(hiring->membersIn("candidate").size(), 2);
        QCOMPARE(hiring->membersIn("accepted").size(), 3);
        QCOMPARE(hiring->membersIn("rejected").size(), 1);
        QCOMPARE(plain(hiring->stateText()->text()), QString("Hiring is open, people can request to join"));
        QCOMPARE(hiring->hiringButton()->label(), QString("Pause"));
        // A candidate of a port with a price gets an offer, never the direct accept.
        QCOMPARE(labels(hiring->buttonsOf(jparkCandidate)), (QStringList{"Change offer", "Reject"}));
        QCOMPARE(labels(hiring->buttonsOf(nariCandidate)), (QStringList{"Make offer", "Reject"}));
        QCOMPARE(labels(hiring->buttonsOf(omarRequest)), (QStringList{"Add to candidates", "Reject"}));
        // Member 733 is the one rejected person, and the only way on from there is back to a
        // request.
        QCOMPARE(labels(hiring->buttonsOf(733)), QStringList{"Reconsider"});
        QVERIFY(hiring->buttonsOf(701).isEmpty()); // accepted: the badge alone
        // Every stage has at least one person, so no stage shows its placeholder text.
        QVERIFY(hiring->emptyTexts().isEmpty());
    }

    // The rows separate a price of 0 from no price at all: "0" still leads to an offer, and only a
    // null budget gives the direct accept. A check for a positive amount would break the middle
    // row.
    void candidateButtonsByPrice_data()
    {
        QTest::addColumn<QString>("budget"); // "null" for none
        QTest::addColumn<QString>("first");
        QTest::newRow("a price") << "12000.00" << "Make offer";
        QTest::newRow("a price of 0") << "0" << "Make offer";
        QTest::newRow("no price") << "null" << "Accept";
    }
    // Uses the candidate without a pending offer, because one with an offer would read "Change
    // offer" instead. The budget is changed only in the copy given to the tab, and the text "null"
    // becomes a JSON null while other values stay strings.
    void candidateButtonsByPrice()
    {
        QFETCH(QString, budget);
        QFETCH(QString, first);
        start();
        const Port shown = with(port("NQ4TZP"), {{"budget", budget == "null" ? Json() : Json(budget.toStdString())}});
        HiringTab *hiring = tab(shown);
        QCOMPARE(hiring->buttonsOf(nariCandidate).value(0)->label(), first);
    }

    void closedPortShowsNoButtons()
    {
        start();
        // The closed state comes from the copy alone, which shows that the tab decides by the port
        // it is given.
        HiringTab *hiring = tab(with(port("NQ4TZP"), {{"status", "done"}}));
        QCOMPARE(plain(hiring->stateText()->text()), QString("This port is closed, hiring is over"));
        QVERIFY(!hiring->hiringButton());
        // All 2 + 2 + 3 + 1 people stay visible on a closed port; only their buttons go.
        QCOMPARE(hiring->shownCards().size(), 8);
        for (qint64 id : hiring->shownCards())
            QVERIFY(hiring->buttonsOf(id).isEmpty());
    }

    // Pausing has to be confirmed, while starting again takes effect with one click. The first
    // half backs out of the confirmation and expects no trace of it, neither a request nor a
    // reported change.
    void pauseAsksStartDoesNot()
    {
        start();
        HiringTab *hiring = tab(port("NQ4TZP"));
        QVERIFY(hiring->hiringButton()->activate());
        QTRY_VERIFY(confirmShown());
        QCOMPARE(confirmShown()->confirmButton()->label(), QString("Pause hiring"));
        QVERIFY(confirmShown()->cancelButton()->activate());
        // The overlay has to be gone before the counts are read, so that whatever the cancel
        // button triggers has had its chance to run.
        QTRY_VERIFY(!ModalOverlay::top());
        QCOMPARE(server().requestCount("PATCH", "/ports/NQ4TZP/"), size_t(0));
        QCOMPARE(m_changes, 0);

        // A second tab is placed with hiring switched off in the copy, which is enough to turn the
        // button into "Start".
        HiringTab *paused = tab(with(port("NQ4TZP"), {{"is_hiring", false}}));
        QCOMPARE(paused->hiringButton()->label(), QString("Start"));
        QVERIFY(paused->hiringButton()->activate());
        // Checked directly after the click and without waiting, since a confirmation would open at
        // this point.
        QVERIFY(!confirmShown());
        // Waiting for the callback comes first because the next line dereferences the recorded
        // PATCH. That body must hold the one changed field and nothing else of the port.
        QTRY_COMPARE(m_changes, 1);
        QCOMPARE(*lastBody("PATCH", "/ports/NQ4TZP/"), (Json{{"is_hiring", true}}));
    }

    // Accepting reloads the port as well as the list; the other moves only the list.
    void movesReload_data()
    {
        // The button column is an index into buttonsOf(): 0 is the step forward, or "Reconsider"
        // for a rejected person, and 1 is "Reject". The last column is how often the tab must
        // report a change of the port.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<qint64>("member");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("changes");
        // Without a price the owner accepts directly: Tom's port has none.
        QTest::newRow("accept") << "tmercer" << "B7KW2R" << qint64(734) << 0 << "accepted" << 1;
        // The same request is moved both ways in this row and the next. That works because each
        // row runs against a fresh app and server.
        QTest::newRow("to candidates") << "dilnoza" << "NQ4TZP" << omarRequest << 0 << "candidate" << 0;
        QTest::newRow("reject") << "dilnoza" << "NQ4TZP" << omarRequest << 1 << "rejected" << 0;
        QTest::newRow("reconsider") << "dilnoza" << "NQ4TZP" << qint64(733) << 0 << "request" << 0;
    }
    // Builds the app by hand instead of through start(), because the login differs per row: the
    // port without a price belongs to another user. Each move passes through a confirmation, so
    // two clicks are needed before anything is sent.
    void movesReload()
    {
        QFETCH(QString, login);
        QFETCH(QString, uid);
        QFETCH(qint64, member);
        QFETCH(int, button);
        QFETCH(QString, status);
        QFETCH(int, changes);
        m_app = std::make_unique<test::HostedApp>(1300, 860);
        test::await(test::signInAs(app().services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        app().setLanguage(QStringLiteral("en"));
        app().show();
        m_changes = 0;
        HiringTab *hiring = tab(port(uid));
        // Taken after the first load has finished, so any higher count later means the list was
        // loaded again because of the move.
        const size_t loads = server().requestCount("GET", "/ports/members/");
        QVERIFY(hiring->buttonsOf(member)[button]->activate());
        QTRY_VERIFY(confirmShown());
        QVERIFY(confirmShown()->confirmButton()->activate());
        // Once the list is being reloaded the PATCH has gone out, which makes it fine to
        // dereference the recorded body below.
        QTRY_VERIFY(server().requestCount("GET", "/ports/members/") > loads);
        QCOMPARE(*lastBody("PATCH", "/ports/members/" + std::to_string(member) + "/"),
                 (Json{{"status", status.toStdString()}}));
        QTRY_COMPARE(hiring->membersIn(status).size() > 0, true);
        QCOMPARE(m_changes, changes);
    }

    // The tab believes the port has no price and offers the direct accept as button 0, but the
    // service knows the price and refuses. The refusal must end in a toast, with the candidate in
    // the same stage and no change reported.
    void refusedAcceptOfAPaidCandidateChangesNothing()
    {
        start();
        HiringTab *hiring = tab(with(port("NQ4TZP"), {{"budget", nullptr}})); // the service still has a price
        QVERIFY(hiring->buttonsOf(nariCandidate)[0]->activate());
        QTRY_VERIFY(confirmShown());
        QVERIFY(confirmShown()->confirmButton()->activate());
        QTRY_VERIFY(app().window->findChild<Toast *>());
        // The lock on the card has to be released before counting, otherwise the checks below
        // could run while the move is still being handled.
        QTRY_VERIFY(!hiring->isMoving(nariCandidate));
        QCOMPARE(m_changes, 0);
        QCOMPARE(hiring->membersIn("candidate").size(), 2);
    }

    // While one person's move runs, that card takes no second move; the others stay active.
    void aRunningMoveLocksItsCard()
    {
        start();
        HiringTab *hiring = tab(port("NQ4TZP"));
        standin::Fault slow;
        slow.method = "PATCH";
        slow.path = "/ports/members/704/";
        // Only the delay is set, so the move stays open for half a second. That is long enough to
        // look at the buttons in between.
        slow.headDelay = 500ms;
        server().addFault(slow);
        QVERIFY(hiring->buttonsOf(omarRequest)[0]->activate());
        QTRY_VERIFY(confirmShown());
        QVERIFY(confirmShown()->confirmButton()->activate());
        QTRY_VERIFY(hiring->isMoving(omarRequest));
        // The buttons are asked for again once the move runs. Those of the locked card must have
        // lost their action, while the rejected person's card keeps its own.
        for (AppButton *b : hiring->buttonsOf(omarRequest))
            QVERIFY(!b->hasGivenAction());
        QVERIFY(hiring->buttonsOf(733)[0]->hasGivenAction());
        QTRY_VERIFY(!hiring->isMoving(omarRequest));
        // Counted after the move has ended, so a second request sent in the meantime would show up
        // here.
        QCOMPARE(server().requestCount("PATCH", "/ports/members/704/"), size_t(1));
    }

    // Invitations and unknown statuses appear in no stage and no count.
    void narrowChipsCountTheStages()
    {
        start(800);
        // Four memberships with one invitation and one unknown status. Only ids 2 and 4 belong to
        // a stage, so the chips must read 1, 0, 0, 1 even though the page itself says count 4.
        const Json page = {{"count", 4},
                           {"next", nullptr},
                           {"results",
                            {{{"id", 1}, {"status", "invited"}, {"user", {{"id", 5}, {"username", "omar"}}}},
                             {{"id", 2}, {"status", "request"}, {"user", {{"id", 6}, {"username", "jpark"}}}},
                             {{"id", 3}, {"status", "paused"}, {"user", {{"id", 7}, {"username", "mchen"}}}},
                             {{"id", 4}, {"status", "rejected"}, {"user", {{"id", 8}, {"username", "rsilva"}}}}}}};
        // Has to be in place before tab() is called, because the list is loaded as soon as the tab
        // is placed. Fetching the port uses another path and does not use the answer up.
        server().addFault(answering("GET", "/ports/members/", 200, page));
        HiringTab *hiring = tab(port("NQ4TZP"));
        QVERIFY(!hiring->isWide());
        QVERIFY(hiring->stageChips());
        QStringList counts;
        // A chip without a count reads as -1, so it cannot be mistaken for a stage with 0 people.
        for (Pressable *chip : hiring->stageChips()->chips())
            counts << QString::number(static_cast<Chip *>(chip)->option().count.value_or(-1));
        QCOMPARE(counts, (QStringList{"1", "0", "0", "1"}));
        // The narrow layout shows one stage at a time and starts with the requests, so of the two
        // counted people only id 2 has a card.
        QCOMPARE(hiring->shownCards(), QList<qint64>{2});
        hiring->_selectStage("accepted");
        QCOMPARE(hiring->emptyTexts(), QStringList{"Nobody accepted yet."});
        QVERIFY(hiring->shownCards().isEmpty());
        // The chosen stage must survive the change of layout. The wide layout then shows the
        // placeholders of both empty stages at once, candidates and accepted, in stage order.
        app().resize(1300);
        QTRY_VERIFY(hiring->isWide());
        QCOMPARE(hiring->selectedStage(), QString("accepted"));
        QCOMPARE(hiring->emptyTexts(), (QStringList{"No candidates yet. Add people from Requested.", "Nobody accepted yet."}));
    }

    void failedLoadShowsTheError()
    {
        start();
        // Answers the list alone with an error. The port is still fetched normally, so the tab
        // opens and fails only in its own load.
        server().addFault(answering("GET", "/ports/members/", 500, {{"detail", "Down for a moment."}}));
        HiringTab *hiring = tab(port("NQ4TZP"));
        QVERIFY(hiring->hasError());
        QVERIFY(hiring->findChild<ErrorState *>());
    }

    // --- Offer dialog ----------------------------------------------------------------------

    // What shows depends on the side, the closed flag and the port's verified payment.
    void offerParts_data()
    {
        // The form column stands for the amount row and the send button together, since they come
        // and go as one. The notes are compared in order and in full, so an extra note fails the
        // row too.
        QTest::addColumn<qint64>("member");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("decline");
        QTest::addColumn<QStringList>("notes");
        // The owner rows differ in one condition each. An unverified payment hides the form but
        // leaves the withdrawal; a closed port takes away both. For the candidate, closing the
        // port removes the accept button and keeps the decline button.
        QTest::newRow("owner") << jparkCandidate << false << true << true << true << false << false
                               << QStringList{"Waiting for jpark to answer."};
        QTest::newRow("owner, unpaid") << jparkCandidate << false << false << false << true << false << false
                                       << QStringList{"Waiting for jpark to answer.",
                                                      "Pay the port price first. Offers can be sent once the payment is verified."};
        QTest::newRow("owner, closed") << jparkCandidate << true << true << false << false << false << false
                                       << QStringList{"Waiting for jpark to answer."};
        QTest::newRow("candidate") << ownCandidacy << false << true << false << false << true << true
                                   << QStringList{"Accept to join Lumen design system. The amount is paid out when the port is closed."};
        QTest::newRow("candidate, closed") << ownCandidacy << true << true << false << false << false << true
                                           << QStringList{"This port is closed, so the offer can only be declined."};
    }
    void offerParts()
    {
        QFETCH(qint64, member);
        QFETCH(bool, closed);
        QFETCH(bool, verified);
        QFETCH(bool, form);
        QFETCH(bool, withdraw);
        QFETCH(bool, accept);
        QFETCH(bool, decline);
        QFETCH(QStringList, notes);
        start();
        // Changed in the server's state before the dialog opens, because the dialog reads it with
        // its first load. Port 101 is enough, as the one unverified row belongs to that port.
        if (!verified)
            server().withState([](standin::State &state) { (*state.port(101))["payment_verified"] = false; });
        OfferModal *dialog = offer(member, closed);
        QVERIFY(dialog && dialog->info());
        QCOMPARE(dialog->amountRow() != nullptr, form);
        QCOMPARE(dialog->sendButton() != nullptr, form);
        QCOMPARE(dialog->withdrawButton() != nullptr, withdraw);
        QCOMPARE(dialog->acceptButton() != nullptr, accept);
        QCOMPARE(dialog->declineButton() != nullptr, decline);
        QStringList shown;
        for (const QString &n : dialog->notes())
            shown << plain(n);
        QCOMPARE(shown, notes);
    }

    void candidateWithoutAnOffer()
    {
        start();
        // The demo's own candidacy has a pending offer, so the state without one has to come from
        // a canned answer. It is the missing offer inside the member entry that makes the
        // difference; the port is open and its payment verified, so nothing else explains the
        // missing buttons.
        server().addFault(answering(
            "GET", "/ports/hiring/710/", 200,
            {{"side", "member"}, {"is_open", true}, {"available", "3100.00"},
             {"port", {{"name", "Lumen design system"}, {"budget", "4000"}, {"currency", "USD"}, {"payment_verified", true}}},
             {"member", {{"id", 710}, {"status", "candidate"}, {"title", "Designer"}, {"user", {{"id", 1}}}}}}));
        OfferModal *dialog = offer(ownCandidacy);
        QCOMPARE(dialog->notes(), QStringList{"No offer yet. The owner is reviewing candidates."});
        QVERIFY(!dialog->acceptButton());
        QVERIFY(!dialog->amountRow());
    }

    void historyTimes()
    {
        start();
        // Three offers, newest first. The pending one is left out of the history, which leaves two
        // entries: the declined one with an answer time, and the withdrawn one whose responded_at
        // is null and whose line must therefore not mention an answer.
        const Json offers = Json::array(
            {{{"amount", "900"}, {"status", "pending"}, {"created_at", "2026-03-05T09:00:00Z"}},
             {{"amount", "800"}, {"status", "declined"}, {"created_at", "2026-03-01T09:00:00Z"},
              {"responded_at", "2026-03-02T10:30:00Z"}},
             {{"amount", "700"}, {"status", "withdrawn"}, {"created_at", "2026-02-20T09:00:00Z"}, {"responded_at", nullptr}}});
        server().addFault(answering("GET", "/ports/hiring/705/offers/", 200, offers));
        OfferModal *dialog = offer(jparkCandidate);
        QCOMPARE(dialog->history().size(), 2);
        const QStringList times = dialog->historyTimes();
        QCOMPARE(times.size(), 2);
        QVERIFY2(times[0].contains(", answered "), qPrintable(times[0]));
        QVERIFY2(!times[1].contains("answered") && !times[1].isEmpty(), qPrintable(times[1]));
    }

    // Follows one offer through typing, sending and reloading. The amount exists in three forms:
    // "1500" as typed and sent, grouped in the field, and "1500.00" as the service returns it.
    void sendingAnOffer()
    {
        start();
        OfferModal *dialog = offer(jparkCandidate);
        AppButton *send = dialog->sendButton();
        QCOMPARE(send->label(), QString("Change offer"));
        // Without an amount the button has no action, even though this candidate already has an
        // offer that could be changed.
        QVERIFY(!send->hasGivenAction());
        QTest::keyClicks(dialog->amountField()->input(), "1500");
        QCOMPARE(dialog->amountField()->text(), QString("1 500"));
        QTest::keyClicks(dialog->noteField()->input(), " From May ");
        QVERIFY(dialog->sendButton()->hasGivenAction());
        // A second click while the first runs sends nothing more.
        QVERIFY(dialog->sendButton()->activate());
        dialog->sendButton()->activate();
        // Calls the send step directly, past the button, so the guard against a second request is
        // tested in the method itself. The task is kept in a variable until the test ends.
        auto again = dialog->_send();
        QTRY_VERIFY(!dialog->isBusy());
        // The new amount shows up only after the dialog has loaded its data again, which can be
        // later than the end of the busy state.
        QTRY_COMPARE(dialog->info()->member().offer()->amount(), QString("1500.00"));
        QCOMPARE(server().requestCount("POST", "/ports/hiring/705/offer/"), size_t(1));
        // The note is sent trimmed and the amount as plain digits in a string, without the
        // grouping shown in the field.
        QCOMPARE(*lastBody("POST", "/ports/hiring/705/offer/"), (Json{{"amount", "1500"}, {"note", "From May"}}));
        // Both fields are emptied after success, in contrast to a refused offer, which keeps them.
        QCOMPARE(dialog->amountField()->text(), QString());
        QCOMPARE(dialog->noteField()->text(), QString());
    }

    // The error of the service has to end up in two places, in the dialog's own list under
    // "amount" and on the row of that field. The typed text and the dialog stay, so the amount can
    // be corrected and sent again.
    void refusedOfferKeepsWhatWasTyped()
    {
        start();
        OfferModal *dialog = offer(jparkCandidate);
        QTest::keyClicks(dialog->amountField()->input(), "99000");
        QVERIFY(dialog->sendButton()->activate());
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(dialog->fieldErrors().contains("amount"));
        QVERIFY(dialog->amountRow()->error().has_value());
        QCOMPARE(dialog->amountField()->text(), QString("99 000"));
        QVERIFY(ModalOverlay::top());
    }

    void acceptingJoinsAndCloses()
    {
        start();
        OfferModal *dialog = offer(ownCandidacy);
        // The dialog is deleted when it closes, so the raw pointer must not be used after that.
        // The QPointer turns null by itself and shows when this has happened.
        QPointer<OfferModal> alive(dialog);
        QVERIFY(dialog->acceptButton()->activate());
        QTRY_VERIFY(!alive);
        // The toast is looked up without waiting, so the call that opened the dialog has to be
        // finished first.
        QTRY_VERIFY(m_offerTask->isReady());
        auto *toast = app().window->findChild<Toast *>();
        QVERIFY(toast);
        QCOMPARE(plain(toast->message()), QString("You joined Lumen design system"));
        // Fetches the port anew instead of trusting the dialog, which proves that the service
        // really made the user part of the team.
        QVERIFY(test::await(api().get("L5DS8Q")).isTeam());
    }

    // --- Join request dialog ---------------------------------------------------------------

    void daysOf_data()
    {
        QTest::addColumn<QString>("text");
        // The value column holds a plain number, so -1 stands for the empty optional.
        QTest::addColumn<qint64>("days"); // -1: none
        QTest::newRow("plain") << "14" << qint64(14);
        QTest::newRow("a blank between") << "1 4" << qint64(14);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("not a number") << "two" << qint64(-1);
        // Twenty nines exceed the largest signed 64-bit number, 9223372036854775807. The text must
        // then count as no number of days instead of a wrapped or cut value.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(-1);
    }
    // Calls a static function, so this test needs neither an app nor a server.
    void daysOf()
    {
        QFETCH(QString, text);
        QFETCH(qint64, days);
        QCOMPARE(_JoinPortModal::daysOf(text).value_or(-1), days);
    }

    // What a join sends: the first role untouched, the trimmed texts, nulls for what is empty.
    void joinBody_data()
    {
        // Changes and body are JSON texts that the test parses, so the expected body is compared
        // by value and the order of its keys does not matter.
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("body");
        QTest::newRow("first role") << "{}" << "" << "" << ""
                                    << R"({"role":"GIS analyst","note":"Drones and QGIS","bid":null,"days":null})";
        // An empty list of roles replaces the chips with a free text field, and what is typed
        // there is trimmed: "  Pilot " is sent as "Pilot".
        QTest::newRow("no roles, typed") << R"({"roles":[]})" << "  Pilot " << "" << "14"
                                         << R"({"role":"Pilot","note":"Drones and QGIS","bid":null,"days":14})";
        // An empty role is sent as an empty string, while an empty price and empty days are sent
        // as null.
        QTest::newRow("no roles, none typed") << R"({"roles":[], "budget":null})" << "" << "" << ""
                                              << R"({"role":"","note":"Drones and QGIS","bid":null,"days":null})";
        // The price goes out as a string and the days as a number.
        QTest::newRow("a price") << "{}" << "" << "1250.5" << "10"
                                 << R"({"role":"GIS analyst","note":"Drones and QGIS","bid":"1250.5","days":10})";
    }
    void joinBody()
    {
        QFETCH(QString, changes);
        QFETCH(QString, role);
        QFETCH(QString, price);
        QFETCH(QString, days);
        QFETCH(QString, body);
        start();
        const Port kestrel = with(port("K5RFX8"), Json::parse(changes.toStdString()));
        // Three levels: the pointer is shared with the coroutine, the outer optional is filled
        // once the dialog has returned, and the inner one is the dialog's result, which stays
        // empty on cancelling.
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        // The lambda captures nothing and takes everything by value. Parameters are copied into
        // the coroutine's own frame and stay valid while it is suspended, whereas captures would
        // live in the lambda object.
        auto run = [](QWidget *context, PortsApi api, Port port, auto answer) -> QCoro::Task<void> {
            *answer = co_await showJoinPortModal(context, api, port);
        };
        auto running = run(app().pageSurface(), api(), kestrel, answer);
        auto *dialog = ModalOverlay::top()->findChild<_JoinPortModal *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->roleChips() != nullptr, !kestrel.roles().isEmpty());
        QCOMPARE(dialog->priceField() != nullptr, kestrel.isPaid());
        if (dialog->roleField())
            QTest::keyClicks(dialog->roleField()->input(), role);
        QTest::keyClicks(dialog->messageField()->input(), " Drones and QGIS ");
        // The price field is null on a port without a price, so it is touched only in the row that
        // has something to type.
        if (!price.isEmpty())
            QTest::keyClicks(dialog->priceField()->input(), price);
        QTest::keyClicks(dialog->daysField()->input(), days);
        QVERIFY(dialog->sendButton()->activate());
        QTRY_VERIFY(lastBody("POST", "/ports/K5RFX8/join/"));
        QCOMPARE(*lastBody("POST", "/ports/K5RFX8/join/"), Json::parse(body.toStdString()));
        if (kestrel.roles().isEmpty())
            return; // the service refuses a role the port does not list
        // Reached only when the port still lists its roles. The first star goes through the shared
        // pointer and the second through the outer optional.
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, std::optional<bool>(true));
    }

    // Leaves the message empty and fills in only the days. The error must then appear at the field
    // for "note", the key under which the message is sent.
    void refusedJoinShowsTheFieldsAndStays()
    {
        start();
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        auto run = [](QWidget *context, PortsApi api, Port port, auto answer) -> QCoro::Task<void> {
            *answer = co_await showJoinPortModal(context, api, port);
        };
        auto running = run(app().pageSurface(), api(), port("K5RFX8"), answer);
        auto *dialog = ModalOverlay::top()->findChild<_JoinPortModal *>();
        QTest::keyClicks(dialog->daysField()->input(), "5");
        QVERIFY(dialog->sendButton()->activate());
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(dialog->formFieldOf("note")->error().has_value());
        // The outer optional is still empty, so the dialog has not returned and is waiting for
        // another try.
        QVERIFY(!answer->has_value());
        QCOMPARE(dialog->daysField()->text(), QString("5"));
        QVERIFY(dialog->cancelButton()->activate());
        QTRY_VERIFY(answer->has_value());
        // Cancelling yields an empty result, which is not the same as false.
        QCOMPARE(**answer, std::optional<bool>());
    }

    // --- Snapshots -------------------------------------------------------------------------

    void snapshots_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Four views in two themes give eight pictures, and the rows below add four more for
        // narrow widths and Arabic. Theme, width and language are all part of the file name, so no
        // row overwrites another.
        for (const char *what : {"hiring", "offer_owner", "offer_candidate", "join"})
            for (bool dark : {false, true})
                QTest::addRow("%s %s", what, dark ? "dark" : "light") << what << 1300 << "en" << dark;
        QTest::newRow("hiring narrow") << "hiring" << 700 << "en" << false;
        QTest::newRow("hiring ar") << "hiring" << 1300 << "ar" << false;
        QTest::newRow("offer_owner ar") << "offer_owner" << 1300 << "ar" << true;
        QTest::newRow("join narrow ar") << "join" << 480 << "ar" << false;
    }
    void snapshots()
    {
        QFETCH(QString, what);
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        start(width);
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        // Declared outside the branches so that the task of the join dialog is still held when the
        // picture is taken.
        std::optional<QCoro::Task<std::optional<bool>>> join;
        if (what == "hiring") {
            tab(port("NQ4TZP"));
        } else if (what == "join") {
            join.emplace(showJoinPortModal(app().pageSurface(), api(), port("K5RFX8")));
            auto *dialog = ModalOverlay::top()->findChild<_JoinPortModal *>();
            // Sends the form empty on purpose. The service refuses it, and the picture shows the
            // dialog with its errors.
            QVERIFY(dialog->sendButton()->activate());
            QTRY_VERIFY(!dialog->isBusy());
        } else {
            QVERIFY(offer(what == "offer_owner" ? jparkCandidate : ownCandidacy));
        }
        // Lets queued events run first, so the picture is taken after the layout and text changes
        // they carry.
        QApplication::processEvents();
        app().snapshot(QStringLiteral("hiring_%1_%2_%3_%4").arg(what).arg(width).arg(language, dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestHiring)
#include "test_hiring.moc"
