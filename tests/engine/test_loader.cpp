/*
 * Tests loading an application library, running its entry point against an Engine, and the order
 * in which an engine takes its objects down. The environment variables LOADER_GOOD and LOADER_BAD
 * must name libraries with and without the entry point. A refused load fills in the error text,
 * and run() then returns -1.
 */
#include "velmora/engine/app_loader.h"
#include "velmora/engine/plugins.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::engine;

class TestLoader : public QObject {
    Q_OBJECT
private slots:
    void runsTheEntryPointWithTheEngine()
    {
        AppLoader loader;
        QString error;
        QVERIFY2(loader.load(qEnvironmentVariable("LOADER_GOOD"), &error), qPrintable(error));
        // Declared after the loader and so destroyed before it: the label created by the library's
        // code goes first.
        Engine engine({});
        QCOMPARE(loader.run(engine), 7);
        auto *label = qobject_cast<QLabel *>(engine.view()->content());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("fixture"));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTemporaryDir dir;
        QTest::newRow("no entry point") << qEnvironmentVariable("LOADER_BAD") << "has no entry point";
        QTest::newRow("missing file") << "/nonexistent/libvelmora_app.so" << "no application library";
        // A bare name could be resolved through the system's library search, so it is refused like
        // a missing file.
        QTest::newRow("relative name") << "libvelmora_app.so" << "no application library";
    }
    void refuses()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        AppLoader loader;
        QString error;
        QVERIFY(!loader.load(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        Engine engine({});
        QCOMPARE(loader.run(engine), -1);
    }

    void refusesAFileThatIsNotALibrary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("libvelmora_app.so");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an ELF file");
        // Closing flushes the text, so the loader meets the real content and not an empty file.
        f.close();
        AppLoader loader;
        QString error;
        QVERIFY(!loader.load(path, &error));
        QVERIFY(!error.isEmpty());
    }

    // The application's objects go while the plug-ins still stand: the view's content first,
    // then what the application left with the engine, newest first; the plug-ins last.
    void shutDownOrder()
    {
        struct Recorder : Plugin {
            explicit Recorder(QStringList &order) : order(order) {}
            ~Recorder() override { order << "plug-in"; }
            QStringList &order;
        };
        // Outlives the engine's block, because the plug-in still writes to it while the engine is
        // destroyed.
        QStringList order;
        auto record = [&order](QObject *object, const char *name) {
            QObject::connect(object, &QObject::destroyed, [&order, name] { order << name; });
        };
        {
            Engine engine({});
            // The test keeps no pointer of its own, so the plug-in lives only as long as the
            // engine side holds it.
            engine.registry().add("recorder", std::make_shared<Recorder>(order));
            auto *content = new QLabel;
            record(content, "content");
            engine.view()->setContent(content);
            // QObject by itself deletes children oldest first; "newer" before "older" therefore
            // has to come from shutDown().
            record(new QObject(&engine), "older");
            record(new QObject(&engine), "newer");
            engine.shutDown();
            // No "plug-in" yet: it goes with the engine at the end of the block, and the view also
            // survives shutDown().
            QCOMPARE(order, (QStringList{"content", "newer", "older"}));
            QVERIFY(engine.view());
        }
        QCOMPARE(order, (QStringList{"content", "newer", "older", "plug-in"}));
    }

    void defaultPathIsBesideTheProgram()
    {
        // absoluteFilePath leaves ".." in place, so the default path has to contain "/../lib/"
        // literally.
        const QString expected = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../lib/libvelmora_app.so");
        QCOMPARE(AppLoader::defaultLibraryPath(), expected);
        QVERIFY(QDir::isAbsolutePath(AppLoader::defaultLibraryPath()));
    }
};

QTEST_MAIN(TestLoader)
#include "test_loader.moc"
