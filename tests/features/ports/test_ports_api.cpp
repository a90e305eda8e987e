// The ports client and document download against the stand-in service: what
// each endpoint sends, how whole lists are paged, and that writes reach the service.
#include "core/network/live_client.h"
#include "features/ports/data/document_download.h"
#include "features/ports/data/ports_api.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velmora;
using standin::StandinServer;
using test::queryOf;
using test::str;

// One call of the client; answers a short text of what came back.
using PortsCall = std::function<QString(PortsApi &)>;
// Lets an endpoint row hold the call itself. The stored function awaits the client and turns the
// record it gets into text, so calls with different return types fit one column.
Q_DECLARE_METATYPE(PortsCall)

namespace {

// A page of `count` membership records for the users from `firstUser`, with or without a next page.
std::string memberPage(int count, int firstUser, bool next)
{
    // Starting from an array matters for a count of 0: the page then carries an empty list and not
    // null.
    Json results = Json::array();
    // The record id is 9000 plus the user id, so memberPage(2, 1, true) holds records 9001 and
    // 9002 for users 1 and 2.
    for (int i = 0; i < count; ++i)
        results.push_back({{"id", 9000 + firstUser + i}, {"status", "invited"}, {"user", {{"id", firstUser + i}}}});
    // The count never matches the records, so a walk that trusted it would go wrong. The last page
    // carries next as null.
    return Json{{"count", 99999}, {"next", next ? Json("http://x/?page=2") : Json()}, {"results", results}}.dump();
}

// Takes any container with size(), so plain lists and the items of a page can both be counted.
template <typename List> QString count(const List &list)
{
    return QString::number(list.size());
}

// For calls that return nothing. The task is moved because it cannot be copied, and a failure
// comes out of the await as an exception, so "done" is reached only on success.
QString none(QCoro::Task<void> task)
{
    test::await(std::move(task));
    return QStringLiteral("done");
}

// The query of the first request of a whole-list walk. Rows append it to their own filters,
// because the client sends the filters first.
const QStringList whole{"page=1", "page_size=100"};

} // namespace

class TestPortsApi : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Holds a pointer to m_auth, and m_api in turn is built on a reference to this client, which
    // fixes the order in cleanup.
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<PortsApi> m_api;
    // One object serves the whole run. Its token belongs to a single service instance, so init has
    // to sign in again after building a new one.
    test::FakeAuth m_auth;
    // Lives as long as the test object and removes its folder at the end.
    QTemporaryDir m_temp;

    // The three accessors are usable only between init and cleanup, while the pointers are set.
    StandinServer &server() { return *m_server; }
    PortsApi &api() { return *m_api; }
    ApiClient &client() { return *m_client; }

    // Fetches a token straight from the service object and puts it into the shared auth, so the
    // existing client sends its next requests as that user. Signing in leaves no entry in the
    // request log, which the count of one in endpoints relies on.
    void signInAs(int userId) { m_auth.access = QString::fromStdString(server().signIn(userId).access); }

    // Reads the temporary path anew on each call and lists only folders with the download prefix,
    // so the result is right only after initTestCase has redirected that path.
    QStringList downloadFolders() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("velmora_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        // Downloads land in a temporary folder of this test's own.
        QVERIFY(m_temp.isValid());
        // QDir::tempPath follows TMPDIR on Unix, so from here on the downloads and downloadFolders
        // both work inside m_temp.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // Makes sure the redirect took effect; if it did not, QTest skips the tests and cleanup
        // never works on the temporary folder shared with other programs. The path is made
        // canonical because the temporary folder may lie behind a symbolic link.
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).canonicalPath());
    }

    // QTest calls this before each data row as well as before each plain test, so every endpoint
    // row meets a service with its starting data.
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        // The service is started before its origin is read for the client below.
        m_server->start();
        m_client =
            std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        // Set before the first request, so that requests carry the token.
        m_client->auth = &m_auth;
        m_api = std::make_unique<PortsApi>(*m_client);
        // User 1 is the default; tests that act as someone else sign in again.
        signInAs(1);
    }

    // QTest calls this after a failed test too, so leftover download folders cannot spoil the
    // counts of the next one.
    void cleanup()
    {
        // The order runs from user to used: the API refers to the client, and the client talks to
        // the service.
        m_api.reset();
        m_client.reset();
        m_server.reset();
        removeDownloadFolders();
    }

    void endpoints_data()
    {
        QTest::addColumn<int>("user");
        // Each row runs one call and lists everything visible of it: the method, path, query and
        // body that reached the service, and the client's answer as text.
        QTest::addColumn<PortsCall>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        // The body is compared as text, so the order of keys, explicit nulls and the difference
        // between "800.50" and 10 all count.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("answer");

        // The argument order follows the columns. An empty body means that nothing may be sent as
        // one.
        const auto row = [](const char *name, int user, PortsCall call, const char *method, const char *path,
                            QStringList query, const char *body, const char *answer) {
            QTest::newRow(name) << user << call << QString(method) << QString(path) << query << QString(body)
                                << QString::fromUtf8(answer);
        };
        // Ports.
        row("list", 1, [](PortsApi &a) { return count(test::await(a.list(1, "team", "", std::nullopt)).items); },
            "GET", "/ports/", {"role=team", "page=1", "page_size=20"}, "", "4");
        // The client takes role, search, status, but the query carries the status before the
        // search; the row holds that order fixed.
        row("list, every filter", 1,
            [](PortsApi &a) { return test::await(a.list(1, "owner", "harbor", "track")).items.at(0).name(); }, "GET",
            "/ports/", {"role=owner", "status=track", "search=harbor", "page=1", "page_size=20"}, "", "Harbor mobile app");
        // Empty filters are left out of the query altogether instead of being sent as empty
        // values. The page is past the end, so the answer is the failure's text, and the request
        // is still checked.
        row("list, page 2, no filters", 1,
            [](PortsApi &a) { return QString::number(test::await(a.list(2, "", "", std::nullopt)).hasMore); }, "GET",
            "/ports/", {"page=2", "page_size=20"}, "", "ApiException(404, not_found, Invalid page.)");
        row("get", 1, [](PortsApi &a) { return test::await(a.get("NQ4TZP")).name(); }, "GET", "/ports/NQ4TZP/", {}, "",
            "Harbor mobile app");
        // Unlike a list filter, an empty description and a missing deadline are sent, the latter
        // as null. The service answers the budget 1500 as 1500.00.
        row("create", 1,
            [](PortsApi &a) {
                const Port p = test::await(a.create({"Kiosk", "", "public", "1500", std::nullopt, {"Firmware"}}));
                return p.name() + u' ' + p.status() + u' ' + *p.role() + u' ' + *p.budget();
            },
            "POST", "/ports/", {}, R"({"name":"Kiosk","desc":"","visibility":"public","budget":"1500","deadline":null,"roles":["Firmware"]})",
            "Kiosk track owner 1500.00");
        // Only the given key goes out, so the fields not named are not touched by the request.
        row("update", 1, [](PortsApi &a) { return test::await(a.update("NQ4TZP", Json{{"status", "risk"}})).status(); },
            "PATCH", "/ports/NQ4TZP/", {}, R"({"status":"risk"})", "risk");
        row("delete", 1, [](PortsApi &a) { return none(a.del("H3MV9C")); }, "DELETE", "/ports/H3MV9C/", {}, "", "done");
        row("publicTasks", 3, [](PortsApi &a) { return count(test::await(a.publicTasks("B7KW2R"))); }, "GET",
            "/ports/B7KW2R/tasks/", whole, "", "5");
        // The plan and the closing share one address; only GET or POST tells a preview from the
        // real thing.
        row("closePlan", 1,
            [](PortsApi &a) {
                const ClosePlan c = test::await(a.closePlan("NQ4TZP"));
                return c.paid() + u' ' + c.feeTotal() + u' ' + c.refund() + u' ' + count(c.payouts());
            },
            "GET", "/ports/NQ4TZP/close/", {}, "", "6000.00 730.00 0.00 3");
        row("close", 1, [](PortsApi &a) { return count(test::await(a.close("NQ4TZP"))); }, "POST", "/ports/NQ4TZP/close/",
            {}, "", "3");
        row("join", 6,
            [](PortsApi &a) { return none(a.join("L5DS8Q", {"Designer", "Figma daily", "800.50", 10})); }, "POST",
            "/ports/L5DS8Q/join/", {}, R"({"role":"Designer","note":"Figma daily","bid":"800.50","days":10})", "done");
        // Members and invitations.
        row("members accepted", 1, [](PortsApi &a) { return count(test::await(a.members(101, "accepted"))); }, "GET",
            "/ports/members/", QStringList{"port=101", "status=accepted"} + whole, "", "3");
        // Leaving out the status drops the filter, and the list grows from the 3 accepted members
        // to all 10 records of the port.
        row("members, any status", 1, [](PortsApi &a) { return count(test::await(a.members(101))); }, "GET",
            "/ports/members/", QStringList{"port=101"} + whole, "", "10");
        // The user id passed in does not appear in the query. It is used afterwards, on the
        // records that came back.
        row("invitations", 1, [](PortsApi &a) { return test::await(a.invitations(1)).value(0).portName(); }, "GET",
            "/ports/members/", QStringList{"status=invited"} + whole, "", "Quay booking API");
        // The bool picks the last part of the path: false gives decline here, and answerOffer with
        // true gives accept below.
        row("answerInvitation, declining", 1, [](PortsApi &a) { return none(a.answerInvitation(712, false)); }, "POST",
            "/ports/members/712/decline/", {}, "", "done");
        // The call takes the title before the user name, although the body has them the other way
        // round. Both are texts, so swapping them would compile.
        row("invite", 2, [](PortsApi &a) { return none(a.invite(102, "Analyst", "lena_w")); }, "POST", "/ports/members/",
            {}, R"({"port":102,"username":"lena_w","title":"Analyst"})", "done");
        // setStatus and setAdmin patch the same address form, each with its own single key.
        row("setStatus", 1, [](PortsApi &a) { return none(a.setStatus(704, "candidate")); }, "PATCH",
            "/ports/members/704/", {}, R"({"status":"candidate"})", "done");
        row("setAdmin", 1, [](PortsApi &a) { return none(a.setAdmin(702, true)); }, "PATCH", "/ports/members/702/", {},
            R"({"is_admin":true})", "done");
        row("removeMember", 1, [](PortsApi &a) { return none(a.removeMember(705)); }, "DELETE", "/ports/members/705/",
            {}, "", "done");
        // Tasks, documents, money.
        row("tasks", 1, [](PortsApi &a) { return count(test::await(a.tasks(101))); }, "GET", "/ports/tasks/",
            QStringList{"port=101"} + whole, "", "12");
        row("documents", 1, [](PortsApi &a) { return test::await(a.documents(101)).value(0).user()->name(); }, "GET",
            "/ports/documents/", QStringList{"port=101"} + whole, "", "Lena Weber");
        row("deleteDocument", 1, [](PortsApi &a) { return none(a.deleteDocument(502)); }, "DELETE",
            "/ports/documents/502/", {}, "", "done");
        row("transfers", 1, [](PortsApi &a) { return test::await(a.transfers(103)).value(1).kind(); }, "GET",
            "/ports/transfers/", QStringList{"port=103"} + whole, "", "refund");
        row("payments", 1, [](PortsApi &a) { return test::await(a.payments(101)).value(0).status(); }, "GET",
            "/ports/payments/", QStringList{"port=101"} + whole, "", "paid");
        row("startPayment", 1, [](PortsApi &a) { return none(a.startPayment(101)); }, "POST", "/ports/payments/", {},
            R"({"port":101})", "done");
        // Hiring and offers.
        row("hiring", 1,
            [](PortsApi &a) {
                // Awaited once into a local, so the three values come from one answer and the log
                // keeps a single request.
                const HiringInfo h = test::await(a.hiring(705));
                return h.side() + u' ' + *h.available() + u' ' + h.member().offer()->amount();
            },
            "GET", "/ports/hiring/705/", {}, "", "owner 4700.00 1300.00");
        row("offers", 1, [](PortsApi &a) { return test::await(a.offers(705)).value(0).status(); }, "GET",
            "/ports/hiring/705/offers/", {}, "", "pending");
        // The amount goes out as the text it was given, without being turned into a number.
        row("sendOffer", 1, [](PortsApi &a) { return none(a.sendOffer(704, "1000", "From May")); }, "POST",
            "/ports/hiring/704/offer/", {}, R"({"amount":"1000","note":"From May"})", "done");
        row("withdrawOffer", 1, [](PortsApi &a) { return none(a.withdrawOffer(705)); }, "POST",
            "/ports/hiring/705/offer/withdraw/", {}, "", "done");
        row("answerOffer, accepting", 1, [](PortsApi &a) { return none(a.answerOffer(710, true)); }, "POST",
            "/ports/hiring/710/offer/accept/", {}, "", "done");
    }

    void endpoints()
    {
        QFETCH(int, user);
        QFETCH(PortsCall, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QString, body);
        QFETCH(QString, answer);

        // Replaces the token init set, since some rows need the owner, an applicant or another
        // member.
        signInAs(user);
        QString answered;
        try {
            // A refusal by the service is a valid answer, so it is turned into text and the row
            // goes on to check the request that caused it. Other exceptions still fail the row.
            answered = call(api());
        } catch (const ApiException &e) {
            answered = e.toString();
        }
        QCOMPARE(answered, answer);
        const auto log = server().requests();
        // Exactly one request per call. For the whole lists this also shows that the walk ends at
        // a page without a next one.
        QCOMPARE(log.size(), std::size_t(1));
        const Json &entry = log.front();
        QCOMPARE(str(entry["method"]), method);
        QCOMPARE(str(entry["path"]), path);
        // The items are compared in the order they were sent, not as a set.
        QCOMPARE(queryOf(entry), query);
        QCOMPARE(str(entry["body"]), body);
    }

    void uploadSendsTheFileAndThePort()
    {
        QTemporaryDir dir;
        // The name contains a space, which has to come through the form upload unchanged.
        const QString local = dir.filePath("Price sheet.pdf");
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These are 13 bytes, the size the service must report below.
        file.write("%PDF-1.4 cost");
        // Closing writes out the buffered bytes; before that, the upload could read a shorter
        // file.
        file.close();
        const PortDocument doc = test::await(api().upload(101, local));
        QCOMPARE(doc.name(), "Price sheet.pdf");
        QCOMPARE(doc.kind(), "pdf");
        QCOMPARE(doc.user()->id(), 1);
        const Json entry = *server().lastRequest("POST", "/ports/documents/");
        // The form carries the port as text, since form fields have no numbers.
        QCOMPARE(str(entry["fields"]), R"([["port","101"]])");
        QCOMPARE(str(entry["files"][0]["name"]), "file");
        QCOMPARE(entry["files"][0]["size"].get<int>(), 13);
        // The document is the port's now.
        QCOMPARE(test::await(api().documents(101)).size(), 4);
    }

    // Whole lists: three pages, the caller's page keys replaced by the walk's own.
    void allWalksEveryPage()
    {
        // Prepared answers for one path are used in the order they were added. This one serves two
        // requests, so pages 1 and 2 hold the same two records.
        server().addFault({.method = "GET", .path = "/ports/members/", .status = 200, .body = memberPage(2, 1, true), .times = 2});
        server().addFault({.method = "GET", .path = "/ports/members/", .status = 200, .body = memberPage(1, 50, false)});
        // The caller's page 7 and page size 5 must disappear, while port 3 stays and comes before
        // the walk's own keys.
        const auto items = test::await(
            api()._all("/ports/members/", {{"page", 7}, {"port", 3}, {"page_size", 5}}));
        QStringList ids;
        for (const auto &item : items)
            ids << str((*item.item)["id"]);
        // Records 9001 and 9002 come twice: the walk joins the pages as they are and removes no
        // duplicates.
        QCOMPARE(ids, (QStringList{"9001", "9002", "9001", "9002", "9050"}));
        const auto log = server().requests();
        QCOMPARE(log.size(), std::size_t(3));
        // Pages of two records do not end a walk that asks for 100; it goes on as long as next is
        // set.
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(queryOf(log[page - 1]), (QStringList{"port=3", "page=" + QString::number(page), "page_size=100"}));
    }

    void allStops_data()
    {
        QTest::addColumn<std::string>("page");
        // With times at 0 the prepared answer does not run out, which the row with 50 requests
        // needs.
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("items");
        // The walk stops by itself after 50 pages of 100, that is 5000 items, so a service that
        // always announces more cannot hold it forever.
        QTest::newRow("after 50 pages that all announce more") << memberPage(100, 1, true) << 0 << 50 << 5000;
        // An empty page ends the walk even though it announces another.
        QTest::newRow("at an empty page that announces more") << memberPage(0, 1, true) << 0 << 1 << 0;
        // A missing next key means the same as null. The answer is prepared for one request only.
        QTest::newRow("at a page without a next key")
            << Json{{"count", 1}, {"results", Json::parse(R"([{"id": 1}])")}}.dump() << 1 << 1 << 1;
    }
    void allStops()
    {
        QFETCH(std::string, page);
        QFETCH(int, times);
        QFETCH(int, requests);
        QFETCH(int, items);
        server().addFault({.method = "GET", .path = "/ports/documents/", .status = 200, .body = page, .times = times});
        // documents(7) stands for any whole list here: the prepared page replaces the service's
        // own data.
        QCOMPARE(test::await(api().documents(7)).size(), items);
        QCOMPARE(server().requests().size(), std::size_t(requests));
        // Item 0 of the query is the port filter, so item 1 is the page; the last page asked for
        // equals the number of requests.
        QCOMPARE(queryOf(server().requests().back()).at(1), "page=" + QString::number(requests));
    }

    void aFailingPageFailsTheList()
    {
        // Without a times value the answer is used once, so page 2 meets the 503 prepared next.
        server().addFault({.method = "GET", .path = "/ports/payments/", .status = 200, .body = memberPage(100, 1, true)});
        server().addFault({.method = "GET", .path = "/ports/payments/", .status = 503});
        // The 100 records already read are not handed out as a shorter list; the caller gets the
        // failure.
        QCOMPARE(test::failureOf(api().payments(101))->statusCode(), 503);
        // One request for each page: the 503 is not tried again.
        QCOMPARE(server().requestCount("GET", "/ports/payments/"), std::size_t(2));
    }

    // Only the user's own invitations stay, from every page.
    void invitationsKeepTheUsersOwn()
    {
        // This page covers users 1 to 10 and the next one users 5 to 14, so user 7 appears once on
        // each and two records remain.
        server().addFault({.method = "GET", .path = "/ports/members/", .status = 200, .body = memberPage(10, 1, true)});
        server().addFault({.method = "GET", .path = "/ports/members/", .status = 200, .body = memberPage(10, 5, false)});
        const QList<PortMember> mine = test::await(api().invitations(7));
        QCOMPARE(mine.size(), 2);
        for (const PortMember &m : mine)
            QCOMPARE(m.user().id(), 7);
        // The match on the first page does not end the walk.
        QCOMPARE(server().requests().size(), std::size_t(2));
    }

    void uidIsOnePathSegment()
    {
        QCOMPARE(test::failureOf(api().get("a/b?c"))->statusCode(), 404);
        // The slash and the question mark are escaped. Unescaped, they would split the uid into a
        // longer path and a query.
        QCOMPARE(str(server().requests().back()["target"]), "/ports/a%2Fb%3Fc/");
        // Clears the request above from the log, so that the count of 0 at the end covers only the
        // calls below.
        server().clearRequests();
        // The lambdas drop the different results so that all calls share one type. Those that are
        // coroutines reach this through their closure and take the uid by reference; both stay
        // valid because the list outlives the loop and each task is finished within its step.
        const std::vector<std::function<QCoro::Task<void>(const QString &)>> calls = {
            [this](const QString &uid) -> QCoro::Task<void> { co_await api().get(uid); },
            [this](const QString &uid) -> QCoro::Task<void> {
                Json body{{"status", "risk"}};
                co_await api().update(uid, std::move(body));
            },
            [this](const QString &uid) { return api().del(uid); },
            [this](const QString &uid) -> QCoro::Task<void> { co_await api().publicTasks(uid); },
            [this](const QString &uid) -> QCoro::Task<void> { co_await api().closePlan(uid); },
            [this](const QString &uid) -> QCoro::Task<void> { co_await api().close(uid); },
            [this](const QString &uid) { return api().join(uid, {}); },
        };
        for (const auto &call : calls) {
            // These values would change the address itself: a dot segment is resolved away, so
            // /ports/../ leads to the root, and an empty uid leaves no segment at all.
            for (const QString uid : {"", ".", ".."}) {
                const auto failure = test::failureOf(call(uid));
                // The missing failure is tested first, so a call that wrongly succeeds fails the
                // check instead of reading an empty result. The code is the one other missing
                // records give.
                QVERIFY2(failure && failure->code() == "not_found", qPrintable(uid));
            }
        }
        // The client refused them all by itself, before anything was sent.
        QCOMPARE(server().requests().size(), std::size_t(0));
    }

    void answersOfTheWrongShape()
    {
        // The offers come as a bare array, so the results wrapper that the paged lists use is the
        // wrong shape here.
        server().addFault({.method = "GET", .path = "/ports/hiring/5/offers/", .status = 200, .body = R"({"results": []})"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().offers(5)));
        // A list is right for close, but its entries must be objects.
        server().addFault({.method = "POST", .path = "/ports/NQ4TZP/close/", .status = 200, .body = "[1, 2]"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().close("NQ4TZP")));
    }

    // A record is read whole as it arrives: a value of the wrong kind anywhere in it,
    // nested records included, fails the request and not a later paint.
    void aWrongKindFailsTheRequest_data()
    {
        // The name in this column selects the branch in the test below, and a name it does not
        // know ends up at closePlan.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("port, a team member's name") << "get" << "/ports/NQ4TZP/"
                                                    << R"({"id": 101, "team": [{"user": {"username": 5}}]})";
        // A count sent as text is refused even if it reads as a number.
        QTest::newRow("port, its counters") << "get" << "/ports/NQ4TZP/" << R"({"task_stats": {"done": "5"}})";
        // One bad flag in the second record fails the whole page, although the first record is
        // fine.
        QTest::newRow("list, one port's flag") << "list" << "/ports/"
                                               << R"({"count": 2, "next": null, "results": [{"id": 1}, {"is_admin": "yes"}]})";
        QTest::newRow("members, an offer's note") << "members" << "/ports/members/"
                                                  << R"({"next": null, "results": [{"id": 7, "offer": {"note": 5}}]})";
        QTest::newRow("hiring, the port inside") << "hiring" << "/ports/hiring/5/" << R"({"port": {"name": 7}})";
        QTest::newRow("close plan, a payout's user") << "closePlan" << "/ports/NQ4TZP/close/"
                                                     << R"({"payouts": [{"user": {"id": "3"}}]})";
    }

    void aWrongKindFailsTheRequest()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QString, body);
        server().addFault({.method = "GET", .path = path.toStdString(), .status = 200, .body = body.toStdString()});
        // No accessor is called on the result in any branch, so the exception has to come from the
        // request itself.
        if (call == "get")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().get("NQ4TZP")));
        else if (call == "list")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().list(1, "", "", std::nullopt)));
        else if (call == "members")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().members(101)));
        else if (call == "hiring")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().hiring(5)));
        else
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().closePlan("NQ4TZP")));
    }

    // What the list screen filters by, and what a port carries for the user.
    void listFiltersAndRelations_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        // The expected ports are written as uid:role pairs in the order the service lists them, so
        // the order is checked too.
        QTest::addColumn<QString>("ports");
        // Team takes in owned ports and accepted memberships, but no candidates, invitations or
        // requests.
        QTest::newRow("team") << "team" << "" << "" << "NQ4TZP:owner B7KW2R:accepted H3MV9C:owner W4PT7N:owner";
        QTest::newRow("owner") << "owner" << "" << "" << "NQ4TZP:owner H3MV9C:owner W4PT7N:owner";
        // The filter value and the stored role differ: asking for member finds ports whose role
        // reads accepted.
        QTest::newRow("member means accepted") << "member" << "" << "" << "B7KW2R:accepted";
        QTest::newRow("candidate") << "candidate" << "" << "" << "L5DS8Q:candidate";
        QTest::newRow("invited") << "invited" << "" << "" << "Q9BK4A:invited";
        QTest::newRow("any relation") << "" << "" << ""
                                      << "NQ4TZP:owner B7KW2R:accepted H3MV9C:owner L5DS8Q:candidate Q9BK4A:invited R4TW7N:request M8XC3D:rejected W4PT7N:owner";
        QTest::newRow("status") << "" << "" << "done" << "H3MV9C:owner";
        QTest::newRow("search in name or description, any case") << "" << "WAREHOUSE" << "" << "B7KW2R:accepted";
    }
    void listFiltersAndRelations()
    {
        QFETCH(QString, role);
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, ports);
        // An empty cell stands for no status. It has to become nullopt, because the client takes
        // the status as an optional.
        const auto page = test::await(api().list(1, role, search, status.isEmpty() ? std::nullopt : std::optional(status)));
        QStringList got;
        for (const Port &p : page.items)
            got << p.uid() + u':' + p.role().value_or("none");
        QCOMPARE(got.join(u' '), ports);
    }

    void portsCarryTheirCounters()
    {
        const Port harbor = test::await(api().get("NQ4TZP"));
        QCOMPARE(harbor.stats().backlog(), 2);
        // Open does not include the backlog of 2 checked above, nor the finished tasks.
        QCOMPARE(harbor.stats().open(), 7);
        QCOMPARE(harbor.stats().done(), 3);
        QCOMPARE(harbor.stats().percent(), 20); // 5 of 25 effort done
        QVERIFY(harbor.isHiring());
        QCOMPARE(harbor.roles().size(), 3);
        QCOMPARE(*harbor.paidAmount(), "6000.00");
        const Port lumen = test::await(api().get("L5DS8Q"));
        // The membership is the id of the member record, the same number the hiring calls take,
        // and not a port or user id.
        QCOMPARE(*lumen.membership(), 710);
        // User 1 is a candidate on this port, which still counts as a visitor.
        QVERIFY(lumen.isVisitor());
        // A private port of someone else's is not there.
        signInAs(5);
        // The answer is 404 and not a refusal of access, so it does not reveal that the port
        // exists.
        QCOMPARE(test::failureOf(api().get("H3MV9C"))->statusCode(), 404);
    }

    // Writes reach the service: a join becomes a request the owner sees, an offer taken makes a member.
    void hiringFollowsTheWrites()
    {
        // The story changes sides: user 6 applies, user 7 owns the port and makes the offer, and
        // user 6 answers it. Each step depends on the state the one before it left in the service.
        signInAs(6);
        // A note of blanks is refused, and the message is filed under the field note, where a form
        // can show it.
        QCOMPARE(test::failureOf(api().join("L5DS8Q", {"Designer", " ", std::nullopt, std::nullopt}))->fieldError("note").isEmpty(),
                 false);
        // The same application with a real note goes through, so the refused one left nothing
        // behind. The repeat further down gets 400.
        test::await(api().join("L5DS8Q", {"Designer", "Tokens and audits", std::nullopt, std::nullopt}));
        const Port lumen = test::await(api().get("L5DS8Q"));
        QCOMPARE(*lumen.role(), "request");
        QCOMPARE(test::failureOf(api().join("L5DS8Q", {"Designer", "Again", std::nullopt, std::nullopt}))->statusCode(), 400);

        signInAs(7);
        // The member list is asked by the numeric id 110, while the calls above name the same port
        // by its uid L5DS8Q.
        const QList<PortMember> requests = test::await(api().members(110, "request"));
        // One request was there before; the new one comes last, which the next line relies on.
        QCOMPARE(requests.size(), 2);
        const qint64 jpark = requests.last().id();
        // No offer before the port price is paid in; then none above what is left of it.
        QCOMPARE(test::failureOf(api().sendOffer(jpark, "700", ""))->fieldError("amount").isEmpty(), false);
        // Changes the service's state directly to mark the price as paid in. Without this the
        // later offers would be refused for the same reason as the first.
        server().withState([](standin::State &state) { (*state.port(110))["payment_verified"] = true; });
        // The payment is in now, so this refusal is about the amount.
        QCOMPARE(test::failureOf(api().sendOffer(jpark, "5000", ""))->fieldError("amount").isEmpty(), false);
        test::await(api().sendOffer(jpark, "700", "Two weeks"));
        // Read back from the service, which gives 700 as 700.00.
        QCOMPARE(test::await(api().hiring(jpark)).member().offer()->amount(), "700.00");

        signInAs(6);
        // The applicant answers with the id of the member record that the owner used for the
        // offer.
        test::await(api().answerOffer(jpark, true));
        const Port joined = test::await(api().get("L5DS8Q"));
        QVERIFY(joined.isTeam());
        // The title in the team is the role named in the application.
        QCOMPARE(joined.team().last().title(), "Designer");
        QCOMPARE(test::await(api().offers(jpark)).value(0).status(), "accepted");
    }

    // Every write of the ports area is announced as a change of its port.
    void writesAnnounceTheirPort_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<PortsCall>("call");
        // The numeric id that events carry, even where the call names the port by its uid.
        QTest::addColumn<int>("port");
        // The explicit PortsCall is needed because a cell must have the column's exact type, and a
        // lambda has a type of its own.
        QTest::newRow("update") << 1 << PortsCall([](PortsApi &a) {
            Json body{{"is_hiring", false}};
            return test::await(a.update("NQ4TZP", std::move(body))).uid();
        }) << 101;
        QTest::newRow("join") << 6 << PortsCall([](PortsApi &a) { return none(a.join("L5DS8Q", {"Designer", "Hello", {}, {}})); })
                              << 110;
        QTest::newRow("invite") << 2 << PortsCall([](PortsApi &a) { return none(a.invite(102, "", "lena_w")); }) << 102;
        QTest::newRow("answer an invitation") << 1 << PortsCall([](PortsApi &a) { return none(a.answerInvitation(712, true)); })
                                              << 111;
        QTest::newRow("offer") << 1 << PortsCall([](PortsApi &a) { return none(a.sendOffer(704, "10", "")); }) << 101;
        QTest::newRow("payment") << 1 << PortsCall([](PortsApi &a) { return none(a.startPayment(101)); }) << 101;
        // The call names only the document, so the service has to add the port to the event.
        QTest::newRow("document deleted") << 2 << PortsCall([](PortsApi &a) { return none(a.deleteDocument(504)); })
                                          << 102;
    }
    void writesAnnounceTheirPort()
    {
        QFETCH(int, user);
        QFETCH(PortsCall, call);
        QFETCH(int, port);
        signInAs(user);
        // Built after signing in, so that it connects as the user of this row.
        LiveClient live(client());
        // Declared before the subscription, so it is destroyed after it and the handler's
        // reference stays valid.
        QList<LiveEvent> events;
        const Subscription listening = live.of({QStringLiteral("port")}).listen([&](const LiveEvent &e) { events << e; });
        live.start();
        // The write must wait for the connection; an event sent before it stands could be missed.
        // QTRY_VERIFY keeps the event loop running meanwhile.
        QTRY_VERIFY(live.connected().value());
        // The answer does not matter here, only the event that follows.
        call(api());
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.front().port, std::optional<qint64>(port));
    }

    void closingPaysOutAndLocks()
    {
        const QList<PortTransfer> made = test::await(api().close("NQ4TZP"));
        QCOMPARE(made.size(), 3);
        QCOMPARE(made[0].net(), "2700.00"); // 3000 less the 10 % fee
        QVERIFY(test::await(api().get("NQ4TZP")).isClosed());
        // Closing works once. The repeat gets 400, and after it an ordinary update is refused with
        // the code port_closed.
        QCOMPARE(test::failureOf(api().close("NQ4TZP"))->statusCode(), 400);
        QCOMPARE(test::failureOf(api().update("NQ4TZP", Json{{"status", "track"}}))->code(), "port_closed");
        // A port holding paid money cannot be deleted before it is closed.
        signInAs(2);
        test::await(api().update("B7KW2R", Json{{"budget", "100"}}));
        QCOMPARE(test::failureOf(api().update("B7KW2R", Json{{"status", "done"}}))->statusCode(), 400);
    }

    void downloadWritesAPrivateFile()
    {
        // The same document is fetched twice under the same name. Each download gets a folder of
        // its own, so the second does not overwrite the first.
        const QString first = test::await(downloadDocument(client(), "Release checklist.pdf", "/ports/documents/501/download/"));
        const QString second = test::await(downloadDocument(client(), "Release checklist.pdf", "/ports/documents/501/download/"));
        QVERIFY(first != second);
        for (const QString &path : {first, second}) {
            const QFileInfo file(path);
            QCOMPARE(file.fileName(), "Release checklist.pdf");
            QCOMPARE(file.dir().dirName().left(8), "velmora_");
            // The download folder sits directly in the temporary path, not deeper inside it.
            QCOMPARE(QFileInfo(file.dir().path()).dir().canonicalPath(), QDir::tempPath());
            // Only the user: rwx------ and rw-------.
            QCOMPARE(int(QFileInfo(file.dir().path()).permissions() & 0x0777), 0x0700);
            QCOMPARE(int(file.permissions() & 0x0777), 0x0600);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("%PDF-1.4\n% Harbor release checklist"));
        }
        // Two downloads make exactly two folders.
        QCOMPARE(downloadFolders().size(), 2);
        // Takes the folders away together with the files inside them.
        removeDownloadFolders();
        QVERIFY(downloadFolders().isEmpty());
    }

    void downloadAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("inlineView");
        QTest::addColumn<QString>("target"); // "": nothing is sent
        QTest::newRow("a path") << "/ports/documents/501/download/" << false << "/ports/documents/501/download/";
        // The inline flag starts a query here and joins an existing one with & in the next row.
        QTest::newRow("inline as a query item") << "/ports/documents/501/download/" << true
                                                << "/ports/documents/501/download/?inline=1";
        QTest::newRow("inline beside a query of its own") << "/ports/documents/501/download/?v=2" << true
                                                          << "/ports/documents/501/download/?v=2&inline=1";
        // An address with the client's own origin in front is accepted, and the service sees just
        // the path.
        QTest::newRow("our own origin in front") << "{origin}/ports/documents/501/download/" << false
                                                 << "/ports/documents/501/download/";
        QTest::newRow("another origin") << "http://files.example.com/ports/documents/501/download/" << false << "";
        // An origin includes the port, so the right host with port 1 is still a foreign address.
        QTest::newRow("our host, another port") << "{host}:1/ports/documents/501/download/" << false << "";
        // It starts with a slash like a path, but two slashes name a host in URL rules, so looking
        // at the first character alone is not enough.
        QTest::newRow("a path that names a host") << "//files.example.com/x" << false << "";
        // A relative address is refused and not completed from the origin.
        QTest::newRow("no leading slash") << "ports/documents/501/download/" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void downloadAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, inlineView);
        QFETCH(QString, target);
        // The service's origin is known only once it runs, so the rows carry placeholders that are
        // filled in here.
        url.replace("{origin}", client().origin()).replace("{host}", "http://127.0.0.1");
        try {
            test::await(downloadDocument(client(), "a.pdf", url, inlineView));
            // Reached only if the download succeeded, which is wrong for the rows with an empty
            // target.
            QVERIFY2(!target.isEmpty(), "an address of another origin was fetched");
        } catch (const ApiException &e) {
            // A refusal is right only for the rows that expect nothing to be sent.
            QVERIFY(target.isEmpty());
            QCOMPARE(e.code(), "not_found");
        }
        const auto log = server().requests();
        QCOMPARE(log.size(), std::size_t(target.isEmpty() ? 0 : 1));
        if (!target.isEmpty()) {
            QCOMPARE(str(log.front()["target"]), target);
            // The request carries the user's token, which is the reason a foreign address must be
            // turned down before anything goes out.
            QVERIFY(log.front()["headers"].dump().find("Bearer") != std::string::npos);
        }
    }

    void aFailedFetchMakesNoFolder()
    {
        QCOMPARE(test::failureOf(downloadDocument(client(), "a.pdf", "/ports/documents/999/download/"))->statusCode(), 404);
        // The folder count is 0 after the 404, so a failure leaves no empty folder for someone to
        // clear up.
        QVERIFY(downloadFolders().isEmpty());
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("reserved characters") << "a/b:c*d?.pdf" << "a_b_c_d_.pdf";
        // Nine characters become nine underscores: each is replaced by itself, and runs are not
        // merged.
        QTest::newRow("every reserved one") << "\\/:*?\"<>|" << "_________";
        // Nothing is left after trimming, so the fallback name is used.
        QTest::newRow("only spaces") << "   " << "file";
        QTest::newRow("empty") << "" << "file";
        // A tab counts as a blank, so trimming first would give "file"; the underscore shows that
        // replacing comes first.
        QTest::newRow("a tab is replaced before trimming") << "\t" << "_";
        QTest::newRow("spaces around go, inner stay") << "  my notes.txt " << "my notes.txt";
        QTest::newRow("dot") << "." << "file";
        // The blanks go before the check for dots. Both dot names mean folders and cannot name a
        // file.
        QTest::newRow("dot dot") << " .. " << "file";
        // The limit is 255 bytes: 251 letters and the 4 bytes of the extension.
        QTest::newRow("long: cut, extension kept") << QString(300, u'a') + ".pdf" << QString(251, u'a') + ".pdf";
        // Each letter takes 2 bytes, so 125 of them and the extension make 254; one more would
        // give 256.
        QTest::newRow("long two-byte letters cut between characters")
            << QString(200, QChar(0xe9)) + ".txt" << QString(125, QChar(0xe9)) + ".txt";
        QTest::newRow("long without extension") << QString(300, u'b') << QString(255, u'b');
        // The extension alone is over the limit, so the name is cut at 255 bytes like one without
        // an extension.
        QTest::newRow("an extension too long to keep") << "a." + QString(300, u'x') << "a." + QString(253, u'x');
        // Each emoji with its skin tone is one character of 8 bytes: 31 of them fill 248 bytes.
        QTest::newRow("emoji are not split")
            << QString(40, u'x').replace(u'x', QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")) + ".png"
            << QString(31, u'x').replace(u'x', QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")) + ".png";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        const QString got = velmora::safeFileName(name);
        QCOMPARE(got, safe);
        // Measured in UTF-8 bytes, since many file systems limit a name to 255 bytes and not
        // characters.
        QVERIFY(got.toUtf8().size() <= 255);
    }

    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        // Below 10 units one decimal is shown, but an exact 1024 gives 1 KB without it.
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 10199 / 1024 is 9.96. The decimal is chosen before rounding, while the value is still
        // under 10, so the result reads 10.0, unlike the exact 10 KB in the next row.
        QTest::newRow("9.96 KB rounds up to 10.0") << qint64(10199) << "10.0 KB";
        QTest::newRow("10240") << qint64(10240) << "10 KB";
        // 10752 / 1024 is exactly 10.5; rounding half to even would give 10.
        QTest::newRow("10752 rounds half up") << qint64(10752) << "11 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1 MB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 MB";
        // GB is the largest unit, so the number grows past 1023 instead of moving on.
        QTest::newRow("1024 GB stays in GB") << qint64(1099511627776) << "1024 GB";
    }
    void fileSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(velmora::fileSizeText(bytes), text);
    }
};

// Creates a core application without a user interface: the network and the awaited tasks need an
// event loop, but no window.
QTEST_GUILESS_MAIN(TestPortsApi)
#include "test_ports_api.moc"
