#include "core/platform/update_checker.h"
#include "support/coro.h"

#include <QtTest>

using namespace velmora;

class TestUpdateChecker : public QObject {
    Q_OBJECT
private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("numeric, not textual") << "1.4.10" << "1.4.2" << true;
        QTest::newRow("same") << "1.4.2" << "1.4.2" << false;
        QTest::newRow("older") << "1.3.9" << "1.4.2" << false;
        QTest::newRow("two numbers") << "2.0" << "1.4.2" << false;
        QTest::newRow("build suffix installed") << "1.5.0" << "1.4.2+17" << true;
        QTest::newRow("pre-release suffix equal") << "1.4.2-beta" << "1.4.2" << false;
        QTest::newRow("major decides") << "2.0.0" << "1.99.99" << true;
        QTest::newRow("nothing installed") << "1.0.0" << "" << false;
        QTest::newRow("leading zeros") << "1.04.3" << "1.4.2" << true;
        QTest::newRow("huge numbers") << "1.4.99999999999999999999999" << "1.4.2" << true;
        QTest::newRow("not digits") << "v1.5.0" << "1.4.2" << false;
        QTest::newRow("arabic-indic digits are not digits") << "١.٥.٠" << "1.4.2" << false;
    }
    void versions()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QTEST(isNewerVersion(candidate, installed), "newer");
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"
