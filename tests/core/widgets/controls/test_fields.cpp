/*
 * Drives the text field, the form row and the field tile as a user would, with key clicks and
 * mouse clicks, and then checks the text, the caret, the focus and the values from look(). The
 * formatter tests type into the inner QLineEdit and read the result back from the field, since
 * every edit may rewrite the text and has to put the caret back in the right place. The form row
 * tests cover which message is shown and how the row lays out its parts. The fields sit in a test
 * Window that supplies the colours and the toolbar height.
 */
#include "core/widgets/widget_fixture.h"

#include "core/format/phone_number.h"
#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/field_tile.h"
#include "core/widgets/views/text_block.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velmora;
using velmora::test::Window;

class TestFields : public QObject {
    Q_OBJECT

private slots:
    // With animations off, a border or a frame height can be compared right after the change that
    // causes it, without waiting.
    void initTestCase() { AppMotion::setEnabled(false); }

    void numberFieldKeepsTheCaret();
    void numberKeyboard_data();
    void numberKeyboard();
    void phoneFieldFormatsWhileTyping();
    void borderFollowsFocusAndError();
    void clickOnPaddingFocusesTheInput();
    void toolbarField();
    void multiLineKeepsItsHeight();
    void obscuredText();
    void formRowMessages_data();
    void formRowMessages();
    void formRowGivesTheFieldItsHeight();
    void fieldTile();
};

void TestFields::numberFieldKeepsTheCaret()
{
    Window window;
    auto *field = window.add(AppTextField::number({}));
    QSignalSpy changed(field, &AppTextField::changed);
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();

    QTest::keyClicks(edit, "1234");
    QCOMPARE(field->text(), QString("1 234"));
    // The caret counts the group space too: four digits and one space put it at 5.
    QCOMPARE(edit->cursorPosition(), 5);
    // The signal carries the text after formatting, not the raw keys.
    QCOMPARE(changed.last().at(0).toString(), QString("1 234"));

    // A 9 after the 2: the group space moves, the caret stays right after the 9.
    edit->setCursorPosition(3);
    // The caret at 3 stands behind "1 2". The key makes 12934, regrouped as "12 934", and three
    // digits with the space before the 9 put the caret at 4. Keeping the old offset plus one would
    // only match by chance, so the deletion below checks the way back to 3.
    QTest::keyClick(edit, Qt::Key_9);
    QCOMPARE(field->text(), QString("12 934"));
    QCOMPARE(edit->cursorPosition(), 4);

    // Deleting the 9 again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString("1 234"));
    QCOMPARE(edit->cursorPosition(), 3);

    // A comma at the end becomes the point; the fraction stops after two digits.
    edit->end(false);
    // The 7 is dropped as a third decimal, which leaves eight characters and the caret behind the
    // last one.
    QTest::keyClicks(edit, ",567");
    QCOMPARE(field->text(), QString("1 234.56"));
    QCOMPARE(edit->cursorPosition(), 8);

    // Deleting the first digit takes its group away.
    edit->setCursorPosition(1);
    // Removing the 1 would leave a leading space; the regrouped text has none, so the caret lands
    // at 0.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString("234.56"));
    QCOMPARE(edit->cursorPosition(), 0);

    // A letter and a minus sign are both refused and leave the text as it was.
    QTest::keyClicks(edit, "x-");
    QCOMPARE(field->text(), QString("234.56"));
}

void TestFields::numberKeyboard_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("point");
    QTest::newRow("whole") << 0 << false;
    QTest::newRow("default") << 2 << true;
}

void TestFields::numberKeyboard()
{
    QFETCH(int, decimals);
    QFETCH(bool, point);
    Window window;
    // The hints tell an on-screen keyboard which keys to offer: a point is of use only when
    // decimals are allowed.
    auto *field = window.add(AppTextField::number({.decimals = decimals}));
    const Qt::InputMethodHints hints = field->lineEdit()->inputMethodHints();
    QCOMPARE(bool(hints & Qt::ImhFormattedNumbersOnly), point);
    QCOMPARE(bool(hints & Qt::ImhDigitsOnly), !point);
    field->lineEdit()->setFocus();
    // Without decimals the point cannot be typed; a pasted fraction is dropped.
    QTest::keyClicks(field->lineEdit(), "3.75");
    // Each key is a separate edit. With no decimals the point is refused on its own, and the
    // digits around it join to 375.
    QCOMPARE(field->text(), point ? QString("3.75") : QString("375"));
    field->lineEdit()->clear();
    // insert() puts in the whole string as one edit, as a paste does. The field then sees the
    // complete "3.7" and cuts the fraction to give 3, not 37.
    field->lineEdit()->insert("3.7");
    QCOMPARE(field->text(), point ? QString("3.7") : QString("3"));
}

void TestFields::phoneFieldFormatsWhileTyping()
{
    Window window;
    AppTextFieldOptions options;
    options.keyboard = KeyboardType::phone;
    options.formatters = {std::make_shared<PhoneInputFormatter>()};
    auto *field = window.add(new AppTextField(options));
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_9);
    QCOMPARE(field->text(), QString("+9"));
    // Together with the first 9 this makes twelve digits, grouped 3, 2, 3, 2 and 2 behind the plus
    // sign that the formatter adds.
    QTest::keyClicks(edit, "98901234567");
    QCOMPARE(field->text(), QString("+998 90 123 45 67"));
    QCOMPARE(edit->cursorPosition(), int(field->text().size()));
    // Removing the 7 leaves a single digit in the last group, so the space before it stays.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString("+998 90 123 45 6"));
    QCOMPARE(edit->cursorPosition(), int(field->text().size()));
}

void TestFields::borderFollowsFocusAndError()
{
    Window window;
    auto *field = window.add(new AppTextField({.hint = "Name"}));
    const AppColors &c = window.theme.colors();
    QCOMPARE(field->look().border, c.border);
    field->lineEdit()->setFocus();
    QCOMPARE(field->look().border, c.accent);
    field->setError(true);
    QCOMPARE(field->look().border, c.danger); // error wins over focus
    field->lineEdit()->clearFocus();
    QCOMPARE(field->look().border, c.danger);
    // The focus went away while the error was set, so clearing the error leads to the resting
    // border and not to the accent.
    field->setError(false);
    QCOMPARE(field->look().border, c.border);
    QCOMPARE(field->look().borderWidth, 1.5);
    QCOMPARE(field->look().radius, 16.0);
    QCOMPARE(field->look().fill, c.surfaceAlt);
    QCOMPARE(field->height(), 44);
}

void TestFields::clickOnPaddingFocusesTheInput()
{
    Window window;
    auto *field = window.add(new AppTextField({.hint = "Search", .icon = AppIcons::search}));
    QVERIFY(!field->inputHasFocus());
    // The click goes to the field widget itself, not to the line edit, so the field has to hand
    // the focus on to its input.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, field->height() / 2)); // on the icon
    QVERIFY(field->inputHasFocus());
    field->lineEdit()->clearFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, 4)); // in the padding
    QVERIFY(field->inputHasFocus());
}

void TestFields::toolbarField()
{
    Window window;
    auto *field = window.add(new AppTextField({.hint = "Search"}), true);
    QCOMPARE(field->height(), 44);
    const auto look = field->look();
    QCOMPARE(look.frame.height(), 34.0);
    // The 34-high frame is centred in the 44-high field, which leaves (44 - 34) / 2 = 5 above it.
    QCOMPARE(look.frame.top(), 5.0);
    QCOMPARE(look.radius, 8.0);
    QCOMPARE(look.borderWidth, 1.0);
    window.density->setHeight(ToolbarDensity::fullScreenHeight);
    QCOMPARE(field->look().frame.height(), 30.0);
}

void TestFields::multiLineKeepsItsHeight()
{
    Window window;
    // Added as a toolbar field on purpose, to show that a field with several lines keeps its
    // normal shape there.
    auto *field = window.add(new AppTextField({.hint = "Notes", .maxLines = 4}), true);
    QVERIFY(field->textEdit());
    // Taken while the field is empty. The height follows maxLines and not the content, so it must
    // be the same with four and with eight lines.
    const int empty = field->height();
    field->setText("1\n2\n3\n4");
    // Lets pending layout work finish before the height and the scroll range are read.
    QApplication::processEvents();
    QCOMPARE(field->height(), empty);
    QCOMPARE(field->textEdit()->verticalScrollBar()->maximum(), 0); // four lines fit exactly
    field->setText("1\n2\n3\n4\n5\n6\n7\n8");
    QApplication::processEvents();
    QCOMPARE(field->height(), empty);
    QVERIFY(field->textEdit()->verticalScrollBar()->maximum() > 0); // the rest scrolls
    QCOMPARE(field->look().radius, 16.0);                           // never compacted
}

void TestFields::obscuredText()
{
    Window window;
    auto *field = window.add(new AppTextField({.obscure = true}));
    field->setText("s3cret");
    QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
    // One bullet is displayed for each of the six characters, while text() still returns what was
    // set.
    QCOMPARE(field->lineEdit()->displayText(), QString(6, QChar(0x2022)));
    QCOMPARE(field->text(), QString("s3cret"));

    auto *locked = window.add(new AppTextField({.readOnly = true, .obscure = true}));
    locked->setText("s3cret");
    QTest::mouseClick(locked, Qt::LeftButton);
    // A field that is both read-only and obscured does not take focus on a click, and its input
    // offers no context menu.
    QVERIFY(!locked->inputHasFocus());
    QCOMPARE(locked->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestFields::formRowMessages_data()
{
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<std::optional<QString>>("help");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("isError");

    const std::optional<QString> none;
    QTest::newRow("help") << none << std::optional<QString>("Shown to members") << "Shown to members" << false;
    QTest::newRow("error wins") << std::optional<QString>("Taken") << std::optional<QString>("Help") << "Taken" << true;
    // An error that is set but empty still counts as an error: it suppresses the help and leaves
    // no message at all. Only an unset error lets the help through. The isError value of such rows
    // is not compared, because there is no message to check.
    QTest::newRow("empty error hides the help") << std::optional<QString>("") << std::optional<QString>("Help") << "" << true;
    QTest::newRow("empty help") << none << std::optional<QString>("") << "" << false;
    QTest::newRow("nothing") << none << none << "" << false;
}

void TestFields::formRowMessages()
{
    QFETCH(std::optional<QString>, error);
    QFETCH(std::optional<QString>, help);
    QFETCH(QString, shown);
    QFETCH(bool, isError);

    Window window;
    auto *row = window.add(new AppFormField("Name", new AppTextField()));
    row->setError(error);
    row->setHelp(help);
    // isVisible() is true only when all parents are shown too, so the window has to be shown
    // before the message view is checked.
    window.show();
    const auto message = row->message();
    QCOMPARE(message.has_value(), !shown.isEmpty());
    QCOMPARE(row->messageView()->isVisible(), !shown.isEmpty());
    if (message) {
        QCOMPARE(message->text, shown);
        QCOMPARE(message->isError, isError);
        // The role is a pointer to a member of AppColors, so this checks which palette entry is
        // used and not the colour it currently has.
        QCOMPARE(row->messageView()->colorRole(), isError ? &AppColors::dangerText : &AppColors::textFaint);
    }
}

void TestFields::formRowGivesTheFieldItsHeight()
{
    Window window;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *field = new AppTextField();
    auto *row = new AppFormField("Port name", field);
    row->setRequired(true);
    row->setError(QStringLiteral("A port with this name already exists in your workspace, pick another name."));
    layout->addWidget(row);
    // The stretch takes the spare height, so the row is not pulled taller than it needs.
    layout->addStretch();
    column->setFixedWidth(260);
    window.add(column);
    // The label's own text stays without the star of a required field; the star is added here only
    // for the comparison.
    QCOMPARE(row->labelView()->text() + " *", QString("Port name *"));
    QCOMPARE(field->height(), 44);
    QVERIFY(row->messageView()->height() >= 2 * 17); // the long error wraps onto a second line
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so 7
    // here means a gap of at least 6 pixels.
    QVERIFY(row->messageView()->geometry().top() >= field->geometry().bottom() + 7);
}

void TestFields::fieldTile()
{
    Window window;
    const AppColors &c = window.theme.colors();
    // An empty value falls back to the placeholder for the text and the accessible name, drawn in
    // the faint colour.
    auto *empty = window.add(new FieldTile(QString(), "Pick a date", [] {}, AppIcons::calendar));
    QCOMPARE(empty->look().text, QString("Pick a date"));
    QCOMPARE(empty->look().textColor, c.textFaint);
    QCOMPARE(empty->accessibleName(), QString("Pick a date"));

    auto *tile = window.add(new FieldTile(QString("12 Mar 2026"), "Pick a date", [] {}, AppIcons::calendar));
    QCOMPARE(tile->accessibleName(), QString("12 Mar 2026"));
    QCOMPARE(tile->look().textColor, c.text);
    // Keyboard focus turns the border to the accent; the error set next wins over it, as in the
    // text field.
    QVERIFY(velmora::test::tabTo(&window.root, tile));
    QCOMPARE(tile->look().border, c.accent);
    tile->setError(true);
    QCOMPARE(tile->look().border, c.danger);
    QCOMPARE(tile->height(), 44);

    auto *disabled = window.add(new FieldTile(QString("x"), "Pick", {}, AppIcons::calendar));
    QCOMPARE(disabled->look().opacity, 0.55);
}

QTEST_MAIN(TestFields)
#include "test_fields.moc"
