/*
 * Checks that phone numbers stay usable when the parser module cannot be loaded: parse() gives
 * nothing, while the other functions still keep the digits. The first parse, in initTestCase(),
 * sets off the failing load with a message handler already in place. The later tests call into the
 * same code again, and cleanupTestCase() checks that the log still holds a single critical
 * message.
 */
#include "core/format/phone_number.h"

#include <QTest>

using namespace velmora;

namespace {

// At file level because Qt takes the message handler as a plain function, which cannot carry an
// object.
QStringList criticals;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticals.append(message);
}

} // namespace

// A broken install: the phone-number module is not where it belongs. Phone numbers read as
// numbers that do not parse, and the log says why, once.
class TestPhoneWithoutModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void numbersReadAsUnparsed_data();
    void numbersReadAsUnparsed();
    void editingKeepsTheDigits();

private:
    QtMessageHandler m_previous = nullptr;
};

void TestPhoneWithoutModule::initTestCase()
{
    // Has to come before the first parse, or the message would be missed.
    m_previous = qInstallMessageHandler(collect);
    QVERIFY(!PhoneNumber::parse(QStringLiteral("+998901234567")));
    QCOMPARE(criticals.size(), 1);
    QVERIFY2(criticals.first().startsWith(u"PhoneNumber: cannot load ") && criticals.first().contains(u"libvelmora_phone.so"),
             qPrintable(criticals.first()));
}

void TestPhoneWithoutModule::cleanupTestCase()
{
    // Put back before the check, because a failing QCOMPARE leaves the function at once.
    qInstallMessageHandler(m_previous);
    // Still the one from initTestCase(): the failure is not logged again for later numbers.
    QCOMPARE(criticals.size(), 1);
}

void TestPhoneWithoutModule::numbersReadAsUnparsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("shown");

    QTest::newRow("international") << "+998 90 123 45 67" << "+998901234567" << "+998901234567";
    // normalize() keeps all the digits, the two zeros included, while formatInput() still turns
    // the exit prefix into the plus without the module.
    QTest::newRow("exit prefix") << "00 998 90" << "+0099890" << "+99890";
    // With no parser there is no home country, so 998 is not put in front.
    QTest::newRow("national") << "90 123 45 67" << "+901234567" << "+901234567";
    QTest::newRow("no digits") << "abc" << "" << "+";
}

void TestPhoneWithoutModule::numbersReadAsUnparsed()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QFETCH(QString, shown);
    QVERIFY(!PhoneNumber::parse(text));
    QCOMPARE(PhoneNumber::normalize(text), normalized);
    QCOMPARE(PhoneNumber::formatInput(text), shown);
}

void TestPhoneWithoutModule::editingKeepsTheDigits()
{
    const PhoneInputFormatter formatter;
    const TextEditValue edited = formatter.formatEdit({QStringLiteral("+99890"), TextSelection::collapsed(6)},
                                                      {QStringLiteral("+998901"), TextSelection::collapsed(7)});
    // No grouping without the module, so the caret stays at the end, at 7.
    QCOMPARE(edited.text, QStringLiteral("+998901"));
    QCOMPARE(edited.selection.extent, 7);
}

QTEST_APPLESS_MAIN(TestPhoneWithoutModule)
#include "test_phone_without_module.moc"
