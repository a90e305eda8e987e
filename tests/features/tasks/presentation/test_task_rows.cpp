// The shared group table and the row group, under the program's root view.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_groups.h"
#include "support/app_fixture.h"

#include <QLabel>
#include <QTest>

using namespace velmora;
using test::HostedApp;

Q_DECLARE_METATYPE(TaskGroup)
Q_DECLARE_METATYPE(TaskPriority)

class TestTaskRows : public QObject {
    Q_OBJECT

private slots:
    void groupTable_data()
    {
        QTest::addColumn<TaskGroup>("group");
        QTest::addColumn<uint>("color");
        QTest::addColumn<AppIcons>("icon");
        QTest::newRow("todo") << TaskGroup::todo << 0xFF64748Bu << AppIcons::circle;
        QTest::newRow("progress") << TaskGroup::progress << 0xFF204ECFu << AppIcons::circleDot;
        QTest::newRow("review") << TaskGroup::review << 0xFFB45309u << AppIcons::eye;
        QTest::newRow("done") << TaskGroup::done << 0xFF15803Du << AppIcons::checkCircle;
    }
    void groupTable()
    {
        QFETCH(TaskGroup, group);
        QFETCH(uint, color);
        QFETCH(AppIcons, icon);
        QCOMPARE(groupColor(group).rgba(), color);
        QCOMPARE(groupIcon(group), icon);
    }

    void priorityCells_data()
    {
        QTest::addColumn<TaskPriority>("priority");
        QTest::addColumn<uint>("color");
        QTest::newRow("high") << TaskPriority::high << 0xFFDC2626u;
        QTest::newRow("medium") << TaskPriority::medium << 0xFF0F766Eu;
        QTest::newRow("low") << TaskPriority::low << 0xFF64748Bu;
    }
    void priorityCells()
    {
        QFETCH(TaskPriority, priority);
        QFETCH(uint, color);
        QCOMPARE(priorityCellColor(priority).rgba(), color);
    }

    // The rows stand in order, one on the other, inside the rounded frame; dark changes the
    // surface, not the fixed group colours.
    void rowGroupStacksItsRows()
    {
        HostedApp app;
        auto *a = new QLabel("first");
        auto *b = new QLabel("second");
        auto *group = app.place(new RowGroup({a, b}));
        QCOMPARE(group->radius(), 18.0);
        QTRY_VERIFY(b->isVisible());
        QCOMPARE(a->mapTo(group, QPoint()).y() + a->height(), b->mapTo(group, QPoint()).y());
        const QColor before = AppThemeContext::colors(group).surface;
        app.setTheme(ThemeMode::dark);
        QVERIFY(AppThemeContext::colors(group).surface != before);
        QCOMPARE(groupColor(TaskGroup::review).rgba(), 0xFFB45309u);
    }
};

QTEST_MAIN(TestTaskRows)
#include "test_task_rows.moc"
