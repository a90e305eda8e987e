/*
 * Drives the docked side pane and the modal side sheet with simulated mouse and key input, and
 * checks their geometry, focus, results and the width they keep in the preferences. For the docked
 * pane, init() makes a new store and window, host() places a pane host in that window, and the
 * host's callbacks record closes and steps in members that the tests read. The sheet tests use a
 * HostedApp with a store of its own instead. Both kinds of pane share one preference key, so a
 * width set in either form is read by the other.
 */
#include "core/storage/prefs_key_value_store.h"
#include "core/widgets/side_pane/pane_width.h"
#include "core/widgets/side_pane/show_side_panel.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "preferences_plugin.h"
#include "support/coro.h"
#include "core/widgets/view_fixture.h"
#include "support/app_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmora;

namespace {
const QString widthKey = QString::fromLatin1(PaneWidth::key);
} // namespace

class TestSidePane : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<test::ViewRoot> m_root;
    std::unique_ptr<PrefsKeyValueStore> m_store;
    int m_closes = 0;
    std::vector<int> m_steps;

    // The host becomes a child of the root window, which owns it from then on. The given width is
    // the space the pane is fitted into, whatever the window's own size. A null pane means nothing
    // is selected.
    SidePaneHost *host(int width, QWidget *pane, QVariant key = {}, QWidget *empty = nullptr)
    {
        auto *h = new SidePaneHost(*m_store, new QLabel("list"), pane, key, empty, [this] { ++m_closes; },
                                   [this](int step) { m_steps.push_back(step); }, m_root->window());
        h->resize(width, 600);
        h->show();
        return h;
    }
    // Reads the store directly, so a test sees what the host has written and not what it shows.
    // Empty means the key was never written.
    std::optional<QString> stored() const { return m_store->readString(widthKey); }
    void store(const QString &text)
    {
        auto write = m_store->writeString(widthKey, text);
        // Waits for the write to finish, so that a host made next starts from this text.
        test::await(std::move(write));
    }

private slots:
    void init()
    {
        // The directory lives as long as the test object, so the file must go before the store is
        // created; otherwise one test's or data row's width would leak into the next.
        QFile::remove(m_dir.filePath("prefs.ini"));
        m_store = test::await(PrefsKeyValueStore::create(std::make_shared<plugins::PreferencesPlugin>(m_dir.filePath("prefs.ini"))));
        m_root = std::make_unique<test::ViewRoot>();
        m_root->window()->resize(1400, 800);
        // Visibility and focus checks need a window that is shown.
        m_root->window()->show();
        m_closes = 0;
        m_steps.clear();
    }
    void cleanup()
    {
        // The hosts are children of the root window and were given the store, so they have to go
        // before it does.
        m_root.reset();
        m_store.reset();
    }

    // The expected widths fit a default of 420, limits of 340 and 760, and 520 left for the main
    // content. At 900 that leaves 380. At 800 it would leave 280, so the lower limit wins and the
    // main content gets less.
    void fitting_data()
    {
        QTest::addColumn<QString>("storedText"); // "-" for none
        QTest::addColumn<int>("available");
        QTest::addColumn<double>("width");
        QTest::newRow("none, room") << "-" << 940 << 420.0;
        QTest::newRow("none, 900") << "-" << 900 << 380.0;
        QTest::newRow("none, 800") << "-" << 800 << 340.0;
        QTest::newRow("1000 of 2000") << "1000" << 2000 << 760.0;
        QTest::newRow("100") << "100" << 2000 << 340.0;
        QTest::newRow("not a number") << "wide" << 1400 << 420.0;
        QTest::newRow("nan") << "nan" << 1400 << 420.0;
        QTest::newRow("fraction") << "512.6" << 1400 << 512.6;
    }
    void fitting()
    {
        QFETCH(QString, storedText);
        QFETCH(int, available);
        QFETCH(double, width);
        if (storedText != "-")
            store(storedText);
        auto *h = host(available, new QLabel("detail"), 1);
        QCOMPARE(h->paneWidth(), width);
        // The fraction is kept in paneWidth() and rounded only for the layout: 512.6 gives a pane
        // of 513 and leaves 887 of 1400, so the two always add up with no gap.
        QCOMPARE(h->pane()->width(), int(std::lround(width)));
        QCOMPARE(h->main()->width(), available - int(std::lround(width)));
        // Reading never writes.
        QCOMPARE(stored().has_value(), storedText != "-");
    }

    void withoutPaneTheMainTakesAll()
    {
        auto *h = host(1200, nullptr);
        QCOMPARE(h->paneWidth(), 0.0);
        QCOMPARE(h->main()->width(), 1200);
        QVERIFY(!h->resizeHandle()->isVisible());
        // The empty pane needs no key, yet it gets the same default width as a real one.
        h->setEmptyPane(new QLabel("overview"));
        QCOMPARE(h->paneWidth(), 420.0);
        QVERIFY(h->emptyPane()->isVisible());
    }

    void dragWidensAndStoresOnRelease_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("move"); // towards the main content
        // The pane is on the right here, so moving left widens it from 420 to 470. In
        // right-to-left it is on the left, and the same widening needs a move to the right.
        QTest::newRow("left to right") << Qt::LeftToRight << -50;
        QTest::newRow("right to left") << Qt::RightToLeft << 50;
    }
    void dragWidensAndStoresOnRelease()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, move);
        m_root->window()->setLayoutDirection(direction);
        auto *h = host(1400, new QLabel("detail"), 1);
        PaneResizeHandle *strip = h->resizeHandle();
        QCOMPARE(strip->width(), 10);
        // The strip lies on the pane's start edge.
        QCOMPARE(direction == Qt::LeftToRight ? strip->x() : strip->geometry().right(),
                 direction == Qt::LeftToRight ? h->pane()->x() : h->pane()->geometry().right());
        const QPoint at(5, 300);
        QTest::mousePress(strip, Qt::LeftButton, {}, at);
        QTest::mouseMove(strip, at + QPoint(move, 0));
        QCOMPARE(h->paneWidth(), 470.0);
        // Dragging changes only the shown width; the preference is written once the button is
        // released.
        QVERIFY(!stored());
        QCOMPARE(strip->lineShown(), PaneResizeHandle::lineWidth);
        // Once the strip has followed the edge, the same local point lies where the pointer was
        // dragged to, so the release adds no further movement.
        QTest::mouseRelease(h->resizeHandle(), Qt::LeftButton, {}, h->resizeHandle()->mapFromGlobal(strip->mapToGlobal(at)));
        // Read without awaiting anything: the new width must be readable as soon as the release
        // has been handled.
        QCOMPARE(stored(), std::optional<QString>("470"));
        QCOMPARE(strip->lineShown(), 0.0);
    }

    void dragIsFittedAndRoundedWhenStored()
    {
        auto *h = host(1000, new QLabel("detail"), 1); // at most 480
        const QPoint at(5, 300);
        QTest::mousePress(h->resizeHandle(), Qt::LeftButton, {}, at);
        // Asks for 420 + 300 = 720, which is cut to the 480 that fits, and the cut value is what
        // gets stored.
        QTest::mouseMove(h->resizeHandle(), at + QPoint(-300, 0));
        QCOMPARE(h->paneWidth(), 480.0);
        QTest::mouseRelease(h->resizeHandle(), Qt::LeftButton);
        QCOMPARE(stored(), std::optional<QString>("480"));
    }

    void doubleClickResets_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1000") << 1000 << "420";
        QTest::newRow("880") << 880 << "360";
    }
    void doubleClickResets()
    {
        QFETCH(int, available);
        QFETCH(QString, expected);
        // 700 fits in neither row, so the pane opens at 480 and 360. In the second row the reset
        // leaves the shown width as it was, and only the stored text tells that it happened.
        store("700");
        auto *h = host(available, new QLabel("detail"), 1);
        QTest::mouseDClick(h->resizeHandle(), Qt::LeftButton, {}, QPoint(5, 300));
        // The default is stored as fitted to the space: 420 at 1000, but 360 at 880.
        QCOMPARE(stored(), std::optional<QString>(expected));
        QCOMPARE(h->paneWidth(), expected.toDouble());
    }

    void widthIsRememberedAcrossHosts()
    {
        store("555");
        auto *first = host(1400, new QLabel("detail"), 1);
        QCOMPARE(first->paneWidth(), 555.0);
        // Each host reads once: a change of the key after that is not followed.
        store("600");
        QCOMPARE(first->paneWidth(), 555.0);
        auto *second = host(1400, new QLabel("detail"), 2);
        QCOMPARE(second->paneWidth(), 600.0);
    }

    void keysActOnlyWhileAPaneIsShown()
    {
        // An empty pane is visible here but does not count as a shown pane, so Escape and the
        // arrows do nothing.
        auto *h = host(1400, nullptr, {}, new QLabel("overview"));
        QTest::keyClick(h, Qt::Key_Escape);
        QTest::keyClick(h, Qt::Key_Down);
        QCOMPARE(m_closes, 0);
        QVERIFY(m_steps.empty());

        auto *field = new QLineEdit;
        auto *detail = new QWidget;
        (new QVBoxLayout(detail))->addWidget(field);
        h->setPane(detail, 7);
        // The host takes the focus for a new key, but the window may become active only later,
        // hence the wait.
        QTRY_VERIFY(h->hasFocus());
        QTest::keyClick(h, Qt::Key_Up);
        QTest::keyClick(h, Qt::Key_Down);
        QTest::keyPress(h, Qt::Key_Down, {}, -1);
        // A held key repeats.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        // Sent by hand because the flag for auto-repeat has to be set on the event. Up counts as
        // -1, and the click, the press and this repeat of Down as 1 each.
        QApplication::sendEvent(h, &repeat);
        QCOMPARE(m_steps, (std::vector<int>{-1, 1, 1, 1}));
        // From a control inside that leaves the key alone.
        field->setFocus();
        // The line edit ignores Escape, so the event goes up through its parents to the host.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(m_closes, 1);
    }

    void newSelectionTakesTheFocus()
    {
        auto *h = host(1400, new QLabel("detail"), 1);
        QTRY_VERIFY(h->hasFocus());
        auto *elsewhere = new QLineEdit(m_root->window());
        elsewhere->show();
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        // The key decides, not the widget: a rebuilt pane with the same key must not take the
        // focus from where the user is typing.
        h->setPane(new QLabel("same item, rebuilt"), 1);
        QVERIFY(elsewhere->hasFocus());
        h->setPane(new QLabel("another item"), 2);
        // No wait is needed, as the window is already active.
        QVERIFY(h->hasFocus());
    }

    // Side sheets open in the root view's overlay host, where the catalogue and theme are.
    void sideSheetAnswersItsValue()
    {
        test::HostedApp app;
        QWidget *page = app.place(new QLabel("page"));
        auto write = app.store->writeString(widthKey, "500");
        test::await(std::move(write));
        // Becomes null when the sheet is deleted, which the last check waits for.
        QPointer<SideSheet> sheet;
        // The sheet must be open by the time this returns, before the task is awaited, as the test
        // looks it up right away.
        auto task = showSidePanel<int>(
            page,
            [&](SidePanelClose<int> close) {
                auto *button = new QPushButton("Pick");
                // The close function is copied into the connection because the click comes after
                // the builder has returned.
                QObject::connect(button, &QPushButton::clicked, [close] { close(7); });
                return button;
            },
            *app.store);
        sheet = app.root->findChild<SideSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->parentWidget(), app.root);
        QCOMPARE(sheet->geometry(), app.root->rect());
        QCOMPARE(sheet->accessibleName(), QString("Close"));
        QCOMPARE(sheet->sheetWidth(), 500.0);
        // QRect::right() is the last pixel inside, hence the 1 taken off the width.
        QCOMPARE(sheet->panel()->geometry().right(), app.root->width() - 1);
        QTest::mouseClick(qobject_cast<QPushButton *>(sheet->content()), Qt::LeftButton);
        QCOMPARE(test::await(std::move(task)), std::optional<int>(7));
        QTRY_VERIFY(!sheet);
    }

    void sideSheetDismissed_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("scrim") << false;
        QTest::newRow("escape") << true;
    }
    void sideSheetDismissed()
    {
        QFETCH(bool, byEscape);
        test::HostedApp app;
        QWidget *page = app.place(new QLabel("page"));
        auto task = showSidePanel<QString>(page, [](SidePanelClose<QString>) { return new QLabel("detail"); },
                                           *app.store);
        auto *sheet = app.root->findChild<SideSheet *>();
        QVERIFY(sheet);
        // Clicks inside the panel do not dismiss it.
        QTest::mouseClick(sheet->content(), Qt::LeftButton);
        QVERIFY(!sheet->isClosing());
        if (byEscape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        // Dismissal gives an empty optional, which differs from a sheet that answered with an
        // empty string.
        QCOMPARE(test::await(std::move(task)), std::optional<QString>());
    }

    void sideSheetSitsAtTheLeftInRightToLeft()
    {
        test::HostedApp app;
        // The language is set before the sheet opens, so that it is laid out from right to left
        // from the start.
        app.setLanguage("ar");
        QWidget *page = app.place(new QLabel("page"));
        auto task = showSidePanel<int>(page, [](SidePanelClose<int>) { return new QLabel("detail"); }, *app.store);
        auto *sheet = app.root->findChild<SideSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->panel()->x(), 0);
        // The handle lies on the panel's inner edge, which is the right one here.
        QCOMPARE(sheet->resizeHandle()->geometry().right(), sheet->panel()->width() - 1);
        // The width chosen in the sheet is the host's too.
        QTest::mouseDClick(sheet->resizeHandle(), Qt::LeftButton, {}, QPoint(5, 100));
        QCOMPARE(app.store->readString(widthKey), std::optional<QString>("420"));
        // Closing with no value and awaiting the task lets it end while the app and its store
        // still exist.
        sheet->close({});
        test::await(std::move(task));
    }
};

QTEST_MAIN(TestSidePane)
#include "test_side_pane.moc"
