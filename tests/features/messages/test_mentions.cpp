// The mention syntax: splitting stored texts, the mention being typed, ranking and inserting.
#include "features/messages/application/mentions.h"

#include <QtTest>

using namespace velmora;

Q_DECLARE_METATYPE(QList<MessagePart>)

namespace {

// The three mention lists are the same for each row, so a split depends on the content and the
// compact flag alone. A trigger whose name or key isn't listed here has no record to point at.
Message withMentions(const QString &content)
{
    Message m;
    m.content = content;
    m.mentionedUsers = {Person{7, QStringLiteral("dev1"), QStringLiteral("Dev One"), std::nullopt}};
    m.mentionedTasks = {MentionedTask{9, QStringLiteral("ABC"), QStringLiteral("Fix login")}};
    // The second document carries the task's key ABC. If documents were looked up first, the #ABC
    // rows would show shadowed.pdf instead of "Fix login".
    m.mentionedDocuments = {MentionedDocument{5, QStringLiteral("DOC"), QStringLiteral("map.png"), QStringLiteral("image"), 10, QStringLiteral("png")},
                            MentionedDocument{6, QStringLiteral("ABC"), QStringLiteral("shadowed.pdf"), QStringLiteral("pdf"), 10, QStringLiteral("pdf")}};
    return m;
}

// "kind:text" per piece, joined by "|".
QString shape(const QList<MessagePart> &parts)
{
    // Indexed by the number of the piece's kind, so the order must follow the enumerators of that
    // kind. A kind added there needs a name here, or the lookup runs past the end.
    static const char *names[] = {"text", "user", "task", "doc"};
    QStringList out;
    for (const MessagePart &p : parts)
        out << QString::fromLatin1(names[int(p.kind)]) + QLatin1Char(':') + p.text;
    return out.join(QLatin1Char('|'));
}

// All options share the id 1. The filter test tells them apart by label.
MentionOption user(const QString &name, const QString &full)
{
    return MentionOption::ofPerson(Person{1, name, full, std::nullopt});
}

} // namespace

// The _data slots fill a table, and the slot of the same name runs once per row. Everything here
// works on plain values, with no service and no event loop to wait for.
class TestMentions : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("pieces");
        // #ABC has a record and becomes a piece of its own, shown with its title. #XYZ has none,
        // so it doesn't even break the text: " and #XYZ" stays one piece.
        QTest::newRow("task between texts") << "see #ABC and #XYZ" << false << "text:see |task:#ABC Fix login|text: and #XYZ";
        // The name is matched without regard to case, yet the piece keeps the author's spelling,
        // @Dev1 and not @dev1.
        QTest::newRow("user as typed") << "@Dev1 hi" << false << "user:@Dev1|text: hi";
        QTest::newRow("unknown user stays text") << "@nobody hi" << false << "text:@nobody hi";
        QTest::newRow("after a letter") << "mail me@dev1" << false << "text:mail me@dev1";
        QTest::newRow("doubled at") << "@@dev1" << false << "text:@@dev1";
        // A key is taken as a whole or not at all: #ABCD must not turn into the task ABC followed
        // by a "D".
        QTest::newRow("four letters") << "#ABCD" << false << "text:#ABCD";
        QTest::newRow("letter and digit") << "#ABC1" << false << "text:#ABC1";
        QTest::newRow("lower case") << "#abc" << false << "text:#abc";
        QTest::newRow("glued to a word") << "x#ABC" << false << "text:x#ABC";
        QTest::newRow("before a full stop") << "#ABC." << false << "task:#ABC Fix login|text:.";
        QTest::newRow("in brackets") << "(#ABC)" << false << "text:(|task:#ABC Fix login|text:)";
        // The compact flag changes the label of a document, not where the text is cut: the full
        // form shows the file name map.png, the compact one the key #DOC.
        QTest::newRow("document, full") << "look at #DOC" << false << "text:look at |doc:map.png";
        QTest::newRow("document, compact") << "look at #DOC" << true << "text:look at |doc:#DOC";
        QTest::newRow("one mention alone") << "#DOC" << true << "doc:#DOC";
        QTest::newRow("empty") << "" << false << "";
        // The full stop closes the sentence and must stay out of the name, or the lookup would
        // search for "dev1." and find nobody.
        QTest::newRow("user then full stop") << "thanks @dev1." << false << "text:thanks |user:@dev1|text:.";
    }
    void split()
    {
        QFETCH(QString, content);
        QFETCH(bool, compact);
        QFETCH(QString, pieces);
        QCOMPARE(shape(splitMessage(withMentions(content), compact)), pieces);
    }

    void splitKeepsTheMentionedRecords()
    {
        Message m = withMentions(QStringLiteral("@dev1 #ABC #DOC"));
        // The last listed person with the name wins.
        m.mentionedUsers.append(Person{8, QStringLiteral("dev1"), QStringLiteral("Second"), std::nullopt});
        // The two spaces are pieces too: user, " ", task, " ", document. That makes five, with the
        // records at 0, 2 and 4.
        const auto parts = splitMessage(m, true);
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0].person->id, qint64(8));
        // A piece points at a record of its own kind and leaves the other pointers null, so a
        // reader must look at the kind, or test the pointer, before using one.
        QVERIFY(!parts[0].task && !parts[0].doc);
        QCOMPARE(parts[2].task->id, qint64(9)); // a task wins over a document of the same key
        QCOMPARE(parts[4].doc->id, qint64(5));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        // Counts the characters before the cursor. In "hello @" the cursor 7 stands behind the
        // trigger, which is at index 6, and the query between them is empty.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("trigger"); // "" for none
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("start");
        QTest::newRow("bare trigger") << "hello @" << 7 << "@" << "" << 6;
        QTest::newRow("inside a word") << "x@an" << 4 << "" << "" << 0;
        // A cursor beyond the text counts as its end: 99 becomes 3, and "AB" is the query. A
        // negative one finds nothing.
        QTest::newRow("cursor clamped") << "#AB" << 99 << "#" << "AB" << 0;
        QTest::newRow("negative cursor") << "@al" << -4 << "" << "" << 0;
        // What stands behind the cursor plays no part: of "hi @al there" the first six characters
        // are read, which gives "al" from index 3.
        QTest::newRow("before the end") << "hi @al there" << 6 << "@" << "al" << 3;
        // The limit is 100 characters of query, without the trigger. The cursor is therefore 101
        // in the row that passes and 102 in the row that is one too long.
        QTest::newRow("100 characters") << "@" + QString(100, 'a') << 101 << "@" << QString(100, 'a') << 0;
        QTest::newRow("101 characters") << "@" + QString(101, 'a') << 102 << "" << "" << 0;
        // A line break ends the mention being typed, but the next row shows that one may stand
        // right before the trigger.
        QTest::newRow("a line break after it") << "hi @al\n" << 7 << "" << "" << 0;
        QTest::newRow("on a new line") << "hi\n@al" << 6 << "@" << "al" << 3;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, trigger);
        QFETCH(QString, query);
        QFETCH(int, start);
        const auto found = typingAt(text, cursor);
        // The empty trigger stands for "no mention". The return is needed, as the lines below read
        // the optional, which is empty here.
        if (trigger.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(*found, (MentionQuery{trigger, query, start}));
    }

    void filter()
    {
        // Bravo is listed first but has "al" only inside "Tally", while alpha starts with it. The
        // start of a name must outrank a match further in, so the order turns round.
        const QList<MentionOption> two = {user(QStringLiteral("bravo"), QStringLiteral("Bravo Tally")),
                                          user(QStringLiteral("alpha"), QStringLiteral("Alpha"))};
        auto found = filterOptions(two, QStringLiteral("al"));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].label, QStringLiteral("@alpha"));
        QCOMPARE(found[1].label, QStringLiteral("@bravo"));

        QList<MentionOption> many;
        // Twelve equally good matches. The result is cut to eight and keeps the given order, al0
        // to al7. An empty query matches everything and is cut the same way.
        for (int i = 0; i < 12; ++i)
            many << user(QStringLiteral("al%1").arg(i), QString());
        found = filterOptions(many, QStringLiteral("al"));
        QCOMPARE(found.size(), 8);
        QCOMPARE(found.last().label, QStringLiteral("@al7"));
        QCOMPARE(filterOptions(many, QString()).size(), 8);

        const auto key = MentionOption::ofSource(MentionSource{QStringLiteral("ABC"), QStringLiteral("Fix login"), true, QString()});
        QCOMPARE(filterOptions({key}, QStringLiteral("ABC")).size(), 1);
        QCOMPARE(filterOptions({key}, QStringLiteral("login")).size(), 1);
        // The search text is the key and the title in lower case. "ABC" above still matches, so
        // the query is lowered as well before the two are compared.
        QCOMPARE(key.search, QStringLiteral("abc fix login"));
        // Without a full name the title falls back to the user name, so an option never shows an
        // empty line.
        QCOMPARE(user(QStringLiteral("jpark"), QString()).title, QStringLiteral("jpark"));
    }

    void apply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("result");
        // The trigger and the query, three characters from index 3, give way to "@alpha" and a
        // space. The cursor lands behind that space, 3 + 6 + 1 = 10. The space that was already
        // there stays, hence two in the result.
        QTest::newRow("keeps what follows") << "hi @al there" << 3 << "al" << "@alpha" << 10 << "hi @alpha  there";
        QTest::newRow("at the end") << "see #AB" << 4 << "AB" << "#ABC" << 9 << "see #ABC ";
        // The query claims four characters with its trigger, but the text has two. The replacement
        // stops at the end of the text, and the cursor is 0 + 6 + 1 = 7.
        QTest::newRow("past the end") << "@a" << 0 << "abc" << "@alpha" << 7 << "@alpha ";
    }
    void apply()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, query);
        QFETCH(QString, insert);
        QFETCH(int, cursor);
        QFETCH(QString, result);
        // The trigger is read from the text itself, so start must be a valid index in each row.
        // The result comes as the cursor first, then the new text.
        const auto [at, next] = applyMention(text, MentionQuery{QString(text.at(start)), query, start}, insert);
        QCOMPARE(next, result);
        QCOMPARE(at, cursor);
    }
};

// Needs no widgets, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestMentions)
#include "test_mentions.moc"
