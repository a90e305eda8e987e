// The stand-in's demo data holds what the screens read: every key of a record, and pictures
// that are pictures.
#include "standin/standin_server.h"

#include <QImage>
#include <QtTest>

#include <httplib.h>

using namespace velmora::standin;

namespace {

QImage imageAt(StandinServer &server, const std::string &path, const std::string &token = {})
{
    httplib::Client client("127.0.0.1", server.port());
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    const auto answer = client.Get(path, headers);
    if (!answer || answer->status != 200)
        return {};
    return QImage::fromData(QByteArray::fromStdString(answer->body));
}

} // namespace

class TestStandinDemo : public QObject {
    Q_OBJECT

private slots:
    void portsCarryEveryKeyAndEveryStatus()
    {
        StandinServer server;
        const auto ports = server.withState([](State &s) { return s.ports; });
        std::set<std::string> statuses;
        for (const Json &port : ports) {
            for (const char *key : {"id", "uid", "name", "desc", "status", "visibility", "is_hiring", "budget", "currency",
                                    "paid_amount", "payment_verified", "deadline", "updated_at", "roles", "team", "owner"})
                QVERIFY2(port.contains(key), (port["uid"].get<std::string>() + " lacks " + key).c_str());
            statuses.insert(port["status"].get<std::string>());
            for (const Json &entry : port["team"])
                QVERIFY(entry.contains("user") && entry.contains("role") && entry.contains("title"));
        }
        QCOMPARE(statuses, (std::set<std::string>{"track", "risk", "review", "done"}));
    }

    void documentsNameTheirUploader()
    {
        StandinServer server;
        const auto documents = server.withState([](State &s) { return s.documents; });
        QVERIFY(!documents.empty());
        for (const Json &doc : documents) {
            for (const char *key : {"id", "name", "key", "kind", "url", "size", "created_at", "user"})
                QVERIFY2(doc.contains(key), doc["name"].get<std::string>().c_str());
            // A file whose uploader's account is gone has none.
            if (doc["user"].is_null())
                continue;
            QVERIFY(doc["user"]["id"].get<long long>() > 0);
            QVERIFY(!doc["user"]["username"].get<std::string>().empty());
        }
    }

    void demoPicturesDecode()
    {
        StandinServer server;
        server.start();
        const std::string token = server.signIn(1).access;
        const auto [users, documents, images] = server.withState([](State &s) {
            std::map<long long, std::string> pictures = s.messageImages;
            return std::make_tuple(s.users, s.documents, pictures);
        });
        int photos = 0;
        for (const Json &user : users) {
            if (!user["photo"].is_string())
                continue;
            ++photos;
            QVERIFY2(!imageAt(server, user["photo"].get<std::string>()).isNull(), user["photo"].get<std::string>().c_str());
        }
        QVERIFY(photos > 0);
        int pictures = 0;
        for (const Json &doc : documents) {
            if (doc["kind"] != "image")
                continue;
            ++pictures;
            QVERIFY2(!imageAt(server, doc["url"].get<std::string>() + "?inline=1", token).isNull(),
                     doc["name"].get<std::string>().c_str());
        }
        QVERIFY(pictures > 0);
        for (const auto &[id, bytes] : images)
            QVERIFY(!imageAt(server, "/ports/messages/" + std::to_string(id) + "/image/", token).isNull());
    }
};

QTEST_GUILESS_MAIN(TestStandinDemo)
#include "test_standin_demo.moc"
