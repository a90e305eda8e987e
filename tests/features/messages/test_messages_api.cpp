// The chat client against the stand-in: what each operation sends, how answers are read, and
// that the service's chat follows the writes (history, tombstones, unread counts, images).
#include "features/messages/data/messages_api.h"
#include "standin/inbox_demo.h"
#include "standin/standin_server.h"
#include "support/api_support.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace velmora;
using standin::StandinServer;
using test::await;
using test::queryOf;
using test::str;

using ChatCall = std::function<QString(MessagesApi &)>;
// Lets a call be a column of the test table: QtTest stores each cell by its registered type.
Q_DECLARE_METATYPE(ChatCall)

namespace {


// A documents page of `count` records with keys from "D" + three letters, and whether more follow.
std::string documentPage(int count, int first, bool next)
{
    // Record i gets the id first + i and the key "K" with the same number, so a page of 100 that
    // starts at 101 ends with K200.
    Json results = Json::array();
    for (int i = 0; i < count; ++i)
        results.push_back({{"id", first + i}, {"key", "K" + std::to_string(first + i)}, {"name", "file.pdf"}, {"kind", "pdf"}});
    // The count is the same for each page, whatever it holds. Whether more pages follow is told by
    // "next", a link or null.
    return Json{{"count", 1200}, {"next", next ? Json("http://x/?page=2") : Json()}, {"results", results}}.dump();
}

} // namespace

// Each test gets a fresh service, client and signed-in user, so that writes of one test can't
// change the counts of the next. A test calls the api, awaits the answer, then reads the service's
// request log or its state to see what really arrived.
class TestMessagesApi : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<MessagesApi> m_api;
    test::FakeAuth m_auth;

    StandinServer &server() { return *m_server; }
    MessagesApi &api() { return *m_api; }
    // Replaces the token in m_auth. The client holds a pointer to that object, so the next request
    // already goes out as the new user and nothing has to be rebuilt.
    void signInAs(int userId) { m_auth.access = QString::fromStdString(server().signIn(userId).access); }
    Json lastRequest() const
    {
        // Works on a copy of the log and gives a null Json when nothing has been asked yet.
        const auto log = m_server->requests();
        return log.empty() ? Json() : log.back();
    }
    // Finds a live message of one author in one port, without sending a request. That matters to
    // tests that read the log's last entry afterwards.
    qint64 firstMessageOf(qint64 port, qint64 author)
    {
        return server().withState([&](standin::State &state) {
            // Walks from the back of the store, so the match is the one stored last. The author is
            // checked to be an object before its id is read, as a record may have none. Events and
            // tombstones are passed over.
            for (auto it = state.messages.rbegin(); it != state.messages.rend(); ++it)
                if ((*it)["port"] == port && (*it)["user"].is_object() && (*it)["user"]["id"] == author
                    && (*it)["kind"] == "message" && (*it)["deleted_at"].is_null())
                    return (*it)["id"].get<qint64>();
            // The cast gives both returns the same type, which the lambda needs to have its result
            // type deduced.
            return qint64(0);
        });
    }

private slots:
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        // The client is built for the origin of a server that has been started, so the start comes
        // first.
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        m_client->auth = &m_auth;
        m_api = std::make_unique<MessagesApi>(*m_client);
        // User 1 is the reader in all tests unless one signs in as somebody else. The unread
        // counts below are this user's.
        signInAs(1);
    }
    void cleanup()
    {
        // Taken down in the reverse of the order in init(): the api was built on the client, and
        // the client talks to the server.
        m_api.reset();
        m_client.reset();
        m_server.reset();
    }

    void operations_data()
    {
        QTest::addColumn<ChatCall>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        // The columns from method to body are compared with the service's log, the answer with
        // what the call returned. A row thus checks both directions of one operation.
        QTest::addColumn<QString>("body"); // the JSON body, or "fields:" + the form's fields
        QTest::addColumn<QString>("answer");
        // Turns the literals into QString before they enter the table, since a cell must have
        // exactly the type of its column.
        const auto row = [](const char *name, ChatCall call, const char *method, const char *path, QStringList query,
                            QString body, QString answer) {
            QTest::newRow(name) << call << QString(method) << QString(path) << query << body << answer;
        };
        // "50+" means fifty items and more to come, so page 2 of this chat is a full one.
        row("page", [](MessagesApi &a) { const auto p = await(a.page(101, 2)); return QString::number(p.items.size()) + (p.hasMore ? "+" : ""); },
            "GET", "/ports/messages/", {"port=101", "ordering=-created_at", "page=2", "page_size=50"}, "", "50+");
        row("recent", [](MessagesApi &a) { return QString::number(await(a.recent()).size()); },
            "GET", "/ports/messages/", {"ordering=-created_at", "page_size=100"}, "", "2"); // Orchard's are older
        row("unread", [](MessagesApi &a) { return QString::number(await(a.unread()).value(101)); },
            "GET", "/ports/messages/unread/", {}, "", "2");
        // The answer to a read mark carries the counts after it, so the caller sees 0 for the port
        // without asking again.
        row("markRead", [](MessagesApi &a) { return QString::number(await(a.markRead(101)).value(101)); },
            "POST", "/ports/messages/read/", {}, "{\"port\":101}", "0");
        row("send text", [](MessagesApi &a) { return await(a.send(102, "Hello #ZZZ")).content; },
            "POST", "/ports/messages/", {}, "{\"port\":102,\"content\":\"Hello #ZZZ\"}", "Hello #ZZZ");
        // Path and answer are placeholders. The id of a message isn't known when the table is
        // built, so operations() fills them in.
        row("message", [](MessagesApi &a) { return await(a.message(1001)).content; },
            "GET", "/ports/messages/1001/", {}, "", "");
        row("task", [](MessagesApi &a) { return await(a.task(201)).title; },
            "GET", "/ports/tasks/201/", {}, "", "Berth map loads slowly on 3G");
    }
    void operations()
    {
        QFETCH(ChatCall, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QString, body);
        QFETCH(QString, answer);
        if (QTest::currentDataTag() == QLatin1String("message")) {
            // The first demo record is a notification; the first message follows the notifications.
            const qint64 id = firstMessageOf(101, 2);
            // The id is captured by value, as the call runs after this block has ended.
            call = [id](MessagesApi &a) { return await(a.message(id)).content; };
            path = QStringLiteral("/ports/messages/%1/").arg(id);
            answer = QStringLiteral("Nice. I will look at the receipt crash after lunch.");
        }
        QCOMPARE(call(api()), answer);
        // Read after the call, which is the argument of the comparison above. The id lookup goes
        // through the state and leaves no entry, so the last one belongs to the call.
        const Json entry = lastRequest();
        QCOMPARE(str(entry["method"]), method);
        QCOMPARE(str(entry["path"]), path);
        QCOMPARE(queryOf(entry), query);
        QCOMPARE(str(entry["body"]), body);
    }

    void sendImageEditAndDelete()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath("photo.png");
        // Unequal sides, so that a swap of width and height would show in the checks below.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(photo));

        // A photo alone still sends its (empty) text.
        const Message sent = await(api().send(101, QString(), photo));
        const Json form = lastRequest();
        // The log lists form fields by name.
        QCOMPARE(form["fields"], Json::parse("[[\"content\",\"\"],[\"port\",\"101\"]]"));
        // The picture travels as a file part named "image", apart from the text fields.
        QCOMPARE(str(form["files"][0]["name"]), QStringLiteral("image"));
        QVERIFY(sent.imageUrl);
        QCOMPARE(sent.imageWidth, qint64(40));
        QCOMPARE(sent.imageHeight, qint64(30));

        // The image is private: with the token it comes, without it is refused.
        QCOMPARE(QImage::fromData(await(m_client->bytes(*sent.imageUrl))).size(), QSize(40, 30));
        // Without a token the same address must answer 401. The sign-in two lines below is needed
        // again for the edit and the delete.
        m_auth.access.reset();
        QCOMPARE(test::failureOf(m_client->bytes(*sent.imageUrl))->statusCode(), 401);
        signInAs(1);

        const Message changed = await(api().edit(sent.id, QStringLiteral("berth map @lena_w #%1").arg("ZZZ")));
        QCOMPARE(str(lastRequest()["body"]), QStringLiteral("{\"content\":\"berth map @lena_w #ZZZ\"}"));
        // The mentions are worked out anew for the edited text: @lena_w is a known user and
        // counts, while #ZZZ adds nobody to this list.
        QCOMPARE(changed.mentionedUsers.size(), 1);

        await(api().del(sent.id));
        QCOMPARE(str(lastRequest()["method"]), QStringLiteral("DELETE"));
        // A deleted message can still be asked for by its id. It comes back with a deletion time,
        // but without its text and image.
        const Message tombstone = await(api().message(sent.id));
        QVERIFY(tombstone.deletedAt);
        QVERIFY(tombstone.content.isEmpty() && !tombstone.imageUrl);

        // Only the author changes a message.
        const qint64 toms = firstMessageOf(101, 2);
        // User 1 may read this message of user 2, so the refusal is 403 and not 404.
        QCOMPARE(test::failureOf(api().edit(toms, QStringLiteral("x")))->statusCode(), 403);
        QCOMPARE(test::failureOf(api().del(toms))->statusCode(), 403);
    }

    void sendIsRefused_data()
    {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("status");
        // Two spaces count as no text, so a message of blanks alone is refused like an empty one.
        QTest::newRow("no text, no image") << qint64(101) << "  " << 400;
        // Port 103 is known to the user but closed, which gives 403. A port outside the team,
        // below, is treated as a bad value and gives 400.
        QTest::newRow("closed port") << qint64(103) << "hello" << 403;
        QTest::newRow("not in the team") << qint64(999) << "hello" << 400;
    }
    void sendIsRefused()
    {
        QFETCH(qint64, port);
        QFETCH(QString, content);
        QFETCH(int, status);
        QCOMPARE(test::failureOf(api().send(port, content))->statusCode(), status);
    }

    void historyPagesEndWith404()
    {
        const auto first = await(api().page(101, 1));
        QCOMPARE(first.items.size(), 50);
        // Newest first. Equal times are allowed, as two messages may share one.
        QVERIFY(first.items.first().createdAt >= first.items.last().createdAt);
        const auto last = await(api().page(101, 3));
        // Page 2 is full and has more, page 3 is the last, so the chat holds between 101 and 150
        // messages.
        QVERIFY(!last.hasMore);
        // A page past the end is a failure and not an empty list, so a caller has to stop at
        // hasMore.
        QCOMPARE(test::failureOf(api().page(101, 9))->statusCode(), 404);
    }

    void unreadFollowsReadsAndMessages()
    {
        // The whole map is compared: ports with nothing unread are present with 0 and not left
        // out.
        QCOMPARE(await(api().unread()), (QMap<qint64, qint64>{{101, 2}, {102, 1}, {103, 0}, {130, 0}}));
        await(api().markRead(101));
        QCOMPARE(await(api().unread()).value(101), qint64(0));
        standin::pushMessage(server(), 101, 3, "one more");
        // Pushed records bypass the routes; a message through the service counts as well.
        signInAs(3);
        await(api().send(101, QStringLiteral("and another")));
        signInAs(1);
        // The read mark brought the count to 0, then user 3 added one message directly and one
        // through the service. Both count for user 1, who must be signed in again to see it.
        QCOMPARE(await(api().unread()).value(101), qint64(2));
        // Writing in a chat reads it.
        await(api().send(101, QStringLiteral("read")));
        QCOMPARE(await(api().unread()).value(101), qint64(0));
    }

    void threadsKeepTheTeamOrder()
    {
        const auto threads = await(api().threads());
        // All four ports of the team get a thread, also port 130, which has no messages.
        QCOMPARE(threads.size(), 4);
        QCOMPARE(threads[0].port.id, qint64(101));
        QVERIFY(threads[0].last);
        QCOMPARE(threads[0].last->content, QStringLiteral("Nice. I will look at the receipt crash after lunch."));
        // The list is const and withLast gives a new thread, with the port kept and the last
        // message replaced.
        const ChatThread moved = threads[1].withLast(threads[0].last.value());
        QCOMPARE(moved.port, threads[1].port);
        QCOMPARE(moved.last->id, threads[0].last->id);

        // A port without any message among the newest keeps its thread, without a last message.
        server().withState([](standin::State &state) { std::erase_if(state.messages, [](const Json &m) { return m["port"] == 103; }); });
        QVERIFY(!await(api().threads())[2].last);

        // When the ports themselves can't be read, the whole call fails with that status. It
        // doesn't come back as an empty list.
        server().addFault({.method = "GET", .path = "/ports/", .status = 500, .body = "{}"});
        QCOMPARE(test::failureOf(api().threads())->statusCode(), 500);
    }

    void parseUnread_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("counts"); // "id:count" joined by ","; "!" for a type error
        // "x" is no port id and is dropped, null counts as 0, and 2.7 is cut to 2. The map sorts
        // by number, so 7 and 9 come before 12 although 12 is written first.
        QTest::newRow("mixed") << "{\"ports\": {\"12\": 3, \"x\": 5, \"7\": null, \"9\": 2.7}}" << "7:0,9:2,12:3";
        QTest::newRow("empty") << "{}" << "";
        QTest::newRow("null ports") << "{\"ports\": null}" << "";
        // A count given as text is an error, even if it could be read as a number. Guessing here
        // would hide a change in the service's answer.
        QTest::newRow("a text count") << "{\"ports\": {\"1\": \"3\"}}" << "!";
        QTest::newRow("ports a list") << "{\"ports\": [1]}" << "!";
    }
    void parseUnread()
    {
        QFETCH(QString, answer);
        QFETCH(QString, counts);
        try {
            QStringList out;
            // The qualified name is needed: the slot of the same name hides the function inside
            // this class.
            const auto read = velmora::parseUnread(Json::parse(answer.toStdString()));
            for (auto it = read.begin(); it != read.end(); ++it)
                out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
            QCOMPARE(out.join(','), counts);
        } catch (const JsonTypeError &) {
            // Works both ways: a row that throws without expecting it fails here, and a "!" row
            // that doesn't throw fails at the comparison above.
            QCOMPARE(counts, QStringLiteral("!"));
        }
    }

    void mentionSourcesReadTenDocumentPagesAtMost()
    {
        server().withState([](standin::State &state) {
            // 1200 documents would fill twelve pages of 100. The client has to stop by itself
            // after the tenth, although the service has more to give.
            for (int i = 0; i < 1200; ++i)
                state.documents.push_back({{"id", 9000 + i}, {"port", 102}, {"name", "scan.pdf"}, {"key", "Q" + std::to_string(i)},
                                           {"kind", "pdf"}, {"size", 10}});
        });
        const auto sources = await(api().mentionSources(102));
        QCOMPARE(server().requestCount("GET", "/ports/documents/"), size_t(10));
        const auto tasks = std::count_if(sources.begin(), sources.end(), [](const MentionSource &s) { return s.isTask; });
        QCOMPARE(tasks, 6);
        QCOMPARE(sources.size() - tasks, 1000); // one demo document is also Atlas's, and it comes first
        // Tasks come before documents in the list.
        QVERIFY(sources.first().isTask && !sources.last().isTask);
        QCOMPARE(queryOf(lastRequest()), (QStringList{"port=102", "page=10", "page_size=100"}));
    }

    void mentionSourcesKeepWhatTheyHave()
    {
        // Page 3 fails: the tasks and the first two pages stay.
        server().addFault({.method = "GET", .path = "/ports/documents/", .status = 200, .body = documentPage(100, 1, true)});
        // Faults for the same path are used up in order, one per request, so pages 1 and 2 get
        // these canned answers and page 3 the error.
        server().addFault({.method = "GET", .path = "/ports/documents/", .status = 200, .body = documentPage(100, 101, true)});
        server().addFault({.method = "GET", .path = "/ports/documents/", .status = 500, .body = "{}"});
        auto sources = await(api().mentionSources(101));
        // Twelve tasks and twice a hundred documents. The failed page ends the reading but throws
        // no error and takes nothing back.
        QCOMPARE(sources.size(), 12 + 200); // Harbor has twelve tasks
        QCOMPARE(sources.last().key, QStringLiteral("K200"));

        // The tasks fail: nothing, and no document is asked for.
        server().clearRequests();
        // The log was cleared just before, so the document count below covers this second call
        // alone. It shows that the tasks are read first and that their failure ends the call.
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 500, .body = "{}"});
        sources = await(api().mentionSources(101));
        QVERIFY(sources.isEmpty());
        QCOMPARE(server().requestCount("GET", "/ports/documents/"), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestMessagesApi)
#include "test_messages_api.moc"
