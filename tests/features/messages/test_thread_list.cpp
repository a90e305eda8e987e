// The rules of the conversation list: order, search and the preview line.
#include "core/widgets/views/l10n_context.h"
#include "features/messages/presentation/thread_list.h"
#include "support/app_fixture.h"

#include <QtTest>

using namespace velmora;
using standin::Json;

namespace {

// Builds a thread through the same fromJson parsers that read server data, so the records must
// have the server's shape. Without a last message t.last stays unset, which is how a quiet
// conversation looks.
ChatThread threadOf(qint64 id, const char *name, const char *status, std::optional<Json> last,
                  Json team = Json::array())
{
    ChatThread t;
    t.port = PortRef::fromJson({{"id", id}, {"uid", "P" + std::to_string(id)}, {"name", name}, {"desc", ""},
                                {"status", status}, {"team", team}});
    if (last)
        t.last = Message::fromJson(*last);
    return t;
}

// Makes a message record. With no user the "user" key is left out altogether. The extra fields are
// merged last, so they can add a key such as "kind" or override a default one.
Json message(qint64 id, const char *at, std::optional<Json> user, const char *content = "hello", Json extra = Json::object())
{
    Json m = {{"id", id}, {"port", 1}, {"content", content}, {"created_at", at}, {"updated_at", at}};
    if (user)
        m["user"] = *user;
    m.update(extra);
    return m;
}

const Json aiko = {{"id", 3}, {"username", "aiko.s"}, {"full_name", "Aiko Sato"}};
const Json me = {{"id", 1}, {"username", "dilnoza"}, {"full_name", "Dilnoza Karimova"}};

// Removes U+2068 and U+2069, the invisible marks that isolate a name's text direction, so the
// expected lines can be written as plain text.
QString plain(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

QStringList names(const QList<ChatThread> &threads)
{
    QStringList out;
    for (const ChatThread &t : threads)
        out << t.port.name;
    return out;
}

} // namespace

class TestThreadList : public QObject {
    Q_OBJECT

private slots:
    // Open threads come before "done" ones whatever their dates: "Closed new" has the newest
    // message of all and still lands fourth. Within each group the newest message leads and a
    // thread without messages goes last.
    void sortPutsOpenFirstThenNewest()
    {
        const QList<ChatThread> threads{
            threadOf(1, "Closed new", "done", message(1, "2026-03-05T10:00:00Z", aiko)),
            threadOf(2, "Open quiet", "track", std::nullopt),
            threadOf(3, "Open old", "track", message(2, "2026-03-01T10:00:00Z", aiko)),
            threadOf(4, "Closed quiet", "done", std::nullopt),
            threadOf(5, "Open new", "risk", message(3, "2026-03-04T10:00:00Z", aiko)),
        };
        QCOMPARE(names(sortThreads(threads)),
                 (QStringList{"Open new", "Open old", "Open quiet", "Closed new", "Closed quiet"}));
        QCOMPARE(names(threads).first(), QStringLiteral("Closed new")); // the argument stays as it was
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // The query is two spaces, so it counts as empty once trimmed.
        QTest::newRow("empty keeps all") << "  " << QStringList{"Harbor", "Atlas", "Orchard"};
        QTest::newRow("port name, any case") << " harB " << QStringList{"Harbor"};
        // "ko sa" runs across the space in "Aiko Sato", so the full name is matched as one string
        // and not word by word.
        QTest::newRow("middle of a member's full name") << "ko sa" << QStringList{"Atlas"};
        QTest::newRow("user name") << "jpark" << QStringList{"Orchard"};
        QTest::newRow("last message") << "RELEASE" << QStringList{"Harbor"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // Each thread can be found by a different field: Harbor by its message, Atlas by a
        // member's full name, Orchard by a user name, as that member's full name is empty.
        const QList<ChatThread> threads{
            threadOf(1, "Harbor", "track", message(1, "2026-03-05T10:00:00Z", me, "The release is out")),
            threadOf(2, "Atlas", "track", std::nullopt, Json::array({{{"user", aiko}, {"role", "member"}, {"title", ""}}})),
            threadOf(3, "Orchard", "done", std::nullopt,
                   Json::array({{{"user", {{"id", 6}, {"username", "jpark"}, {"full_name", ""}}}, {"role", "member"}, {"title", ""}}})),
        };
        QCOMPARE(names(filterThreads(threads, query)), found);
    }

    // The message travels as JSON text, and an empty text means that the thread has no last
    // message.
    void lastLine_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("line");
        const auto j = [](const Json &v) { return QString::fromStdString(v.dump()); };
        QTest::newRow("none") << "" << "No messages yet";
        QTest::newRow("mine") << j(message(1, "2026-03-05T10:00:00Z", me, "Done")) << "You: Done";
        QTest::newRow("another's") << j(message(1, "2026-03-05T10:00:00Z", aiko, "On it")) << "Aiko Sato: On it";
        QTest::newRow("no author") << j(message(1, "2026-03-05T10:00:00Z", std::nullopt, "Old")) << "Deleted user: Old";
        // An event reads as a sentence, so the author's name is followed by a space and not by a
        // colon.
        QTest::newRow("event") << j(message(1, "2026-03-05T10:00:00Z", aiko, "joined the port", {{"kind", "event"}}))
                               << "Aiko Sato joined the port";
        QTest::newRow("deleted") << j(message(1, "2026-03-05T10:00:00Z", aiko, "", {{"deleted_at", "2026-03-05T11:00:00Z"}}))
                                 << "Aiko Sato: Message deleted";
        QTest::newRow("photo") << j(message(1, "2026-03-05T10:00:00Z", aiko, "", {{"image_url", "/x.png"}})) << "Aiko Sato: Photo";
    }
    void lastLine()
    {
        QFETCH(QString, json);
        QFETCH(QString, line);
        test::HostedApp app(600, 400);
        QWidget *context = app.place(new QWidget);
        const ChatThread t = threadOf(1, "Harbor", "track",
                                    json.isEmpty() ? std::nullopt : std::optional(Json::parse(json.toStdString())));
        // The 1 is the viewer's id; it equals the id in me, which turns that author into "You".
        // The namespace is spelled out because the slot of the same name hides the function inside
        // this class.
        QCOMPARE(plain(velmora::lastLine(context, t, 1)), line);
    }
};

// The tests place widgets, so they need the application object that this macro creates before it
// runs them.
QTEST_MAIN(TestThreadList)
#include "test_thread_list.moc"
