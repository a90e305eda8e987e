/*
 * Checks three kinds of text: numbers formatted for display, initials taken from a name, and
 * number input cleaned up while the user types. Display and input follow different rules: display
 * rounds and groups with no-break spaces, input cuts the fraction and groups with ordinary spaces.
 * The caret table goes on from the input table and also fixes where the caret lands once the
 * spaces have moved. Most checks are pairs in which the _data slot fills the table and the slot of
 * the same name runs once per row.
 */
#include "core/format/number_format.h"
#include "core/format/number_input_formatter.h"

#include <QTest>

using namespace velmora;

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void formatNumber_data();
    void formatNumber();
    void initials_data();
    void initials();
    void inputFormat_data();
    void inputFormat();
    void caretWhileEditing_data();
    void caretWhileEditing();
};

namespace {
// The test tables write group spaces as "_" and the minus sign as "~" to keep them readable.
QString display(const char *pattern)
{
    // "~1_500" becomes U+2212, 1, U+00A0, 500, so an ASCII hyphen or an ordinary space in the
    // result fails the comparison.
    return QString::fromUtf8(pattern).replace(u'_', QChar(0x00A0)).replace(u'~', QChar(0x2212));
}
} // namespace

void TestNumberFormat::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouped with fraction") << 1234567.891 << 2 << display("1_234_567.89");
    QTest::newRow("negative grouped") << -1500.0 << 0 << display("~1_500");
    QTest::newRow("trailing zero dropped") << 12.5 << 2 << display("12.5");
    QTest::newRow("point dropped") << 12.0 << 2 << display("12");
    // Zeros are dropped only behind a decimal point; stripping them from any text would turn 100
    // into 1.
    QTest::newRow("whole number keeps its zeros") << 100.0 << 0 << display("100");
    QTest::newRow("three digits") << 999.0 << 0 << display("999");
    QTest::newRow("four digits") << 1000.0 << 0 << display("1_000");
    QTest::newRow("twelve digits") << 123456789012.0 << 0 << display("123_456_789_012");
    QTest::newRow("fraction not grouped") << 1234.5678 << 3 << display("1_234.568");
    QTest::newRow("zero") << 0.0 << 2 << display("0");

    // Ties that are exact in binary round up (away from zero), not to even.
    QTest::newRow("tie 0.125") << 0.125 << 2 << display("0.13");
    // Rounding to even would give 0.62 here, and 2 for the 2.5 below.
    QTest::newRow("tie 0.625") << 0.625 << 2 << display("0.63");
    QTest::newRow("tie 0.5") << 0.5 << 0 << display("1");
    QTest::newRow("tie 2.5") << 2.5 << 0 << display("3");
    QTest::newRow("negative tie") << -2.5 << 0 << display("~3");
    // 1.005 is stored a little below the tie, so it rounds down.
    QTest::newRow("just below a tie") << 1.005 << 2 << display("1");
    // -0.005 is stored a little above the tie in magnitude.
    QTest::newRow("just above a tie") << -0.005 << 2 << display("~0.01");
    // Rounding gives 1000.00, so grouping has to come after rounding, when the fourth digit
    // exists.
    QTest::newRow("carry into a new group") << 999.9999 << 2 << display("1_000");

    // The sign depends on the rounded value: -0.001 becomes 0.00 at two decimals, and a zero
    // carries no minus.
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << display("0");
    QTest::newRow("negative zero") << -0.0 << 0 << display("0");
    QTest::newRow("negative fraction") << -1234.5 << 1 << display("~1_234.5");
    // Too large for a 64-bit integer, so the digits cannot be taken by way of one.
    QTest::newRow("huge") << 1e21 << 0 << display("1_000_000_000_000_000_000_000");
}

void TestNumberFormat::formatNumber()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // The qualifier is needed because the slot's own name hides the free function inside this
    // class.
    QCOMPARE(velmora::formatNumber(value, decimals), expected);
}

void TestNumberFormat::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Only the first two words count, and their letters are turned to upper case.
    QTest::newRow("three words") << "anna maria lee" << "AM";
    QTest::newRow("spaces around one word") << "  lee  " << "L";
    QTest::newRow("one word") << "anna" << "A";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << " \t " << "";
    QTest::newRow("no-break space") << QString::fromUtf8("anna\u00A0maria") << "AM";
    QTest::newRow("ideographic space") << QString::fromUtf8("\u3000山田\u3000太郎") << QString::fromUtf8("山太");
    QTest::newRow("em space and tab") << QString::fromUtf8("\u2003olga\tivanova") << "OI";
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("ümit özgür") << QString::fromUtf8("ÜÖ");
    // The first letter takes two UTF-16 units; taking a single QChar would leave half a character.
    QTest::newRow("surrogate pair stays whole") << QString::fromUtf8("𝒜lex kim") << QString::fromUtf8("𝒜K");
}

void TestNumberFormat::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(initialsOf(name), expected);
}

void TestNumberFormat::inputFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // A comma is read as the decimal point, and the whole part is then regrouped: "1234,5" gives
    // "1 234.5".
    QTest::newRow("comma is the point") << "1234,5" << 2 << "1 234.5";
    QTest::newRow("leading zeros") << "0012" << 2 << "12";
    // The last zero of the whole part has to survive the removal of leading zeros, or a typed 0
    // would vanish.
    QTest::newRow("zero stays") << "0" << 2 << "0";
    QTest::newRow("zeros become one") << "000" << 2 << "0";
    QTest::newRow("zero before the point") << "00.5" << 2 << "0.5";
    QTest::newRow("further points dropped") << "1.2.3" << 2 << "1.23";
    // Rounding would change digits the user has already typed, so the third decimal is just cut
    // off.
    QTest::newRow("fraction cut, not rounded") << "12.345" << 2 << "12.34";
    QTest::newRow("letters alone") << "abc" << 2 << "";
    QTest::newRow("empty") << "" << 2 << "";
    QTest::newRow("sign dropped") << "-12" << 2 << "12";
    QTest::newRow("old group spaces") << "1 234 567" << 2 << "1 234 567";
    QTest::newRow("no-break spaces") << QString::fromUtf8("1\u00A0234") << 2 << "1 234";
    // An unfinished number is left as typed; dropping the point would make it impossible to go on
    // to "5.2".
    QTest::newRow("trailing point stays") << "5." << 2 << "5.";
    QTest::newRow("leading point stays") << ".5" << 2 << ".5";
    QTest::newRow("only ASCII digits") << QString::fromUtf8("١٢٣") << 2 << "";
    // With no decimals allowed, the point goes together with all that follows it.
    QTest::newRow("whole: fraction dropped") << "3.7" << 0 << "3";
    QTest::newRow("whole: grouped") << "1234.99" << 0 << "1 234";
    QTest::newRow("whole: comma") << "12,3" << 0 << "12";
}

void TestNumberFormat::inputFormat()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(NumberInputFormatter::format(text, decimals), expected);
}

// The caret keeps its place by the digits and point before it, not by its index. In "1 2934" with
// the caret at 4, three digits stand before it; in "12 934" the third digit ends at 4. Where a
// group space follows directly, the caret goes behind that space, as in "1 345", where it moves
// from 1 to 2.
void TestNumberFormat::caretWhileEditing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caret");

    // "1 234" with 9 typed after the 2: the group space moves, the caret stays behind the 9.
    QTest::newRow("type inside a group") << "1 2934" << 4 << 4 << "12 934" << 4;
    QTest::newRow("type at the end") << "1 2345" << 6 << 6 << "12 345" << 6;
    QTest::newRow("type at the start") << "11 234" << 1 << 1 << "11 234" << 1;
    QTest::newRow("paste into empty") << "1234567" << 7 << 7 << "1 234 567" << 9;
    // "12 345" with the 3 deleted: the caret stays behind the 2.
    QTest::newRow("delete inside") << "12 45" << 3 << 3 << "1 245" << 3;
    // "12 345" with the 2 deleted.
    QTest::newRow("delete before a space") << "1 345" << 1 << 1 << "1 345" << 2;
    // "1 234" with the 1 deleted: the group goes away.
    QTest::newRow("delete the first digit") << " 234" << 0 << 0 << "234" << 0;
    // "1 234" with the group space deleted: nothing changes.
    QTest::newRow("delete a group space") << "1234" << 1 << 1 << "1 234" << 2;
    QTest::newRow("delete the last digit") << "1 23" << 4 << 4 << "123" << 3;
    // The point counts like a digit: five characters lie before the caret, and the added group
    // space makes it 6.
    QTest::newRow("comma at the end") << "1234," << 5 << 5 << "1 234." << 6;
    QTest::newRow("fraction full") << "12.345" << 6 << 6 << "12.34" << 5;
    // Of base 3 and extent 0 the larger counts: three digits lie before it, which end at 4 in "1
    // 234".
    QTest::newRow("selection end counts") << "1234" << 3 << 0 << "1 234" << 4;
    QTest::newRow("everything deleted") << "" << 0 << 0 << "" << 0;
}

void TestNumberFormat::caretWhileEditing()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(int, extent);
    QFETCH(QString, shown);
    QFETCH(int, caret);

    const NumberInputFormatter formatter(2);
    // The old value is empty in every row, so the expected result follows from the new text and
    // selection alone.
    const TextEditValue result = formatter.formatEdit({}, {text, {base, extent}});
    QCOMPARE(result.text, shown);
    QCOMPARE(result.selection, TextSelection::collapsed(caret));
}

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "test_number_format.moc"
