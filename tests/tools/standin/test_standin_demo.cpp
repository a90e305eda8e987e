// The stand-in's demo data holds what the screens read: every key of a record, and pictures
// that are pictures.
#include "standin/bench_demo.h"
#include "standin/demo_accounts.h"
#include "standin/standin_server.h"

#include <QImage>
#include <QtTest>

#include <httplib.h>

using namespace velmora::standin;

namespace {

// No answer, a status other than 200 and bytes that are no picture all come back as a null QImage,
// so callers need to test isNull() alone. The server must have been started; an empty token sends
// no Authorization header.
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

// Answers a null Json when the request fails or the status is not 200, so the caller sees missing
// data. A 200 whose body is not JSON makes parse throw.
Json jsonAt(StandinServer &server, const std::string &path, const std::string &token)
{
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Get(path, {{"Authorization", "Bearer " + token}});
    if (!answer || answer->status != 200)
        return {};
    return Json::parse(answer->body);
}

// Takes the caller's client, so the steps of one sign-in share it. Failure gives a null Json,
// whose contains() is false, so a check for the expected key fails.
Json post(httplib::Client &client, const std::string &path, const Json &body)
{
    const auto answer = client.Post(path, body.dump(), "application/json");
    return answer && answer->status == 200 ? Json::parse(answer->body) : Json();
}

// Ids of the records, and the titles of the tasks, that the demo holds.
std::set<std::string> recordsOf(const State &s)
{
    std::set<std::string> found;
    for (const Json &user : s.users)
        found.insert("user " + std::to_string(user["id"].get<long long>()));
    for (const Json &port : s.ports)
        found.insert("port " + std::to_string(port["id"].get<long long>()));
    // A task's title goes in beside its id, so a task that keeps its id but changes its title
    // counts as a different record.
    for (const Json &task : s.tasks)
        found.insert("task " + std::to_string(task["id"].get<long long>()) + " " + task["title"].get<std::string>());
    return found;
}

} // namespace

// Some tests read the state directly through withState and need no listening server; those that go
// through HTTP call start() first. Each test builds its own server or servers rather than sharing
// one.
class TestStandinDemo : public QObject {
    Q_OBJECT

private slots:
    // Demo files are written apart: a person found by id must be the one each file meant.
    void usersAreOneEach()
    {
        StandinServer::Options options;
        // With the benchmark's account switched on, its people are checked against the demo's as
        // well.
        options.benchAccount = true;
        StandinServer server(options);
        const auto users = server.withState([](State &s) { return s.users; });
        std::set<long long> ids;
        std::set<std::string> names;
        for (const Json &user : users) {
            // insert().second is false when the value was there already, so the first repeated id
            // or username fails the test and prints the record.
            QVERIFY2(ids.insert(user["id"].get<long long>()).second, user.dump().c_str());
            QVERIFY2(names.insert(user["username"].get<std::string>()).second, user.dump().c_str());
        }
    }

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
        // Comparing whole sets fails both ways: when no demo port has one of the four statuses,
        // and when a port carries a fifth.
        QCOMPARE(statuses, (std::set<std::string>{"track", "risk", "review", "done"}));
    }

    void documentsNameTheirUploader()
    {
        StandinServer server;
        const auto documents = server.withState([](State &s) { return s.documents; });
        // Without this an empty list would pass, as the loop would check nothing.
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

    // Two timers on one task and a teammate's past eight hours; time in every period, each
    // longer one holding more; no entry older than its task, none of a closed port after it closed.
    void timersDemo()
    {
        StandinServer server;
        server.start();
        const std::string dilnoza = server.signIn(1).access;
        const Json running = jsonAt(server, "/ports/timers/?running=1&page_size=50", dilnoza)["results"];
        std::map<long long, int> perTask;
        std::set<long long> people;
        long long longest = 0, longestUser = 0;
        for (const Json &entry : running) {
            QVERIFY(entry["is_running"].get<bool>());
            ++perTask[entry["task"].get<long long>()];
            // The set refuses a user seen before, so a second running timer of one person fails
            // here.
            QVERIFY2(people.insert(entry["user"]["id"].get<long long>()).second, "one running timer per user");
            if (entry["seconds"].get<long long>() > longest) {
                longest = entry["seconds"].get<long long>();
                longestUser = entry["user"]["id"].get<long long>();
            }
        }
        QCOMPARE(perTask[201], 2);
        // Eight hours are 28800 seconds. The longest timer must be past that and belong to someone
        // other than user 1, who is signed in here and must have a running timer too.
        QVERIFY(longest > 8 * 3600);
        QVERIFY(longestUser != 1);
        QVERIFY(people.count(1));

        int previous = 0;
        // The windows widen from one day to 7 and 30 days, and 0 stands for no since at all. Each
        // has to count strictly more entries than the one before, so even the one-day window needs
        // at least one.
        for (const long long daysBack : {1, 7, 30, 0}) {
            std::string path = "/ports/timers/summary/?port=101";
            if (daysBack)
                path += "&since=" + isoTime(daysBack * 86400);
            int entries = 0;
            const Json summary = jsonAt(server, path, dilnoza);
            for (const Json &person : summary["users"])
                entries += person["entries"].get<int>();
            QVERIFY2(entries > previous, path.c_str());
            previous = entries;
        }

        const auto [tasks, ports] = server.withState([](State &s) { return std::make_pair(s.tasks, s.ports); });
        std::map<long long, std::string> created;
        for (const Json &task : tasks)
            created[task["id"].get<long long>()] = task["created_at"].get<std::string>();
        for (const Json &port : ports) {
            // Only ports numbered up to 103 are checked; each one's log is read with its own
            // owner's token and must not be empty.
            if (!port["id"].is_number() || port["id"].get<long long>() > 103)
                continue;
            const std::string token = server.signIn(port["owner"]["id"].get<int>()).access;
            const std::string path = "/ports/timers/?page_size=100&port=" + std::to_string(port["id"].get<long long>());
            const Json log = jsonAt(server, path, token);
            QVERIFY(!log["results"].empty());
            for (const Json &entry : log["results"]) {
                const std::string started = entry["started_at"].get<std::string>();
                // Plain string comparison orders these times, which holds as long as both are
                // written in the same ISO form and zone.
                QVERIFY2(created[entry["task"].get<long long>()] < started, started.c_str());
                if (port["status"] == "done")
                    QVERIFY2(entry["ended_at"].get<std::string>() < port["updated_at"].get<std::string>(), started.c_str());
            }
        }
    }

    void demoPicturesDecode()
    {
        StandinServer server;
        server.start();
        const std::string token = server.signIn(1).access;
        // Copies are taken out of the state, so the requests below run after withState has
        // returned.
        const auto [users, documents, images] = server.withState([](State &s) {
            std::map<long long, std::string> pictures = s.messageImages;
            return std::make_tuple(s.users, s.documents, pictures);
        });
        int photos = 0;
        for (const Json &user : users) {
            if (!user["photo"].is_string())
                continue;
            ++photos;
            // Photos are fetched without a token, unlike the documents and message pictures below.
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

    // The benchmark's account is there only on request; the demo stays as it is beside it.
    void benchAccountOnlyOnRequest()
    {
        StandinServer plain;
        StandinServer::Options options;
        options.benchAccount = true;
        StandinServer bench(options);
        const auto demo = plain.withState([](State &s) { return recordsOf(s); });
        auto withBench = bench.withState([](State &s) { return recordsOf(s); });
        QVERIFY(!demo.count("user " + std::to_string(benchUserId)));
        QVERIFY(withBench.count("user " + std::to_string(benchUserId)));
        // erase answers 0 for a record that is absent, which fails the test. With each demo record
        // struck out, withBench is left with just what the benchmark added, and the prefixes below
        // are checked on that rest.
        for (const std::string &record : demo)
            QVERIFY2(withBench.erase(record), record.c_str());
        QVERIFY(!withBench.empty());
        // The prefixes cover the numbers loadBenchDemo gives out, such as people 21 to 26, ports
        // 601 to 606 and tasks 6001 to 6200.
        for (const std::string &record : withBench)
            QVERIFY2(record.rfind("user 2", 0) == 0 || record.rfind("port 60", 0) == 0 || record.rfind("task 6", 0) == 0,
                     record.c_str());

        options.benchAccount = false;
        options.demoData = false;
        StandinServer empty(options);
        QVERIFY(empty.withState([](State &s) { return s.users.empty(); }));
    }

    void benchAccountSignsInToItsBoard()
    {
        StandinServer::Options options;
        options.benchAccount = true;
        StandinServer server(options);
        server.start();
        httplib::Client client("127.0.0.1", server.port());
        // Signing in takes two calls: the login name yields an auth value, which the second call
        // sends back with the password to get the access token.
        const Json flow = post(client, "/auth/login/", {{"login", "selin.a"}});
        QVERIFY(flow.contains("auth"));
        const Json done = post(client, "/auth/login/password/", {{"auth", flow["auth"]}, {"password", demoPassword}});
        QVERIFY2(done.contains("access"), done.dump().c_str());
        const std::string token = done["access"].get<std::string>();

        const Json ports = jsonAt(server, "/ports/?role=team&page_size=100", token);
        QCOMPARE(ports["count"].get<int>(), benchPorts);
        // Counts the ports she runs. She owns 601 to 603, is an admin of 604 and a plain member of
        // 605 and 606, so the count has to fall between none and all.
        int managed = 0;
        for (const Json &port : ports["results"])
            managed += port["role"] == "owner" || port["is_admin"] == true;
        QVERIFY(managed > 0 && managed < benchPorts);

        // Only the count is read from this first answer. The list itself comes in pages of 100, so
        // the 200 tasks need the two requests below.
        Json tasks = jsonAt(server, "/ports/tasks/?status=task&page_size=100", token);
        QCOMPARE(tasks["count"].get<int>(), benchTasks);
        std::vector<Json> all;
        for (const std::string page : {"1", "2"}) {
            tasks = jsonAt(server, "/ports/tasks/?status=task&page_size=100&page=" + page, token);
            all.insert(all.end(), tasks["results"].begin(), tasks["results"].end());
        }
        QCOMPARE(int(all.size()), benchTasks);
        std::set<std::string> groups, priorities;
        // mine adds one per matching assignee; loadBenchDemo lists nobody twice on a task, so it
        // equals the number of her tasks.
        int mine = 0, ownTimers = 0, resumable = 0;
        for (const Json &task : all) {
            groups.insert(task["group"].get<std::string>());
            priorities.insert(task["priority"].get<std::string>());
            for (const Json &person : task["assignees"])
                mine += person["id"] == benchUserId;
            // loadBenchDemo sets this for teammates' timers as well, so expecting exactly one asks
            // the server to show the caller her own timer only.
            ownTimers += task["timer_started_at"].is_string();
            resumable += task["group"] == "todo" && task["time_spent"].get<long long>() > 0;
        }
        QCOMPARE(groups, (std::set<std::string>{"todo", "progress", "review", "done"}));
        QCOMPARE(priorities, (std::set<std::string>{"high", "medium", "low"}));
        QVERIFY(mine > benchTasks / 4 && mine < benchTasks);
        QCOMPARE(ownTimers, 1);
        QVERIFY(resumable > 0);

        // Teammates are working too.
        const Json running = jsonAt(server, "/ports/timers/?running=1&page_size=100", token);
        // Her own timer is one of these, so more than one needs a teammate's.
        QVERIFY(running["count"].get<int>() > 1);
    }
};

// Runs without a GUI application; QImage decodes pictures without one.
QTEST_GUILESS_MAIN(TestStandinDemo)
#include "test_standin_demo.moc"
