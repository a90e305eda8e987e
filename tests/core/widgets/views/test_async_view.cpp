/*
 * Drives AsyncView through loading, failure, content and refresh with loads whose answers the test
 * releases by hand. Each load adds a Gate to m_gates, so the vector's size counts the loads and
 * the index tells which one is answered. The load's coroutine waits in answerOf() until the test
 * calls open() or fail(); the view then runs the builder, and shown() reads back what is in front.
 * Answers can need the event loop to arrive, so tests poll for them or use test::await().
 */
#include "core/network/api_exception.h"
#include "core/observable.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "support/coro.h"
#include "core/widgets/view_fixture.h"

#include <QCoroSignal>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmora;

namespace {

// One load's answer, given by the test when it wants.
class Gate : public QObject {
    Q_OBJECT
public:
    void open(const QString &value)
    {
        m_value = value;
        settle();
    }
    // make_exception_ptr keeps the type E, so the code under test can tell an ApiException from
    // another error when it is rethrown.
    template <typename E> void fail(E error)
    {
        m_error = std::make_exception_ptr(std::move(error));
        settle();
    }
    bool settled() const { return m_settled; }
    // How many loads have taken the answer (the awaiting code runs on right after).
    int taken = 0;
    QString value() const { return m_value; }
    std::exception_ptr error() const { return m_error; }

signals:
    void done();

private:
    // Sets the flag ahead of the signal: answerOf() waits only while the flag is unset, and a load
    // that starts after done() was emitted would otherwise wait for a signal that doesn't come
    // again.
    void settle()
    {
        m_settled = true;
        emit done();
    }
    QString m_value;
    std::exception_ptr m_error;
    bool m_settled = false;
};

// The gate is taken by value, so the coroutine's frame holds a share of it and it outlives both
// the view and m_gates while an answer is pending.
QCoro::Task<QString> answerOf(std::shared_ptr<Gate> gate)
{
    if (!gate->settled()) {
        auto done = qCoro(gate.get(), &Gate::done);
        co_await std::move(done);
    }
    // Counted before the error is rethrown, so a failed answer counts as taken too.
    ++gate->taken;
    if (gate->error())
        std::rethrow_exception(gate->error());
    co_return gate->value();
}

// A stream of the test's own making.
struct Ticks {
    // Only a pointer: the listener list has to outlive the views that follow the stream, so tests
    // declare it before the view.
    ListenerList<> *listeners;
    Subscription listen(std::function<void()> listener) const { return listeners->listen(std::move(listener)); }
};

} // namespace

class TestAsyncView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ViewRoot> m_root;
    std::vector<std::shared_ptr<Gate>> m_gates;
    int m_builds = 0;
    AsyncViewBase::Reload m_reload;

    // Each load waits for a gate of its own; the content is a label with the data.
    std::unique_ptr<AsyncView<QString>> makeView(QVariant key = {}, std::optional<RefreshStream> stream = std::nullopt,
                                                 bool scrolling = false)
    {
        auto load = [this] {
            m_gates.push_back(std::make_shared<Gate>());
            return answerOf(m_gates.back());
        };
        auto build = [this, scrolling](QWidget *current, const QString &data, const AsyncViewBase::Reload &reload) {
            ++m_builds;
            m_reload = reload;
            // findChild() looks at descendants only. A scroll area from an earlier build therefore
            // has its label updated in place and is returned again, while a bare label passed as
            // current isn't found and is replaced by a new one.
            if (auto *label = current ? current->findChild<QLabel *>("data") : nullptr) {
                label->setText(data);
                return current;
            }
            auto *label = new QLabel(data);
            label->setObjectName("data");
            if (!scrolling)
                return static_cast<QWidget *>(label);
            auto *area = new QScrollArea;
            area->setWidget(label);
            area->setWidgetResizable(true);
            return static_cast<QWidget *>(area);
        };
        // The window is the view's parent, but the unique_ptr owns it. The view has to go first,
        // and does: locals of a test are destroyed before cleanup() resets the window.
        auto view = std::make_unique<AsyncView<QString>>(load, build, m_root->window(), key, std::move(stream));
        view->resize(600, 400);
        view->show();
        return view;
    }
    // Gives the text a user would see, or an empty string when there is no content, no label or
    // the content is hidden. isVisible() also needs every ancestor shown, hence the shown window
    // in init().
    static QString shown(const AsyncViewBase &view)
    {
        auto *label = view.content() ? view.content()->findChild<QLabel *>("data") : nullptr;
        if (!label && view.content())
            label = qobject_cast<QLabel *>(view.content());
        return label && view.content()->isVisible() ? label->text() : QString();
    }

private slots:
    void init()
    {
        m_root = std::make_unique<test::ViewRoot>();
        m_root->window()->show();
        // One test object serves every test, so gates, counter and the reload function of the last
        // view start over here.
        m_gates.clear();
        m_builds = 0;
        m_reload = {};
    }
    void cleanup()
    {
        // Loads a test left waiting end now; their views are gone, so the answers are dropped.
        for (const auto &gate : m_gates)
            if (!gate->settled())
                gate->open({});
        m_root.reset();
    }

    void spinnerUntilTheFirstAnswer()
    {
        auto view = makeView();
        // What is in front when the outcome is announced.
        QStringList settled;
        connect(view.get(), &AsyncViewBase::settled, this, [&] { settled << shown(*view); });
        QVERIFY(view->showsSpinner());
        QVERIFY(!view->isLoaded());
        // The load has already begun by the time show() returns, with no event loop run in
        // between.
        QCOMPARE(m_gates.size(), size_t(1));
        m_gates[0]->open("first");
        QTRY_COMPARE(shown(*view), QString("first"));
        QVERIFY(view->isLoaded());
        QVERIFY(!view->showsSpinner());
        QCOMPARE(*view->data(), QString("first"));
        // A single entry means a single announcement, and its text means the content was already
        // in front by then.
        QCOMPARE(settled, QStringList{"first"});
    }

    // Pages read their texts as they are shown; the frame that first shows the content must
    // paint it laid out with them, not with the sizes it had before.
    void contentIsLaidOutWhenItIsShown()
    {
        // Starts with a one-letter label and gets its long text only in showEvent(), so a layout
        // made before showing is too narrow.
        struct Page : QWidget {
            QLabel *label = new QLabel(QStringLiteral("N"));
            Page()
            {
                auto *layout = new QVBoxLayout(this);
                layout->addWidget(label, 0, Qt::AlignLeft);
                layout->addStretch(1);
            }
            void showEvent(QShowEvent *event) override
            {
                QWidget::showEvent(event);
                label->setText(QStringLiteral("New to the service? Create an account"));
            }
        };
        Page *page = nullptr;
        auto load = [this] {
            m_gates.push_back(std::make_shared<Gate>());
            return answerOf(m_gates.back());
        };
        auto build = [&page](QWidget *, const QString &, const AsyncViewBase::Reload &) {
            page = new Page;
            return static_cast<QWidget *>(page);
        };
        AsyncView<QString> view(load, build, m_root->window());
        view.resize(600, 400);
        view.show();
        int laidOut = -1;
        connect(&view, &AsyncViewBase::settled, this, [&] { laidOut = page->label->width(); });
        m_gates[0]->open("first");
        QTRY_VERIFY(laidOut >= 0);
        // AlignLeft gives the label its size hint's width instead of stretching it across the
        // page, so the two are equal only if the layout ran after the text changed.
        QCOMPARE(laidOut, page->label->sizeHint().width());
    }

    void failedFirstLoadOffersRetry_data()
    {
        QTest::addColumn<bool>("serviceError");
        QTest::addColumn<QString>("text");
        QTest::newRow("service message") << true << "The port is closed.";
        QTest::newRow("another error") << false << "Something went wrong. Please try again.";
    }
    void failedFirstLoadOffersRetry()
    {
        QFETCH(bool, serviceError);
        QFETCH(QString, text);
        auto view = makeView();
        QList<bool> settledOnError;
        connect(view.get(), &AsyncViewBase::settled, this,
                [&] { settledOnError << (view->errorState() && view->errorState()->isVisible()); });
        // An ApiException's own message is shown to the user; the text of the other error must
        // give way to the general sentence.
        if (serviceError)
            m_gates[0]->fail(ApiException(400, "closed", "The port is closed."));
        else
            m_gates[0]->fail(std::runtime_error("disk on fire"));
        QTRY_VERIFY(view->errorState());
        QVERIFY(view->errorState()->isVisible());
        QCOMPARE(view->errorState()->title()->text(), text);
        QCOMPARE(view->errorState()->retryButton()->label(), QString("Retry"));
        QCOMPARE(settledOnError, QList<bool>{true});

        // Retry: the spinner again, then the content.
        QVERIFY(view->errorState()->retryButton()->activate());
        QVERIFY(view->showsSpinner());
        // Starting the retry announces nothing; settled comes only with an outcome.
        QCOMPARE(settledOnError.size(), 1);
        QCOMPARE(m_gates.size(), size_t(2));
        m_gates[1]->open("second");
        QTRY_COMPARE(shown(*view), QString("second"));
        QVERIFY(!view->errorState());
        QVERIFY(!view->error());
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // comma.
        QCOMPARE(settledOnError, (QList<bool>{true, false}));
    }

    void failedReloadKeepsTheContent()
    {
        auto view = makeView();
        m_gates[0]->open("kept");
        QTRY_COMPARE(shown(*view), QString("kept"));
        const int builds = m_builds;
        // The call starts the second load at once, before its task is awaited, so its gate exists
        // on the next line.
        auto reload = m_reload();
        m_gates[1]->fail(ApiException::network());
        test::await(std::move(reload)); // completes, never fails
        QVERIFY(view->error());
        QCOMPARE(shown(*view), QString("kept"));
        QVERIFY(!view->errorState());
        // The builder is not run for a failure: the old widget is left as it was.
        QCOMPARE(m_builds, builds);
        // The next success clears the error.
        auto again = view->reload();
        m_gates[2]->open("fresh");
        test::await(std::move(again));
        QVERIFY(!view->error());
        QCOMPARE(shown(*view), QString("fresh"));
    }

    void reloadKeyChange()
    {
        auto view = makeView(1);
        m_gates[0]->open("one");
        QTRY_COMPARE(shown(*view), QString("one"));
        view->setReloadKey(1);
        QCOMPARE(m_gates.size(), size_t(1));
        view->setReloadKey(2);
        QCOMPARE(m_gates.size(), size_t(2));
        // What is shown stays until the answer.
        QCOMPARE(shown(*view), QString("one"));
        QVERIFY(!view->showsSpinner());
        m_gates[1]->open("two");
        QTRY_COMPARE(shown(*view), QString("two"));
    }

    void streamEventsReloadOnceLoaded()
    {
        ListenerList<> ticks;
        auto view = makeView({}, RefreshStream::of("ticks", Ticks{&ticks}));
        ticks.notify(); // during the first load: ignored
        QCOMPARE(m_gates.size(), size_t(1));
        m_gates[0]->open("a");
        QTRY_VERIFY(view->isLoaded());
        ticks.notify();
        QCOMPARE(m_gates.size(), size_t(2));
        ticks.notify(); // during a later reload: another load
        QCOMPARE(m_gates.size(), size_t(3));
    }

    void anotherStreamIsFollowedInstead()
    {
        ListenerList<> first, second;
        auto view = makeView({}, RefreshStream::of("first", Ticks{&first}));
        m_gates[0]->open("a");
        QTRY_VERIFY(view->isLoaded());
        // The same stream again keeps its subscription and loads nothing.
        view->setRefreshStream(RefreshStream::of("first", Ticks{&first}));
        QCOMPARE(m_gates.size(), size_t(1));
        first.notify();
        QCOMPARE(m_gates.size(), size_t(2));

        view->setRefreshStream(RefreshStream::of("second", Ticks{&second}));
        // Changing the stream moves the subscription but doesn't itself load.
        QCOMPARE(m_gates.size(), size_t(2));
        QVERIFY(first.empty());
        second.notify();
        QCOMPARE(m_gates.size(), size_t(3));
        view->setRefreshStream(std::nullopt);
        QVERIFY(second.empty());
    }

    void overlappingLoadsShowTheLastToFinish()
    {
        auto view = makeView(1);
        m_gates[0]->open("first");
        QTRY_COMPARE(shown(*view), QString("first"));
        view->setReloadKey(2);
        view->setReloadKey(3);
        // Gate 1 belongs to key 2 and gate 2 to key 3. The newer load answers first and is shown,
        // then the older one answers and replaces it: the order of finishing decides, not the
        // order of starting.
        m_gates[2]->open("newer");
        QTRY_COMPARE(shown(*view), QString("newer"));
        m_gates[1]->open("older, later");
        QTRY_COMPARE(shown(*view), QString("older, later"));
    }

    void answerAfterTheViewIsGoneIsDropped()
    {
        auto view = makeView();
        QPointer<QWidget> guard = view.get();
        view.reset();
        QVERIFY(!guard);
        m_gates[0]->open("late");
        // Waits until the coroutine has really gone on after the answer; without that, no builds
        // could just mean that nothing had run yet.
        QTRY_COMPARE(m_gates[0]->taken, 1);
        QCOMPARE(m_builds, 0);
    }

    void pullToRefreshRunsTheReload()
    {
        auto view = makeView({}, std::nullopt, true);
        m_gates[0]->open("a");
        QTRY_VERIFY(view->content());
        auto *area = qobject_cast<QScrollArea *>(view->content());
        QVERIFY(area);
        auto *pull = view->findChild<PullToRefresh *>();
        QVERIFY(pull);
        // Scrolling on upwards at the top: the scroll area leaves the event to the wrapper.
        const QPointF at(20, 20);
        // Each event turns the wheel by 90 units, less than a usual notch of 120, with a positive
        // y that scrolls up. Several may be needed to pull far enough, and the limit of ten keeps
        // a failure from looping for ever.
        for (int i = 0; i < 10 && !view->isRefreshing(); ++i) {
            QWheelEvent up(at, area->viewport()->mapToGlobal(at), QPoint(0, 30), QPoint(0, 90), Qt::NoButton,
                           Qt::NoModifier, Qt::ScrollUpdate, false);
            QApplication::sendEvent(area->viewport(), &up);
        }
        QVERIFY(view->isRefreshing());
        QCOMPARE(m_gates.size(), size_t(2));
        m_gates[1]->open("b");
        QTRY_VERIFY(!view->isRefreshing());
        QCOMPARE(shown(*view), QString("b"));
    }
};

// Gate and the test class have Q_OBJECT in this source file, so the moc output must be included
// below; without it their meta-objects are undefined at link time.
QTEST_MAIN(TestAsyncView)
#include "test_async_view.moc"
