#include "velmora/engine/app_loader.h"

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
        f.close();
        AppLoader loader;
        QString error;
        QVERIFY(!loader.load(path, &error));
        QVERIFY(!error.isEmpty());
    }

    void defaultPathIsBesideTheProgram()
    {
        const QString expected = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../lib/libvelmora_app.so");
        QCOMPARE(AppLoader::defaultLibraryPath(), expected);
        QVERIFY(QDir::isAbsolutePath(AppLoader::defaultLibraryPath()));
    }
};

QTEST_MAIN(TestLoader)
#include "test_loader.moc"
