/*
 * Checks that a screen runs its callback once, after being shown again, when the revision counter
 * it follows changed while it was hidden. The shell stacks the screen with another page, so
 * switching pages hides and shows it. Tests move the counter, show the screen and count callbacks
 * in m_calls. The call is deferred, so tests that expect one wait with QTRY_COMPARE, and those
 * that expect none run settle() first.
 */
#include "core/observable.h"
#include "core/widgets/views/refresh_on_show.h"

#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

using namespace velmora;

// The shell keeps a section built but hidden: a stacked widget shows one page at a time.
class TestRefreshOnShow : public QObject {
    Q_OBJECT

    std::unique_ptr<QStackedWidget> m_shell;
    QWidget *m_other = nullptr;
    Observable<qint64> m_revision{5};
    int m_calls = 0;

    RefreshOnShow *addScreen(const Observable<qint64> &revision)
    {
        auto *screen = new RefreshOnShow(revision, [this] { ++m_calls; }, new QLabel("screen"));
        // Inserting a page does not make it current; setCurrentWidget is what first shows the
        // screen. The shell owns it from here on.
        m_shell->insertWidget(0, screen);
        m_shell->setCurrentWidget(screen);
        return screen;
    }
    void hide() { m_shell->setCurrentWidget(m_other); }
    void show(RefreshOnShow *screen) { m_shell->setCurrentWidget(screen); }
    // The call comes after the frame that showed the screen, never within it.
    void settle() { QCoreApplication::processEvents(); }

private slots:
    void init()
    {
        m_shell = std::make_unique<QStackedWidget>();
        m_other = new QLabel("another section");
        m_shell->addWidget(m_other);
        m_shell->show();
        m_revision.set(5);
        m_calls = 0;
    }
    // m_shell is declared before m_revision and would outlive it by default; resetting it here
    // destroys the screens while m_revision still exists.
    void cleanup() { m_shell.reset(); }

    void movedWhileHiddenCallsOnceAfterTheShowingFrame()
    {
        auto *screen = addScreen(m_revision);
        hide();
        m_revision.set(6);
        m_revision.set(7);
        show(screen);
        QCOMPARE(m_calls, 0);
        QTRY_COMPARE(m_calls, 1);
        QCOMPARE(screen->lastSeenRevision(), 7);
        // Hidden and shown again without a change: nothing more.
        hide();
        show(screen);
        settle();
        QCOMPARE(m_calls, 1);
    }

    void aVersionBeyondThirtyTwoBitsIsAChange()
    {
        // 5 and 5 + 2^32 are one value in 32 bits.
        auto *screen = addScreen(m_revision);
        hide();
        // 5 + 2^32 is 4294967301, which cut to 32 bits is 5 again, so a narrowed comparison would
        // miss the change.
        m_revision.set(5 + (qint64(1) << 32));
        show(screen);
        QTRY_COMPARE(m_calls, 1);
        QCOMPARE(screen->lastSeenRevision(), 5 + (qint64(1) << 32));
    }

    void unchangedWhileHiddenCallsNothing()
    {
        auto *screen = addScreen(m_revision);
        hide();
        m_revision.set(5);
        show(screen);
        settle();
        QCOMPARE(m_calls, 0);
    }

    void changesWhileVisibleAreOnlyNoted()
    {
        auto *screen = addScreen(m_revision);
        m_revision.set(8);
        hide();
        show(screen);
        settle();
        QCOMPARE(m_calls, 0);
        QCOMPARE(screen->lastSeenRevision(), 8);
    }

    void hiddenWithItsWindow()
    {
        auto *screen = addScreen(m_revision);
        m_shell->hide();
        m_revision.set(9);
        m_shell->show();
        QTRY_COMPARE(m_calls, 1);
        QVERIFY(screen->isVisible());
    }

    void removedInTheShowingFrameCallsNothing()
    {
        auto *screen = addScreen(m_revision);
        hide();
        m_revision.set(6);
        show(screen);
        // The call is already due here. The callback captures the test object, not the screen, so
        // a late call would still be counted.
        delete screen;
        settle();
        QCOMPARE(m_calls, 0);
    }

    void anotherCounterIsTakenAsSeen()
    {
        Observable<qint64> other{40};
        auto *screen = addScreen(m_revision);
        hide();
        screen->setRevision(other);
        // The new counter's 40 is the baseline at once, even while hidden: differing from the old
        // 5 is no change, but 41 later is.
        QCOMPARE(screen->lastSeenRevision(), 40);
        m_revision.set(6); // no longer followed
        show(screen);
        settle();
        QCOMPARE(m_calls, 0);
        hide();
        other.set(41);
        show(screen);
        QTRY_COMPARE(m_calls, 1);
    }
};

QTEST_MAIN(TestRefreshOnShow)
#include "test_refresh_on_show.moc"
