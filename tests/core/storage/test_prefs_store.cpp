/*
 * Writes text and JSON objects through a key-value store and reads them back, from the same store
 * and from one opened afresh. The stores all work on one ini file in a temporary folder, which
 * init() removes before each test. Writes and removals return something to await: the stored value
 * is expected to change at once, the file only by the time the await is done.
 */
#include "core/storage/prefs_key_value_store.h"
#include "preferences_plugin.h"

#include "support/coro.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

using test::await;

class TestPrefsStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath("prefs/preferences.ini"); }
    std::unique_ptr<PrefsKeyValueStore> open()
    {
        return await(PrefsKeyValueStore::create(std::make_shared<plugins::PreferencesPlugin>(file())));
    }

private slots:
    void init() { QFile::remove(file()); }

    void readJson_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isObject");
        QTest::newRow("object") << "{\"a\": [1, 2], \"b\": \"x,y\"}" << true;
        QTest::newRow("list") << "[1, 2]" << false;
        QTest::newRow("broken") << "{" << false;
        QTest::newRow("text") << "\"hello\"" << false;
        QTest::newRow("empty") << "" << false;
        // The brackets balance, but 100000 levels deep the read has to answer with no value.
        QTest::newRow("nested too deeply") << "{\"a\": " + QString(100000, '[') + QString(100000, ']') + "}" << false;
    }
    void readJson()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isObject);
        auto store = open();
        store->writeString("velmora.k", stored);
        QCOMPARE(store->readJson("velmora.k").has_value(), isObject);
        QVERIFY(!store->readJson("velmora.absent"));
    }

    void writesAreSeenAtOnceAndSurviveARestart()
    {
        auto store = open();
        // Commas, quotes and equals signs can all trip an ini file, and z stands before a so that
        // sorted keys would show.
        const QString json = "{\"z\":1,\"a\":\"comma, \\\"quote\\\" = [x]\",\"n\":null}";
        auto write = store->writeString("velmora.settings", json);
        // Memory first: the platform has not confirmed yet.
        QCOMPARE(store->readString("velmora.settings"), std::optional<QString>(json));
        // The second store reads the file, so the write has to be finished before it opens.
        await(std::move(write));
        auto again = open();
        QCOMPARE(again->readString("velmora.settings"), std::optional<QString>(json));
        // Key order is kept through the file.
        QCOMPARE(QString::fromStdString(again->readJson("velmora.settings")->begin().key()), QString("z"));
    }

    void writeJsonWithoutObjectRemoves()
    {
        auto store = open();
        await(store->writeJson("velmora.window.bounds", PrefsKeyValueStore::Object{{"x", 1.5}}));
        auto removal = store->writeJson("velmora.window.bounds", std::nullopt);
        QVERIFY(!store->readString("velmora.window.bounds"));
        await(std::move(removal));
        QVERIFY(!open()->readString("velmora.window.bounds"));
    }

    void unreadableFileFailsCreate()
    {
        QDir().mkpath(file()); // a folder where the file should be
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, open());
        // QFile::remove() in init() does not delete a folder, so this one would block the next
        // open().
        QDir(file()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestPrefsStore)
#include "test_prefs_store.moc"
