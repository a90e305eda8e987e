// Opening a task: a side sheet on a board-wide window, a dialog below it; under the program's root
// view against the stand-in.
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/side_pane/show_side_panel.h"
#include "features/tasks/presentation/task_detail.h"
#include "features/tasks/presentation/task_openers.h"
#include "support/app_fixture.h"

#include <QTest>

using namespace velmora;
using test::HostedApp;

namespace {

constexpr qint64 me = 1;

// Searches the whole subtree and gives the first icon button with the English tooltip, or null, so
// callers verify the result before using it.
AppIconButton *closeButtonIn(QWidget *w)
{
    for (auto *button : w->findChildren<AppIconButton *>())
        if (button->tooltip() == "Close")
            return button;
    return nullptr;
}

} // namespace

class TestTaskOpeners : public QObject {
    Q_OBJECT

private slots:
    void frameByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("900: a side sheet") << 900 << true;
        QTest::newRow("899: a dialog") << 899 << false;
    }
    void frameByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sheet);
        HostedApp app(width, 760);
        app.signIn();
        app.show();
        TasksApi api(app.services->api());
        const TaskItem task = test::await(api.task(204));
        const PortRef port = test::await(api.port("NQ4TZP"));
        bool done = false;
        // The lambda captures nothing: parameters are copied into the coroutine's frame, while
        // captures would stay in the lambda object.
        auto run = [](QWidget *context, TasksApi api, PortRef port, TaskItem task, bool *done) -> QCoro::Task<void> {
            auto showing = showTaskDetail(context, api, me, {}, {}, port, task);
            co_await std::move(showing);
            *done = true;
        };
        auto running = run(app.pageSurface(), api, port, task, &done);
        TaskDetail *detail = nullptr;
        QTRY_VERIFY((detail = app.window->findChild<TaskDetail *>()));
        QCOMPARE(detail->isSidePane(), sheet);
        QCOMPARE(bool(app.window->findChild<SideSheet *>()), sheet);
        QCOMPARE(bool(ModalOverlay::top()), !sheet);
        QVERIFY(!done);
        // The sheet's button is looked up inside the detail, the dialog's from the overlay around
        // it.
        AppIconButton *close = closeButtonIn(sheet ? static_cast<QWidget *>(detail) : ModalOverlay::top());
        QVERIFY(close);
        QVERIFY(close->activate());
        QTRY_VERIFY(done);
        QTRY_VERIFY(!app.window->findChild<TaskDetail *>());
    }

    // The caller hears of a changed task only once the detail shows it.
    void changesReachTheCallerAfterTheDetail()
    {
        HostedApp app(1100, 760);
        app.signIn();
        app.show();
        TasksApi api(app.services->api());
        const TaskItem task = test::await(api.task(204));
        const PortRef port = test::await(api.port("NQ4TZP"));
        QList<TaskGroup> told;
        // Sampled inside the callback, because a later look could not tell which of the two
        // changed first.
        QList<TaskGroup> shownWhenTold;
        auto onChanged = [&](TaskItem changed) {
            told << changed.group;
            if (auto *detail = app.window->findChild<TaskDetail *>())
                shownWhenTold << detail->task().group;
        };
        auto running = showTaskDetail(app.pageSurface(), api, me, onChanged, {}, port, task);
        TaskDetail *detail = nullptr;
        QTRY_VERIFY((detail = app.window->findChild<TaskDetail *>()));
        QTRY_VERIFY(detail->statusChoices());
        Pressable *review = nullptr;
        // Takes the first status that is not the current one, so the tap is a real change whatever
        // group the task starts in.
        for (Pressable *chip : detail->statusChoices()->chips())
            if (!static_cast<Chip *>(chip)->isChosen() && !review)
                review = chip;
        QVERIFY(review);
        QVERIFY(review->activate());
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(shownWhenTold, told);
        QVERIFY(told[0] != task.group);
    }
};

QTEST_MAIN(TestTaskOpeners)
#include "test_task_openers.moc"
