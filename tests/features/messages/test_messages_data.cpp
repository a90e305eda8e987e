// Chat message records and the one-message request.
#include "features/messages/data/messages_api.h"
#include "standin/inbox_demo.h"
#include "standin/standin_server.h"
#include "support/api_support.h"

#include <QtTest>

using namespace velmora;
using test::await;

// Most tests build a Message straight from Json and check what the reading makes of it. The last
// one fetches a message through the client, with its own service.
class TestMessagesData : public QObject {
    Q_OBJECT

private slots:
    void kind_data()
    {
        // The column holds Json and not text, so that a null can be given as well.
        QTest::addColumn<Json>("kind");
        QTest::addColumn<bool>("event");
        QTest::newRow("event") << Json("event") << true;
        // The match is exact. "Event", an unknown kind and null all read as something other than
        // an event, without an error.
        QTest::newRow("capitalised") << Json("Event") << false;
        QTest::newRow("message") << Json("message") << false;
        QTest::newRow("other text") << Json("system") << false;
        QTest::newRow("null") << Json() << false;
    }
    void kind()
    {
        QFETCH(Json, kind);
        QFETCH(bool, event);
        // The record has just an id and a kind. Fields that are left out must not make the reading
        // fail.
        const Message m = Message::fromJson({{"id", 1}, {"kind", kind}});
        QCOMPARE(m.kind == MessageKind::event, event);
    }

    void edited_data()
    {
        QTest::addColumn<QString>("updated"); // "" leaves it out
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edited");
        // A message counts as edited once its change time is at least three seconds after its
        // creation at 09:15:00. So 2.9 s is not enough, while exactly 3 s is.
        QTest::newRow("2.9 s later") << "2025-03-04T09:15:02.900Z" << "message" << false;
        QTest::newRow("3 s later") << "2025-03-04T09:15:03Z" << "message" << true;
        QTest::newRow("an event never") << "2025-03-04T10:00:00Z" << "event" << false;
        QTest::newRow("no change time") << "" << "message" << false;
        // A change time that can't be read is treated like an absent one, so it can't mark the
        // message as edited.
        QTest::newRow("unreadable change time") << "later" << "message" << false;
    }
    void edited()
    {
        QFETCH(QString, updated);
        QFETCH(QString, kind);
        QFETCH(bool, edited);
        Json object = {{"created_at", "2025-03-04T09:15:00Z"}, {"kind", kind.toStdString()}};
        if (!updated.isEmpty())
            object["updated_at"] = updated.toStdString();
        const Message m = Message::fromJson(object);
        QCOMPARE(m.edited(), edited);
        // In both cases the change time falls back to the creation time. The difference is then
        // zero, and edited() needs no case of its own for it.
        if (updated.isEmpty() || updated == "later")
            QCOMPARE(m.updatedAt, m.createdAt);
    }

    void canDelete_data()
    {
        // The same moment as delete_until in the rows. It is built in UTC, or the rows at the
        // limit would shift with the machine's time zone.
        const QDateTime until(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC);
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("can");
        const Json mine = {{"user", {{"id", 1}}}, {"delete_until", "2025-03-04T09:30:00Z"}};
        QTest::newRow("before the limit") << mine << until.addMSecs(-1) << true;
        // The limit itself is already too late: one millisecond earlier the message may be
        // deleted, at 09:30:00 it may not.
        QTest::newRow("at the limit") << mine << until << false;
        // This row and those after it ask a full minute before the limit, so time isn't what
        // refuses them. Each lacks one other condition: the right author, any author, a limit, or
        // being undeleted.
        QTest::newRow("another user's") << Json{{"user", {{"id", 2}}}, {"delete_until", "2025-03-04T09:30:00Z"}}
                                        << until.addSecs(-60) << false;
        QTest::newRow("no author") << Json{{"delete_until", "2025-03-04T09:30:00Z"}} << until.addSecs(-60) << false;
        QTest::newRow("no limit") << Json{{"user", {{"id", 1}}}} << until.addSecs(-60) << false;
        Json deleted = mine;
        deleted["deleted_at"] = "2025-03-04T09:20:00Z";
        QTest::newRow("deleted") << deleted << until.addSecs(-60) << false;
    }
    void canDelete()
    {
        QFETCH(Json, fields);
        QFETCH(QDateTime, now);
        QFETCH(bool, can);
        // Asks for user 1, the author in the "mine" record.
        QCOMPARE(Message::fromJson(fields).canDelete(1, now), can);
    }

    void fullRecord()
    {
        // The extra pair of braces around each mention makes a list of one object. Without it the
        // fields would form the object itself and the list would be gone.
        const Json object = {
            {"id", 41}, {"port", 101}, {"content", "@aiko.s see #QWE"}, {"created_at", "2025-03-04T09:15:00"},
            {"user", {{"id", 3}, {"username", "aiko.s"}, {"full_name", "Aiko Sato"}, {"photo", nullptr}}},
            {"image_url", "/media/chat/a.png"}, {"image_width", 640}, {"image_height", 480},
            {"mentions", {{"users", {{{"id", 3}, {"username", "aiko.s"}}}},
                          {"tasks", {{{"id", 9}, {"key", "QWE"}, {"title", "Apple Pay checkout"}}}},
                          {"documents", {{{"id", 5}, {"key", "DOC"}, {"name", "map.png"}, {"kind", "image"},
                                          {"size", 2048}, {"extension", "png"}}}}}},
            {"deleted_at", 12}};
        const Message m = Message::fromJson(object);
        QCOMPARE(m.id, qint64(41));
        QCOMPARE(m.port, qint64(101));
        QCOMPARE(m.createdAt, QDateTime(QDate(2025, 3, 4), QTime(9, 15))); // no zone: local time
        // The full name is preferred to the user name "aiko.s".
        QCOMPARE(m.user->displayName(), QStringLiteral("Aiko Sato"));
        QCOMPARE(m.imageUrl, QStringLiteral("/media/chat/a.png"));
        QCOMPARE(m.imageWidth, qint64(640));
        QCOMPARE(m.mentionedUsers.size(), 1);
        QCOMPARE(m.mentionedTasks.first(), (MentionedTask{9, "QWE", "Apple Pay checkout"}));
        QVERIFY(m.mentionedDocuments.first().isImage());
        QCOMPARE(m.mentionedDocuments.first().size, qint64(2048));
        QVERIFY(!m.deletedAt); // not a date text: none

        // A null is read like a field that was left out: no author, no mentions, no image and no
        // limit.
        const Message bare = Message::fromJson({{"mentions", nullptr}, {"user", nullptr}});
        QVERIFY(!bare.user && bare.mentionedUsers.isEmpty() && !bare.imageUrl && !bare.deleteUntil);
        // A value of the wrong type is an error, unlike a null. The number in deleted_at above is
        // milder and reads as no date. A port written as text isn't converted either.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Message::fromJson({{"user", "aiko"}}));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Message::fromJson({{"port", "101"}}));
    }

    void oneMessage()
    {
        // Declared in the order of use, so the locals go in reverse: the api before its client,
        // the client before the token and the service.
        standin::StandinServer server;
        server.start();
        test::FakeAuth auth;
        auth.access = QString::fromStdString(server.signIn(5).access);
        ApiClient client([] { return QStringLiteral("en"); }, QString::fromStdString(server.origin()));
        client.auth = &auth;
        MessagesApi api(client);

        // The pushed record comes back with the id the service gave it, which is what the request
        // needs.
        const Json atlas = standin::pushMessage(server, 102, 2, "Feed is back.");
        const Message m = await(api.message(atlas["id"].get<qint64>()));
        QCOMPARE(m.content, QStringLiteral("Feed is back."));
        QCOMPARE(m.user->id, qint64(2));
        QCOMPARE(m.port, qint64(102));

        // Omar is not in the Harbor team.
        const Json harbor = standin::pushMessage(server, 101, 3, "Hello.");
        const auto refused = test::failureOf(api.message(harbor["id"].get<qint64>()));
        // Checked first, as the next line reads through the pointer.
        QVERIFY(refused);
        // Port 102 is open to user 5 and its message is read above. For a message of another team
        // the service answers "not found" and doesn't say that it exists.
        QCOMPARE(refused->code(), QStringLiteral("not_found"));
    }
};

QTEST_GUILESS_MAIN(TestMessagesData)
#include "test_messages_data.moc"
