#include "core/platform/update_checker.h"
#include "standin/standin_server.h"
#include "support/coro.h"

#include <QtTest>

using namespace velmora;
using test::await;

Q_DECLARE_METATYPE(std::optional<velmora::AppRelease>)

namespace {

// The manifest the stand-in answers for the next fetch.
standin::Fault manifest(int status, std::string body)
{
    standin::Fault f;
    f.method = "GET";
    f.path = "/releases/desktop.json";
    f.status = status;
    f.body = std::move(body);
    return f;
}

// Server and checker for one test. The schedule callback captures this, so a Fixture must stay
// where it was built. The server is declared before the checker and so outlives it on destruction.
struct Fixture {
    standin::StandinServer server;
    std::vector<std::chrono::seconds> scheduled;
    std::vector<std::function<void()>> next;
    std::unique_ptr<UpdateChecker> checker;
    QUrl origin;

    explicit Fixture(QString installed)
    {
        server.start();
        origin = QUrl(QString::fromStdString(server.origin()));
        checker = std::make_unique<UpdateChecker>([installed] { return installed; }, origin);
        // scheduled and next grow together: next[i] is the check that was planned with the delay
        // scheduled[i].
        checker->setSchedule([this](std::chrono::seconds delay, std::function<void()> run) {
            scheduled.push_back(delay);
            next.push_back(std::move(run));
        });
    }
    bool checkWith(int status, std::string body)
    {
        server.addFault(manifest(status, std::move(body)));
        // The result tells whether the answer was usable, not whether there is an offer: a
        // manifest with the installed version gives true and leaves no offer.
        return await(checker->check());
    }
};

std::string release(const std::string &version, const std::string &files = "")
{
    // files is pasted in as raw JSON, and the field is left out when it is empty. release("1.5.0")
    // gives {"release":{"version":"1.5.0"}}.
    return "{\"release\":{\"version\":\"" + version + "\"" + (files.empty() ? "" : ",\"files\":" + files) + "}}";
}

} // namespace

class TestUpdateChecker : public QObject {
    Q_OBJECT
private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        // Compared as text, "10" would sort before "2" and the update would be missed.
        QTest::newRow("numeric, not textual") << "1.4.10" << "1.4.2" << true;
        QTest::newRow("same") << "1.4.2" << "1.4.2" << false;
        QTest::newRow("older") << "1.3.9" << "1.4.2" << false;
        // Three numbers are required. 2 is greater than 1, but "2.0" is rejected before any
        // comparison.
        QTest::newRow("two numbers") << "2.0" << "1.4.2" << false;
        QTest::newRow("build suffix installed") << "1.5.0" << "1.4.2+17" << true;
        // The suffix is ignored and gives no order of its own, so this compares 1.4.2 with 1.4.2.
        QTest::newRow("pre-release suffix equal") << "1.4.2-beta" << "1.4.2" << false;
        QTest::newRow("major decides") << "2.0.0" << "1.99.99" << true;
        // Without a known installed version nothing counts as newer.
        QTest::newRow("nothing installed") << "1.0.0" << "" << false;
        // "04" equals 4, so the third number decides: 3 against 2.
        QTest::newRow("leading zeros") << "1.04.3" << "1.4.2" << true;
        // The last number does not fit in 64 bits, so a comparison through a plain integer
        // conversion would overflow or fail here.
        QTest::newRow("huge numbers") << "1.4.99999999999999999999999" << "1.4.2" << true;
        QTest::newRow("not digits") << "v1.5.0" << "1.4.2" << false;
        // QChar::isDigit() accepts these characters, so the row holds the parser to the ASCII
        // digits 0 to 9.
        QTest::newRow("arabic-indic digits are not digits") << "١.٥.٠" << "1.4.2" << false;
    }
    void versions()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QTEST(isNewerVersion(candidate, installed), "newer");
    }

    void fetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // What check() returns. The rows with false all keep the earlier offer; a row with true
        // may replace it, withdraw it or keep it.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("version"); // "" for no offer, "keep" for the earlier offer kept
        QTest::addColumn<QString>("url");      // relative to the origin when it starts with "/"
        // The installers of the manifest are for other systems: this build always offers the download page.
        const std::string mac = "{\"macDmg\":{\"url\":\"/get/mac\"}}";
        QTest::newRow("newer, another system's package") << 200 << QString::fromStdString(release("1.4.10", mac)) << true << "1.4.10" << "/download";
        QTest::newRow("newer, absolute package url") << 200 << QString::fromStdString(release("1.5.0", "{\"macDmg\":{\"url\":\"https://cdn.example.com/v.dmg\"}}")) << true << "1.5.0" << "/download";
        QTest::newRow("newer, no files") << 200 << QString::fromStdString(release("1.5.0")) << true << "1.5.0" << "/download";
        QTest::newRow("package url not a web address") << 200 << QString::fromStdString(release("1.5.0", "{\"macDmg\":{\"url\":\"file:///etc/passwd\"}}")) << true << "1.5.0" << "/download";
        QTest::newRow("same withdraws") << 200 << QString::fromStdString(release("1.4.2")) << true << "" << "";
        QTest::newRow("older withdraws") << 200 << QString::fromStdString(release("1.3.9")) << true << "" << "";
        QTest::newRow("two numbers") << 200 << QString::fromStdString(release("2.0")) << true << "" << "";
        // A manifest that names no release is a valid answer but says nothing about versions, so
        // it neither fails nor withdraws.
        QTest::newRow("release null keeps") << 200 << "{\"release\":null}" << true << "keep" << "";
        QTest::newRow("not an object keeps") << 200 << "[1]" << true << "keep" << "";
        QTest::newRow("version of another type") << 200 << "{\"release\":{\"version\":150}}" << false << "keep" << "";
        QTest::newRow("malformed json") << 200 << "{\"release\":" << false << "keep" << "";
        // The brackets balance, 100,000 of each, so unlike the row above this is well-formed JSON.
        QTest::newRow("nested too deeply") << 200 << "{\"release\":" + QString(100000, '[') + QString(100000, ']') + "}"
                                           << false << "keep" << "";
        // 9 << 20 is 9,437,184 bytes of padding. The JSON is well-formed and its version is newer,
        // so an answer read in full would have produced an offer.
        QTest::newRow("too large") << 200 << QString::fromStdString(release("1.5.0", "{\"pad\":\"" + std::string(9 << 20, 'x') + "\"}"))
                                   << false << "keep" << "";
        QTest::newRow("not found") << 404 << "" << false << "keep" << "";
        QTest::newRow("server error") << 500 << "{}" << false << "keep" << "";
    }
    void fetch()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, answer);
        QFETCH(QString, version);
        QFETCH(QString, url);
        Fixture f("1.4.2");
        await(f.checker->start()); // the demo manifest offers 1.1.0: not newer
        QVERIFY(!f.checker->offer().value());
        // An earlier offer, to see whether it is kept or withdrawn.
        QVERIFY(f.checkWith(200, release("1.4.3")));
        // 1.4.3 is newer than the installed 1.4.2 but differs from the versions in the table, so a
        // kept offer cannot be mistaken for a new one.
        const auto earlier = f.checker->offer().value();
        QVERIFY(earlier);

        // An expected message that never arrives fails the test in Qt Test, so it is announced
        // only for the rows that log: status 200 with an unusable body. The 404 and 500 rows are
        // left out.
        if (!answer && status == 200)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^UpdateChecker: "));
        QCOMPARE(f.checkWith(status, body.toStdString()), answer);
        const auto offer = f.checker->offer().value();
        if (version == "keep") {
            QCOMPARE(offer, earlier);
        } else if (version.isEmpty()) {
            QVERIFY(!offer);
        } else {
            QVERIFY(offer);
            QCOMPARE(offer->version, version);
            // "/download" is resolved against the server's origin; any other value in the table
            // would be taken as a complete address.
            QCOMPARE(offer->url, url.startsWith('/') ? f.origin.resolved(QUrl(url)) : QUrl(url));
        }
    }

    void dismissedVersionIsNotOfferedAgain()
    {
        Fixture f("1.4.2");
        await(f.checker->start());
        QVERIFY(f.checkWith(200, release("1.5.0")));
        f.checker->dismiss();
        QVERIFY(!f.checker->offer().value());
        // The check itself still succeeds; only the offer stays away. 1.5.1 then shows that the
        // dismissal holds for one version and not for updates in general.
        QVERIFY(f.checkWith(200, release("1.5.0")));
        QVERIFY(!f.checker->offer().value());
        QVERIFY(f.checkWith(200, release("1.5.1")));
        QCOMPARE(f.checker->offer().value()->version, QString("1.5.1"));
    }

    void slowAnswerIsAFailure()
    {
        Fixture f("1.4.2");
        // The limit of 200 ms is a tenth of the server's delay, so the check has to give up long
        // before the answer. Version 9.0.0 would have become an offer had it been waited for.
        f.checker->setAnswerLimit(std::chrono::milliseconds(200));
        auto slow = manifest(200, release("9.0.0"));
        slow.headDelay = std::chrono::milliseconds(2000);
        f.server.addFault(slow);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^UpdateChecker: "));
        QVERIFY(!await(f.checker->check()));
        QVERIFY(!f.checker->offer().value());
    }

    void schedule()
    {
        Fixture f("1.0.0");
        await(f.checker->start());
        QCOMPARE(f.checker->current().value(), QString("1.0.0"));
        // The demo manifest offers a newer release.
        QCOMPARE(f.checker->offer().value()->version, QString("1.1.0"));
        // After a successful check the next one is planned 21600 seconds, or six hours, ahead.
        QCOMPARE(f.scheduled, (std::vector<std::chrono::seconds>{std::chrono::seconds(21600)}));
        f.server.addFault(manifest(404, ""));
        // Runs the planned check by hand. The call does not wait for the answer, so the next line
        // polls until the check has ended and planned its successor.
        f.next.back()();
        QTRY_COMPARE(f.scheduled.size(), size_t(2));
        // A failed check is repeated sooner, after 900 seconds or 15 minutes, and the offer found
        // earlier survives it.
        QCOMPARE(f.scheduled.back(), std::chrono::seconds(900));
        QCOMPARE(f.checker->offer().value()->version, QString("1.1.0"));
        QCOMPARE(f.server.requestCount("GET", "/releases/desktop.json"), size_t(2));
    }

    void unknownInstalledVersionStopsBeforeTheFirstCheck()
    {
        standin::StandinServer server;
        server.start();
        // Built without Fixture because the version callback has to throw. start() must catch
        // that, log it and finish normally, with neither a request sent nor a check planned.
        UpdateChecker checker([]() -> QString { throw std::runtime_error("no version"); },
                              QUrl(QString::fromStdString(server.origin())));
        bool scheduled = false;
        checker.setSchedule([&](std::chrono::seconds, std::function<void()>) { scheduled = true; });
        QTest::ignoreMessage(QtDebugMsg, "UpdateChecker: no version");
        await(checker.start());
        QVERIFY(!scheduled);
        QCOMPARE(server.requestCount("GET", "/releases/desktop.json"), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"
