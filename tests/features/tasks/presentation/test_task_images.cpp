// The task image strip under the program's root view, against the stand-in.
#include "core/format/bidi.h"
#include "core/theme/app_theme.h"
#include "core/widgets/images/local_photo.h"
#include "core/widgets/images/net_photo.h"
#include "features/messages/presentation/chat_image.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/presentation/task_images.h"
#include "support/app_fixture.h"

#include <QImage>
#include <QTest>

using namespace velmora;
using test::HostedApp;

namespace {

// Ids count up from 900, so seven images run from 900 to 906. Equal calls give equal items, which
// lets a test compare a removed image with an entry of a newly built list.
QList<TaskImage> storedImages(int count)
{
    QList<TaskImage> images;
    for (int i = 0; i < count; ++i)
        images.append({900 + i, QStringLiteral("/media/tasks/shot-%1.png").arg(i)});
    return images;
}

// Header names are compared without regard to case, as HTTP treats them. The first Authorization
// header decides the result, and a request without one gives false.
bool hasBearer(const standin::Json &entry)
{
    for (const auto &pair : entry["headers"])
        if (QString::fromStdString(pair[0].get<std::string>()).compare("Authorization", Qt::CaseInsensitive) == 0)
            return QString::fromStdString(pair[1].get<std::string>()).startsWith("Bearer ");
    return false;
}

} // namespace

// Most tests place a strip in a HostedApp with chosen stored and pending images and look at its
// tiles and buttons directly. The strip keeps no list of its own that changes: it reports a
// removal through its callbacks, and whoever owns it builds a new one.
class TestTaskImages : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests of the class, so a name used again is overwritten. The files
    // disappear with the test object.
    QTemporaryDir m_files;

    // The format follows from the suffix of the name. The size is up to the caller, since scaling
    // and the width of a tile depend on it.
    QString writeImage(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = m_files.filePath(name);
        image.save(path);
        return path;
    }
    QStringList pendingFiles(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << writeImage(QStringLiteral("pending-%1.png").arg(i), QSize(64, 48));
        return paths;
    }

private slots:
    // The add tile stands only below ten images, stored and pending together, and only with onAdd.
    void addTileFollowsTheLimit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("withAdd");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << 0 << 0 << true << true;
        // 7 + 2 makes nine and leaves room for one more; 7 + 3 in the next row reaches ten and the
        // tile goes.
        QTest::newRow("7 + 2") << 7 << 2 << true << true;
        QTest::newRow("7 + 3") << 7 << 3 << true << false;
        QTest::newRow("10 stored") << 10 << 0 << true << false;
        QTest::newRow("no onAdd") << 1 << 0 << false << false;
    }
    void addTileFollowsTheLimit()
    {
        QFETCH(int, stored);
        QFETCH(int, pending);
        QFETCH(bool, withAdd);
        QFETCH(bool, shown);
        HostedApp app;
        TaskImages::Options options;
        // Left unset, onAdd means no add tile at all, whereas a busy strip keeps the tile and
        // disables it.
        if (withAdd)
            options.onAdd = [] {};
        auto *strip = app.place(new TaskImages(storedImages(stored), pendingFiles(pending), options));
        QCOMPARE(strip->storedTiles().size(), stored);
        QCOMPARE(strip->pendingTiles().size(), pending);
        QCOMPARE(strip->addTile() != nullptr, shown);
        if (shown)
            QCOMPARE(strip->addTile()->accessibleName(), QStringLiteral("Add images"));
    }

    // Removing one of 7 + 3 calls back with it; the strip the owner builds next has the add tile again.
    void removingBringsTheAddTileBack()
    {
        HostedApp app;
        std::optional<TaskImage> removedImage;
        std::optional<QString> removedPath;
        int adds = 0;
        TaskImages::Options options;
        options.onAdd = [&] { ++adds; };
        options.onRemove = [&](const TaskImage &image) { removedImage = image; };
        options.onRemovePending = [&](const QString &path) { removedPath = path; };
        const QStringList pending = pendingFiles(3);
        auto *strip = app.place(new TaskImages(storedImages(7), pending, options));
        QVERIFY(!strip->addTile());
        const auto buttons = strip->removeButtons();
        // Stored images come first and pending ones after them, so buttons 0 to 6 belong to the
        // seven stored images and 7 to 9 to the files. Button 8 is therefore the second file,
        // pending[1]. It can still be pressed after button 2, because a removal leaves the strip
        // unchanged.
        QCOMPARE(buttons.size(), 10);
        QCOMPARE(buttons[0]->accessibleName(), QStringLiteral("Remove image"));
        QVERIFY(buttons[2]->activate());
        QCOMPARE(removedImage, storedImages(7)[2]);
        QVERIFY(buttons[8]->activate());
        QCOMPARE(removedPath, pending[1]);

        QStringList left = pending;
        left.removeAt(1);
        // The old strip is deleted before its successor is placed. With nine images left, the new
        // one has room for the add tile.
        delete strip;
        strip = app.place(new TaskImages(storedImages(7), left, options));
        QVERIFY(strip->addTile());
        QVERIFY(strip->addTile()->activate());
        QCOMPARE(adds, 1);
    }

    // While a save runs nothing can be removed and the add tile is there but disabled.
    void busyStripIsFrozen()
    {
        HostedApp app;
        int calls = 0;
        TaskImages::Options options{.onAdd = [&] { ++calls; },
                                    .onRemove = [&](const TaskImage &) { ++calls; },
                                    .onRemovePending = [&](const QString &) { ++calls; },
                                    .busy = true};
        auto *strip = app.place(new TaskImages(storedImages(2), pendingFiles(1), options));
        QVERIFY(strip->removeButtons().isEmpty());
        QVERIFY(strip->addTile());
        QVERIFY(!strip->addTile()->hasAction());
        // activate() returns false when there is nothing to run, and the counter confirms that no
        // callback was reached.
        QVERIFY(!strip->addTile()->activate());
        QCOMPARE(calls, 0);
    }

    // A pending file is decoded at 288 high whatever its size; one that does not decode shows the box.
    void pendingFilesAreDecodedScaled()
    {
        HostedApp app;
        const QString large = writeImage("large.png", QSize(4000, 2000));
        const QString broken = m_files.filePath("broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image");
        file.close();
        auto *strip = app.place(new TaskImages({}, {large, broken, m_files.filePath("missing.png")}));
        QCOMPARE(strip->pendingTiles().size(), 3);
        // The picture of 4000 by 2000 keeps its 2:1 shape: a height of 288 gives a width of 576.
        // The undecodable file and the missing one both keep a tile of 112 by 96, so the strip has
        // no gap.
        QCOMPARE(strip->pendingTiles()[0]->image().size(), QSize(576, 288));
        QVERIFY(!strip->pendingTiles()[1]->hasImage());
        QVERIFY(!strip->pendingTiles()[2]->hasImage());
        QCOMPARE(strip->pendingTiles()[1]->size(), QSize(112, 96));
    }

    // The demo task's third image answers 404: its tile keeps the muted box and still opens the viewer.
    void failedImageStillOpensTheViewer()
    {
        HostedApp app;
        app.signIn();
        TasksApi api(app.services->api());
        const TaskItem task = test::await(api.task(204));
        QCOMPARE(task.images.size(), 3);
        auto *strip = app.place(new TaskImages(task.images, {}));
        const auto tiles = strip->storedTiles();
        QTRY_VERIFY(tiles[0]->photo()->hasImage());
        QTRY_VERIFY(tiles[1]->photo()->hasImage());
        const std::string gone = task.images[2].url.toStdString();
        // The request has to be recorded before its status can be read. The events processed
        // afterwards let the tile deal with the 404; without these steps the missing image might
        // just mean that the answer had not come yet.
        QTRY_VERIFY(app.server->lastRequest("GET", gone).has_value());
        QTRY_COMPARE((*app.server->lastRequest("GET", gone))["status"].get<int>(), 404);
        QApplication::processEvents();
        QVERIFY(!tiles[2]->photo()->hasImage());
        QVERIFY(tiles[2]->photo()->placeholder()->isVisible());
        // The number keeps its own direction inside the label.
        const QString label = QStringLiteral("Image ") + isolated("3");
        QCOMPARE(tiles[2]->accessibleName(), label);

        QVERIFY(tiles[2]->activate());
        ImageViewer *viewer = ImageViewer::current(strip);
        QVERIFY(viewer);
        QCOMPARE(viewer->label(), label);
        viewer->close();
    }

    // The session's token goes with images of the API origin, never to another origin.
    void credentialsGoToTheApiOriginOnly()
    {
        HostedApp app;
        app.signIn();
        // A second server on another origin plays the foreign host and keeps its own record of
        // requests. The relative address in the strip below is resolved against the API origin,
        // the absolute one is used as given.
        standin::StandinServer other;
        other.start();
        const QString foreign = QString::fromStdString(other.origin()) + "/media/tasks/elsewhere.png";
        auto *strip = app.place(new TaskImages({{1, "/media/tasks/own.png"}, {2, foreign}}, {}));
        // Both images must have loaded first. Then the missing header on the foreign request is a
        // real result and not the sign of a request that was never made.
        QTRY_VERIFY(strip->storedTiles()[0]->photo()->hasImage());
        QTRY_VERIFY(strip->storedTiles()[1]->photo()->hasImage());
        QVERIFY(hasBearer(*app.server->lastRequest("GET", "/media/tasks/own.png")));
        QVERIFY(!hasBearer(*other.lastRequest("GET", "/media/tasks/elsewhere.png")));
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << "en" << false << 1100;
        QTest::newRow("dark") << "en" << true << 1100;
        QTest::newRow("arabic-narrow") << "ar" << false << 420;
    }
    void snapshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        HostedApp app(width, 520);
        app.signIn();
        app.setLanguage(language);
        if (dark)
            app.setTheme(ThemeMode::dark);
        TasksApi api(app.services->api());
        const TaskItem task = test::await(api.task(204));
        TaskImages::Options options{.onAdd = [] {}, .onRemove = [](const TaskImage &) {},
                                    .onRemovePending = [](const QString &) {}};
        auto *strip = app.place(new TaskImages(task.images, {writeImage("wide.png", QSize(900, 400))}, options));
        QTRY_VERIFY(strip->storedTiles()[1]->photo()->hasImage());
        // At 1100 wide the tiles fit in one row, so the height is one tileHeight. At 420 they wrap
        // into two rows with a gap of 8 between them, which gives twice tileHeight plus 8.
        QCOMPARE(strip->height(), TaskImages::tileHeight * (width > 600 ? 1 : 2) + (width > 600 ? 0 : 8));
        QVERIFY(strip->addTile());
        // The remove corner sits at the end edge: the right, or the left in Arabic.
        auto *remove = strip->removeButtons().first();
        const bool rtl = language == "ar";
        // An x of 0 means the left edge of the tile, expected in Arabic and in no other row.
        QCOMPARE(remove->x() == 0, rtl);
        app.snapshot(QStringLiteral("task_images_%1").arg(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestTaskImages)
#include "test_task_images.moc"
