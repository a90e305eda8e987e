/*
 * Checks phone numbers on their way from typed text to grouped display, to the stored form with a
 * plus and digits only, and to country, calling code and national number. formatInput(),
 * normalize() and parse() all accept a leading "00" in place of the plus. The caret tables build
 * on the display form: caretAfterDigits() maps a digit count to a position, and the editing table
 * fixes the text and caret that PhoneInputFormatter gives after an edit.
 */
#include "core/format/phone_number.h"

#include <QTest>

using namespace velmora;

class TestPhoneNumber : public QObject {
    Q_OBJECT

private slots:
    void formatInput_data();
    void formatInput();
    void exitPrefixActsAsPlus();
    void atMostFifteenDigits();
    void normalize_data();
    void normalize();
    void parse_data();
    void parse();
    void caretAfterDigits_data();
    void caretAfterDigits();
    void editing_data();
    void editing();
};

void TestPhoneNumber::formatInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty shows the plus") << "" << "+";
    QTest::newRow("plus alone") << "+" << "+";
    QTest::newRow("mobile of Uzbekistan") << "+998901234567" << "+998 90 123 45 67";
    QTest::newRow("typed with spaces") << "+998 90 123 4567" << "+998 90 123 45 67";
    // Grouping starts before the number is complete, so the text can regroup at any keystroke.
    QTest::newRow("partial number grouped") << "+99890123" << "+998 90 123";
    QTest::newRow("calling code alone") << "+998" << "+998";
    QTest::newRow("another country") << "+16502530000" << "+1 650-253-0000";
    // No calling code starts with 0, so there is no country to group by and the digits stay
    // together.
    QTest::newRow("no such calling code") << "+0123" << "+0123";
    QTest::newRow("letters dropped") << "+998 abc 90" << "+998 90";
    // Display does not assume a home country: 7916 is read as +7 916, while normalize() takes the
    // nine digits of "90 123 45 67" as a number of Uzbekistan.
    QTest::newRow("digits without plus read as international") << "7916" << "+7 916";
}

void TestPhoneNumber::formatInput()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PhoneNumber::formatInput(text), expected);
}

void TestPhoneNumber::exitPrefixActsAsPlus()
{
    for (const char *number : {"998901234567", "99890", "16502530000", "7"}) {
        const QString n = QString::fromLatin1(number);
        QCOMPARE(PhoneNumber::formatInput(QStringLiteral("00") + n), PhoneNumber::formatInput(u'+' + n));
        // Spaces in front must not hide the exit prefix.
        QCOMPARE(PhoneNumber::formatInput(QStringLiteral("  00") + n), PhoneNumber::formatInput(u'+' + n));
    }
}

void TestPhoneNumber::atMostFifteenDigits()
{
    const QString fifteen = QStringLiteral("+998901234567890");
    // A sixteenth digit is dropped from the end, so typing on at full length leaves the number as
    // it was.
    const QString shown = PhoneNumber::formatInput(fifteen + u'1');
    QCOMPARE(shown, PhoneNumber::formatInput(fifteen));
    // mid(1) takes off the plus, since digits() returns digits alone.
    QCOMPARE(PhoneNumber::digits(shown), fifteen.mid(1));
}

void TestPhoneNumber::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("national number with spaces") << "90 123 45 67" << "+998901234567";
    QTest::newRow("formatted international") << "+998 90 123 45 67" << "+998901234567";
    QTest::newRow("exit prefix") << "00998901234567" << "+998901234567";
    QTest::newRow("calling code without plus") << "998901234567" << "+998901234567";
    QTest::newRow("another country") << "+7 916 123-45-67" << "+79161234567";
    // Text that does not parse still keeps its digits, so that nothing the user entered is lost.
    QTest::newRow("unparsable keeps all digits") << "+0 123" << "+0123";
    QTest::newRow("empty") << "" << "";
    // Without a single digit the result is empty, not a lone plus, although formatInput() shows
    // one.
    QTest::newRow("plus signs alone") << "+++" << "";
    QTest::newRow("letters alone") << "abc" << "";
}

void TestPhoneNumber::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PhoneNumber::normalize(text), expected);
}

void TestPhoneNumber::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("callingCode");
    QTest::addColumn<QString>("national");

    QTest::newRow("nine digits are national") << "901234567" << true << "UZ" << "998" << "901234567";
    // One digit more than the row above and no plus: 4930123456 is split into 49 and 30123456 and
    // not taken as a number of Uzbekistan.
    QTest::newRow("ten digits begin with a calling code") << "4930123456" << true << "DE" << "49" << "30123456";
    QTest::newRow("plus") << " +998 71 234 56 78" << true << "UZ" << "998" << "712345678";
    QTest::newRow("exit prefix") << "0079161234567" << true << "RU" << "7" << "9161234567";
    QTest::newRow("no digits") << "  " << false << "" << "" << "";
    QTest::newRow("plus alone") << "+" << false << "" << "" << "";
    QTest::newRow("unknown calling code") << "+0" << false << "" << "" << "";
}

void TestPhoneNumber::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    const auto phone = PhoneNumber::parse(text);
    QCOMPARE(phone.has_value(), parses);
    // The rows that do not parse have no parts to compare, and an empty optional must not be
    // dereferenced.
    if (!phone)
        return;
    QFETCH(QString, country);
    QFETCH(QString, callingCode);
    QFETCH(QString, national);
    QCOMPARE(phone->country, country);
    QCOMPARE(phone->callingCode, callingCode);
    QCOMPARE(phone->nationalNumber, national);
}

void TestPhoneNumber::caretAfterDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");

    // Even with no digit before it, the caret stays behind the plus.
    QTest::newRow("none after the plus") << "+998 90" << 0 << 1;
    QTest::newRow("none without plus") << "998" << 0 << 0;
    // The caret stops right behind the third digit, before the space, unlike in the number input,
    // where it goes past a group space.
    QTest::newRow("behind the calling code") << "+998 90" << 3 << 4;
    QTest::newRow("skips the space") << "+998 90" << 4 << 6;
    // A count beyond the digits ends at the length of the text, 7.
    QTest::newRow("more than there are") << "+998 90" << 9 << 7;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TestPhoneNumber::caretAfterDigits()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(PhoneNumber::caretAfterDigits(text, count), expected);
}

void TestPhoneNumber::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caret");

    QTest::newRow("type at the end") << "+998 90 12" << 10 << "+998 90 12" << 10;
    QTest::newRow("type the last digit") << "+998 90 123 45 6" << 16 << "+998 90 123 45 6" << 16;
    // All twelve digits lie before the caret, and the new space in "45 67" moves it from 16 to 17.
    QTest::newRow("regroup at the end") << "+998 90 123 4567" << 16 << "+998 90 123 45 67" << 17;
    // "+998 90 123 45 67" with the last digit deleted: the caret stays at the end.
    QTest::newRow("delete the last digit") << "+998 90 123 45 6" << 16 << "+998 90 123 45 6" << 16;
    // A 5 typed after the first 9 of the national number: the caret stays behind the 5.
    QTest::newRow("type in the middle") << "+998 950 12" << 7 << "+998 95 012" << 7;
    // "+998 90 12" with the 0 deleted.
    QTest::newRow("delete in the middle") << "+998 9 12" << 6 << "+998 91 2" << 6;
    // The two zeros turn into the plus and no longer count as digits: three remain before the
    // caret, which end at 4.
    QTest::newRow("exit prefix at the end") << "00998" << 5 << "+998" << 4;
    // Of the "009" before the caret only the 9 counts, and it ends at 2 in "+998 90 1".
    QTest::newRow("exit prefix in the middle") << "00998901" << 3 << "+998 90 1" << 2;
    // The plus comes back, and the caret may not stand before it.
    QTest::newRow("plus deleted") << "998 90" << 0 << "+998 90" << 1;
    QTest::newRow("everything deleted") << "" << 0 << "+" << 1;
    // -1 stands for no selection; it is treated like a caret at the end, as is the 40 in the next
    // row.
    QTest::newRow("no selection means the end") << "+99890" << -1 << "+998 90" << 7;
    QTest::newRow("caret past the end") << "+99890" << 40 << "+998 90" << 7;
}

void TestPhoneNumber::editing()
{
    QFETCH(QString, text);
    QFETCH(int, extent);
    QFETCH(QString, shown);
    QFETCH(int, caret);

    const PhoneInputFormatter formatter;
    const TextEditValue result = formatter.formatEdit({}, {text, {extent, extent}});
    QCOMPARE(result.text, shown);
    QCOMPARE(result.selection, TextSelection::collapsed(caret));
}

QTEST_APPLESS_MAIN(TestPhoneNumber)
#include "test_phone_number.moc"
