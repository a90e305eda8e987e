/*
 * Checks the JSON readers, the date parser, the page reader and the parsers against tables of
 * texts and expected results. Most tables run over two representations, Json and JsonValue, which
 * have to give the same values and refuse the same input. To compare them, readAs applies a reader
 * chosen by name to the key "v" and turns the result, or the type error, into text. The later
 * slots cover what a table can't show: identity instead of copies, values that outlive their root,
 * very large or deep texts, and conversion from Json.
 */
#include "core/network/json_read.h"

#include <QTest>

#include <limits>
#include <QTimeZone>

using namespace velmora;

namespace {

// Must be off when a result is compared with an expected column, as those hold a bare "type
// error". The readers slot turns it on just to compare the two representations' error texts with
// each other.
bool readerErrors = false; // whether readAs also gives the error's text

QString written(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Goes through Json so that one writer produces both texts, and a difference between them can only
// come from the values.
QString written(const JsonValue &value)
{
    return QString::fromStdString(value.toJson().dump());
}

// One reader applied to the value of "v", written as text so that rows can compare;
// `Object` is Json or JsonValue, read by the same rules.
template <typename Object> QString readAs(const QString &reader, const Object &object)
{
    try {
        // The quotes keep an empty text, written "", apart from an absent one, written none
        // without quotes.
        if (reader == "string")
            return "\"" + JsonRead::string(object, "v") + "\"";
        if (reader == "stringOrNull") {
            const auto v = JsonRead::stringOrNull(object, "v");
            return v ? "\"" + *v + "\"" : "none";
        }
        if (reader == "integer")
            return QString::number(JsonRead::integer(object, "v"));
        if (reader == "integerOrNull") {
            const auto v = JsonRead::integerOrNull(object, "v");
            return v ? QString::number(*v) : "none";
        }
        if (reader == "flag")
            return JsonRead::flag(object, "v") ? "true" : "false";
        if (reader == "date") {
            const auto v = JsonRead::date(object, "v");
            // Converted to UTC so that a zoned date gives the same text whatever time zone the
            // machine is in.
            return v ? v->toUTC().toString(Qt::ISODateWithMs) : "none";
        }
        if (reader == "object") {
            const auto v = JsonRead::object(object, "v");
            return v ? written(*v) : "none";
        }
        if (reader == "objects") {
            QStringList parts;
            // Iterating yields pointers to the elements for both representations, hence the
            // dereference when writing them.
            for (const auto *o : JsonRead::objects(object, "v"))
                parts << written(*o);
            return "[" + parts.join(",") + "]";
        }
    } catch (const JsonTypeError &error) {
        // Both paths name the key and the kinds alike.
        return "type error" + QString(readerErrors ? QStringLiteral(": ") + error.what() : QString());
    }
    // No row expects this text, so a misspelt reader name fails the row instead of passing
    // unnoticed.
    return "unknown reader";
}

} // namespace

class TestJsonRead : public QObject {
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");

        // Absent, null and empty all read as "" here. stringOrNull, further down, is the reader
        // that tells an absent value from an empty one.
        QTest::newRow("string absent") << "string" << R"({})" << R"("")";
        QTest::newRow("string null") << "string" << R"({"v": null})" << R"("")";
        QTest::newRow("string empty") << "string" << R"({"v": ""})" << R"("")";
        QTest::newRow("string text") << "string" << R"({"v": "Zoë — 東京"})" << R"("Zoë — 東京")";
        QTest::newRow("string of a number") << "string" << R"({"v": 5})" << "type error";
        QTest::newRow("string of a boolean") << "string" << R"({"v": true})" << "type error";
        QTest::newRow("stringOrNull absent") << "stringOrNull" << R"({})" << "none";
        QTest::newRow("stringOrNull empty") << "stringOrNull" << R"({"v": ""})" << R"("")";
        QTest::newRow("stringOrNull list") << "stringOrNull" << R"({"v": ["a"]})" << "type error";

        QTest::newRow("integer absent") << "integer" << R"({})" << "0";
        QTest::newRow("integer whole") << "integer" << R"({"v": 42})" << "42";
        // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would
        // give -3.
        QTest::newRow("integer 2.9") << "integer" << R"({"v": 2.9})" << "2";
        QTest::newRow("integer -2.9") << "integer" << R"({"v": -2.9})" << "-2";
        // This is 2^53 + 1, which a double can't hold. A reader that went through double would
        // return 9007199254740992.
        QTest::newRow("integer beyond 32 bits") << "integer" << R"({"v": 9007199254740993})" << "9007199254740993";
        QTest::newRow("integer of a text") << "integer" << R"({"v": "2"})" << "type error";
        QTest::newRow("integer of a boolean") << "integer" << R"({"v": false})" << "type error";
        QTest::newRow("integerOrNull absent") << "integerOrNull" << R"({})" << "none";
        QTest::newRow("integerOrNull null") << "integerOrNull" << R"({"v": null})" << "none";
        QTest::newRow("integerOrNull 7.5") << "integerOrNull" << R"({"v": 7.5})" << "7";

        QTest::newRow("flag null") << "flag" << R"({"v": null})" << "false";
        QTest::newRow("flag true") << "flag" << R"({"v": true})" << "true";
        QTest::newRow("flag of 1") << "flag" << R"({"v": 1})" << "type error";
        QTest::newRow("flag of \"true\"") << "flag" << R"({"v": "true"})" << "type error";

        // The date reader is more lenient than the others: a value of the wrong kind, or a text
        // that is no date, gives none instead of a type error.
        QTest::newRow("date of a number") << "date" << R"({"v": 1714557600})" << "none";
        QTest::newRow("date of no date") << "date" << R"({"v": "soon"})" << "none";
        QTest::newRow("date zoned") << "date" << R"({"v": "2024-05-01T10:00:00Z"})" << "2024-05-01T10:00:00.000Z";
        QTest::newRow("date with offset") << "date" << R"({"v": "2024-05-01T10:00:00+05:00"})" << "2024-05-01T05:00:00.000Z";

        QTest::newRow("object absent") << "object" << R"({})" << "none";
        QTest::newRow("object nested") << "object" << R"({"v": {"b": 1, "a": 2}})" << R"({"b":1,"a":2})";
        QTest::newRow("object of a list") << "object" << R"({"v": []})" << "type error";

        QTest::newRow("objects absent") << "objects" << R"({})" << "[]";
        QTest::newRow("objects empty") << "objects" << R"({"v": []})" << "[]";
        QTest::newRow("objects in order") << "objects" << R"({"v": [{"id": 2}, {"id": 1}]})" << R"([{"id":2},{"id":1}])";
        // A single bad element fails the whole list; it is not skipped. A null in place of the
        // list itself is different and reads as an empty list.
        QTest::newRow("objects with a null") << "objects" << R"({"v": [{"id": 1}, null]})" << "type error";
        QTest::newRow("objects of one object") << "objects" << R"({"v": {"id": 1}})" << "type error";

        // What is read from must itself be an object. A list or null there is a type error,
        // although a key missing from a real object gives the default.
        QTest::newRow("reading a list as an object") << "string" << R"([1, 2])" << "type error";
        QTest::newRow("reading null as an object") << "integer" << R"(null)" << "type error";
    }

    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        const std::string text = object.toStdString();
        // The parse results are dereferenced without a check, so the rows of this table have to be
        // valid JSON. Texts that are refused belong in edgeValues_data.
        QCOMPARE(readAs(reader, Json::parse(text)), expected);
        QCOMPARE(readAs(reader, *JsonValue::parse(text)), expected);
        readerErrors = true;
        // Repeats the row with the error's text switched on, so both representations must also
        // word their type errors alike.
        QCOMPARE(readAs(reader, *JsonValue::parse(text)), readAs(reader, Json::parse(text)));
        readerErrors = false;
    }

    void objectIsNotACopy()
    {
        const Json answer = Json::parse(R"({"owner": {"id": 3}})");
        // Compares addresses, not contents: the reader points into the answer, so the pointer is
        // good only as long as the answer lives.
        QCOMPARE(JsonRead::object(answer, "owner"), &answer["owner"]);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        // A text without a zone is a time on the local clock, so these rows build what they expect
        // in local time too and pass in any time zone.
        const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
        };
        QTest::newRow("date alone is local midnight") << "2024-05-01" << local(2024, 5, 1);
        QTest::newRow("compact date") << "20240501" << local(2024, 5, 1);
        QTest::newRow("local date-time") << "2024-05-01T10:30:15" << local(2024, 5, 1, 10, 30, 15);
        QTest::newRow("blank for T") << "2024-05-01 10:30" << local(2024, 5, 1, 10, 30);
        QTest::newRow("hours only") << "2024-05-01T10" << local(2024, 5, 1, 10);
        QTest::newRow("Z") << "2024-05-01T10:00:00Z" << utc(2024, 5, 1, 10, 0);
        QTest::newRow("lower-case z after a blank") << "2024-05-01T10:00:00 z" << utc(2024, 5, 1, 10, 0);
        QTest::newRow("offset") << "2024-05-01T10:00:00+05:00" << utc(2024, 5, 1, 5, 0);
        // An offset is subtracted to reach UTC: 10:00 at -01:30 is 11:30 UTC, just as 10:00 at
        // +05:00 is 05:00 UTC.
        QTest::newRow("negative compact offset") << "2024-05-01T10:00-0130" << utc(2024, 5, 1, 11, 30);
        QTest::newRow("offset hours only") << "2024-05-01T10:00+02" << utc(2024, 5, 1, 8, 0);
        // QDateTime counts in milliseconds, so .123456 comes out as 123 ms. In the next row a
        // single digit is a tenth of a second: ,5 is 500 ms.
        QTest::newRow("fraction") << "2024-05-01T10:00:00.123456Z" << utc(2024, 5, 1, 10, 0, 0, 123);
        QTest::newRow("comma fraction") << "2024-05-01T10:00:00,5Z" << utc(2024, 5, 1, 10, 0, 0, 500);
        QTest::newRow("compact time") << "20240501T101500Z" << utc(2024, 5, 1, 10, 15);
        // A month past 12 is not refused but runs on into the next year: month 13 of 2024 is
        // January 2025.
        QTest::newRow("month 13 carries over") << "2024-13-01" << local(2025, 1, 1);
        QTest::newRow("six-digit year") << "+002024-05-01T00:00:00Z" << utc(2024, 5, 1, 0, 0);

        QTest::newRow("not a date") << "yesterday" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("one-digit month") << "2024-5-01" << QDateTime();
        QTest::newRow("trailing text") << "2024-05-01T10:00:00Z later" << QDateTime();
        // A zone is accepted only after a time. The date alone is valid, as the first row shows,
        // but adding Z makes the whole text no date.
        QTest::newRow("zone without a time") << "2024-05-01Z" << QDateTime();
        QTest::newRow("dangling fraction point") << "2024-05-01T10:00:00.Z" << QDateTime();
        QTest::newRow("three-digit year") << "999-05-01" << QDateTime();
        QTest::newRow("slashes") << "2024/05/01" << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = JsonRead::parseDate(text.toStdString());
        // An invalid QDateTime in the table stands for "no date", so its validity has to match
        // whether the parser returned a value.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime's equality compares moments only, so on a machine set to UTC a local and a
            // UTC time would pass as equal. The time spec is therefore checked on its own.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }

    void pages_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("items"); // ids joined with ",", or "type error"
        QTest::addColumn<bool>("hasMore");

        QTest::newRow("last page") << R"({"count": 0, "next": null, "results": []})" << "" << false;
        QTest::newRow("further page") << R"({"count": 9, "next": "http://x/?page=2", "results": [{"id": 4}]})" << "4" << true;
        // Only an absent or null "next" ends the list. An empty text, or false in the row below,
        // is not null and so still means that there are more pages.
        QTest::newRow("next empty text counts") << R"({"next": "", "results": [{"id": 1}, {"id": 2}]})" << "1,2" << true;
        QTest::newRow("next false counts") << R"({"next": false, "results": []})" << "" << true;
        QTest::newRow("empty object") << R"({})" << "" << false;
        // "count" is checked for its kind although a page's items and hasMore don't depend on it:
        // "9" as a text fails the page.
        QTest::newRow("count as text") << R"({"count": "9", "results": []})" << "type error" << false;
        QTest::newRow("results not a list") << R"({"results": {"id": 1}})" << "type error" << false;
        QTest::newRow("a null item") << R"({"results": [{"id": 1}, null]})" << "type error" << false;
        QTest::newRow("a list, not a page") << R"([{"id": 1}])" << "type error" << false;
    }

    void pages()
    {
        QFETCH(QString, answer);
        QFETCH(QString, items);
        QFETCH(bool, hasMore);
        const auto check = [&](const auto &decoded) {
            try {
                // The item reader is generic because an item is a Json in one call of check and a
                // JsonValue in the other.
                const auto page = Page<qint64>::fromJson(decoded, [](const auto &item) { return JsonRead::integer(item, "id"); });
                QStringList ids;
                for (qint64 id : page.items)
                    ids << QString::number(id);
                QCOMPARE(ids.join(","), items);
                QCOMPARE(page.hasMore, hasMore);
            } catch (const JsonTypeError &) {
                // Passes only for rows that expect the error. A row that expects it but gets a
                // page fails as well, since joined ids never equal "type error".
                QCOMPARE(QStringLiteral("type error"), items);
            }
        };
        check(Json::parse(answer.toStdString()));
        check(*JsonValue::parse(answer.toStdString()));
    }

    void itemReaderErrorsPassThrough()
    {
        const Json answer = Json::parse(R"({"results": [{"id": "7"}]})");
        // The page itself is well formed here. The error comes from the item reader, which finds
        // "7" as a text, and fromJson must neither swallow it nor skip the item.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Page<qint64>::fromJson(answer, [](const Json &item) {
            return JsonRead::integer(item, "id");
        }));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // the value written back, "none" when refused

        // Puts the inner text inside the given number of lists: nested(2) is [[1]].
        const auto nested = [](int levels, const QByteArray &inner = "1") {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        const int limit = JsonRead::maxDepth;
        QTest::newRow("object in key order") << QByteArray(R"({"b": 1, "a": [true, null]})") << R"({"b":1,"a":[true,null]})";
        QTest::newRow("nested to the limit") << nested(limit) << QString::fromLatin1(nested(limit));
        QTest::newRow("one level past the limit") << nested(limit + 1) << "none";
        // The object is one level and the lists inside it are limit - 1, so the total is exactly
        // the limit. The next row has one list more and is refused.
        QTest::newRow("objects count as levels")
            << QByteArray(R"({"a":)") + nested(limit - 1) + "}" << QString::fromLatin1(QByteArray(R"({"a":)") + nested(limit - 1) + "}");
        QTest::newRow("objects past the limit") << QByteArray(R"({"a":)") + nested(limit) + "}" << "none";
        QTest::newRow("100,000 levels") << nested(100000) << "none";
        // The brackets are never closed, so this text is both too deep and incomplete. It has to
        // be refused without running out of stack.
        QTest::newRow("100,000 levels cut short") << QByteArray(100000, '[') << "none";
        // The real depth is 1. A depth count that ignored quotes would take the 1000 brackets
        // inside the text for levels.
        const QByteArray brackets = "[\"" + QByteArray(1000, '[') + "\"]";
        QTest::newRow("brackets inside a text do not count") << brackets << QString::fromLatin1(brackets);
        // The text starts with \" and goes on with 1000 braces. If the escaped quote were taken
        // for the closing one, the braces would count as levels.
        const QByteArray escaped = "[\"\\\"" + QByteArray(1000, '{') + "\"]";
        QTest::newRow("an escaped quote does not end the text") << escaped << QString::fromLatin1(escaped);
        QTest::newRow("not JSON") << QByteArray("{\"a\": ") << "none";
        QTest::newRow("empty") << QByteArray() << "none";
        QTest::newRow("trailing text") << QByteArray("{} x") << "none";
        // \377 is the byte 0xFF, which can't occur in UTF-8.
        QTest::newRow("malformed UTF-8") << QByteArray("[\"a\377\"]") << "none";
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // The length is passed explicitly, so a NUL byte inside a text does not cut it short.
        const std::string_view view(text.constData(), size_t(text.size()));
        const auto value = JsonRead::parse(view);
        QCOMPARE(value ? QString::fromStdString(value->dump()) : QStringLiteral("none"), expected);
        // The same limit and the same refusals must hold for the value read in place.
        const auto inPlace = JsonValue::parse(view);
        QCOMPARE(inPlace ? written(*inPlace) : QStringLiteral("none"), expected);
    }

    // The fast parser and the reference one agree value for value, and the
    // readers give the same through both.
    void edgeValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected"); // "not JSON" when the text is refused

        // Numbers outside the 64-bit signed range are clamped to its nearest end; they neither
        // wrap round nor raise an error.
        const QString max = QString::number(std::numeric_limits<qint64>::max());
        const QString min = QString::number(std::numeric_limits<qint64>::min());
        QTest::newRow("1e308 as an integer") << QByteArray("{\"v\": 1e308}") << "integer" << max;
        QTest::newRow("-1e308 as an integer") << QByteArray("{\"v\": -1e308}") << "integer" << min;
        QTest::newRow("-0 as an integer") << QByteArray("{\"v\": -0}") << "integer" << "0";
        QTest::newRow("-0.0 as an integer") << QByteArray("{\"v\": -0.0}") << "integer" << "0";
        QTest::newRow("-0 as a text") << QByteArray("{\"v\": -0}") << "string" << "type error";
        QTest::newRow("2^63 - 1") << QByteArray("{\"v\": 9223372036854775807}") << "integer" << max;
        // One more than the signed maximum, yet still within an unsigned 64-bit number. A plain
        // cast to signed would turn it into the minimum, so it has to be clamped. 2^64, two rows
        // down, no longer fits the unsigned type either.
        QTest::newRow("2^63") << QByteArray("{\"v\": 9223372036854775808}") << "integer" << max;
        QTest::newRow("2^64 - 1") << QByteArray("{\"v\": 18446744073709551615}") << "integer" << max;
        QTest::newRow("2^64") << QByteArray("{\"v\": 18446744073709551616}") << "integer" << max;
        QTest::newRow("-2^63") << QByteArray("{\"v\": -9223372036854775808}") << "integer" << min;
        QTest::newRow("-2^63 - 1") << QByteArray("{\"v\": -9223372036854775809}") << "integer" << min;
        QTest::newRow("30 digits") << QByteArray("{\"v\": 123456789012345678901234567890}") << "integerOrNull" << max;
        // Too large even for a double, so the text itself is refused, whereas 1e308 still fits one
        // and is clamped.
        QTest::newRow("1e400") << QByteArray("{\"v\": 1e400}") << "integer" << "not JSON";
        QTest::newRow("1.5 where an integer is wanted") << QByteArray("{\"v\": 1.5}") << "integer" << "1";
        QTest::newRow("-1.5 where an integer is wanted") << QByteArray("{\"v\": -1.5}") << "integer" << "-1";
        QTest::newRow("1.5 where a text is wanted") << QByteArray("{\"v\": 1.5}") << "string" << "type error";
        QTest::newRow("\"12\" as a text") << QByteArray("{\"v\": \"12\"}") << "string" << "\"12\"";
        QTest::newRow("\"12\" as an integer") << QByteArray("{\"v\": \"12\"}") << "integer" << "type error";
        QTest::newRow("null as an integer") << QByteArray("{\"v\": null}") << "integer" << "0";
        QTest::newRow("null as a text or none") << QByteArray("{\"v\": null}") << "stringOrNull" << "none";
        QTest::newRow("null as a list of objects") << QByteArray("{\"v\": null}") << "objects" << "[]";
        QTest::newRow("missing key") << QByteArray("{\"w\": 1}") << "integerOrNull" << "none";
        QTest::newRow("missing key as a flag") << QByteArray("{}") << "flag" << "false";
        QTest::newRow("key given twice: the last wins") << QByteArray("{\"v\": 1, \"w\": 0, \"v\": 2}") << "integer" << "2";
        // The later value replaces the earlier one completely, even when the kinds differ: nothing
        // of the list is left, and "v" reads as a text.
        QTest::newRow("key given twice, first a list")
            << QByteArray("{\"v\": [{\"a\": 1}], \"v\": \"x\"}") << "string" << "\"x\"";
        // Builds "k0": 0 to "k39": 39, each followed by a comma. The row then adds a second "k3"
        // with 99 and closes both objects. With 40 keys it also covers an object much larger than
        // those in the rows above.
        QByteArray large = "{";
        for (int i = 0; i < 40; ++i)
            large += "\"k" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
        QTest::newRow("key given twice in a large object")
            << "{\"v\": " + large + "\"k3\": 99}}" << "object"
            << [] {
                   // The repeated key keeps its first place and takes its last value: "k3":99
                   // stands between "k2":2 and "k4":4, not at the end.
                   QString out = "{";
                   for (int i = 0; i < 40; ++i)
                       out += "\"k" + QString::number(i) + "\":" + (i == 3 ? "99" : QString::number(i)) + (i < 39 ? "," : "");
                   return out + "}";
               }();
        QTest::newRow("key given twice in a nested object")
            << QByteArray("{\"v\": {\"a\": 1, \"a\": {\"b\": 2}}}") << "object" << "{\"a\":{\"b\":2}}";
        // Half of a surrogate pair is no character by itself, so either half alone makes the text
        // invalid. The two together, as in the third row, give one character.
        QTest::newRow("lone high surrogate") << QByteArray("{\"v\": \"\\ud800\"}") << "string" << "not JSON";
        QTest::newRow("lone low surrogate") << QByteArray("{\"v\": \"\\udc00\"}") << "string" << "not JSON";
        QTest::newRow("surrogate pair") << QByteArray("{\"v\": \"\\ud83d\\ude00\"}") << "string" << QString("\"\U0001F600\"");
        // A NUL written as an escape is a valid character and stays in the text. The raw byte in
        // the next row is a control character, which JSON does not allow inside a text.
        QTest::newRow("escaped NUL") << QByteArray("{\"v\": \"a\\u0000b\"}") << "string" << QString("\"a") + QChar(0) + "b\"";
        // The length of 12 is needed: without it QByteArray would stop at the NUL, and the row
        // would test a text that merely breaks off.
        QTest::newRow("raw NUL") << QByteArray("{\"v\": \"a\0b\"}", 12) << "string" << "not JSON";
        QTest::newRow("invalid UTF-8") << QByteArray("{\"v\": \"a\377\"}") << "string" << "not JSON";
        // These two bytes spell "/" in a longer form than needed, which UTF-8 forbids.
        QTest::newRow("over-long encoding") << QByteArray("{\"v\": \"\xc0\xaf\"}") << "string" << "not JSON";
        // A byte-order mark at the start is skipped and does not make the text invalid.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"v\": 3}") << "integer" << "3";
        QTest::newRow("not JSON") << QByteArray("{v: 3}") << "integer" << "not JSON";
        QTest::newRow("trailing comma") << QByteArray("{\"v\": 3,}") << "integer" << "not JSON";
        QTest::newRow("two values") << QByteArray("{\"v\": 3} {}") << "integer" << "not JSON";
        QTest::newRow("a date") << QByteArray("{\"v\": \"2024-05-01T10:00:00Z\"}") << "date" << "2024-05-01T10:00:00.000Z";
        // The outer object is a level too, so maxDepth lists inside it make maxDepth + 1.
        QTest::newRow("too deep")
            << QByteArray("{\"v\": ") + QByteArray(JsonRead::maxDepth, '[') + QByteArray(JsonRead::maxDepth, ']') + "}"
            << "integer" << "not JSON";
    }

    void edgeValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        const std::string_view view(text.constData(), size_t(text.size()));
        const auto fast = JsonRead::parse(view);
        const auto reference = JsonRead::parseSlowly(view);
        // Both parsers must first agree on whether the text is valid. Only then can the second
        // result be dereferenced on the strength of the first.
        QCOMPARE(fast.has_value(), reference.has_value());
        if (fast) {
            // The dumps show values and key order, so a repeated key that ended up in another
            // place would be noticed here.
            QCOMPARE(QString::fromStdString(fast->dump()), QString::fromStdString(reference->dump()));
            QCOMPARE(fast->is_number_unsigned(), reference->is_number_unsigned());
        }
        QCOMPARE(fast ? readAs(reader, *fast) : QStringLiteral("not JSON"), expected);
        QCOMPARE(reference ? readAs(reader, *reference) : QStringLiteral("not JSON"), expected);
        // Read in place: the same values, the same results.
        const auto inPlace = JsonValue::parse(view);
        QCOMPARE(inPlace.has_value(), reference.has_value());
        if (inPlace) {
            QCOMPARE(written(*inPlace), QString::fromStdString(reference->dump()));
            QCOMPARE(inPlace->toJson().is_number_unsigned(), reference->is_number_unsigned());
        }
        QCOMPARE(inPlace ? readAs(reader, *inPlace) : QStringLiteral("not JSON"), expected);
    }

    // Large and deep texts agree too, and a text deeper than the limit is refused by both.
    void largeTextsAgree()
    {
        std::string page = "{\"count\": 3000, \"next\": null, \"results\": [";
        // Each item mixes integers, negative fractions, escaped letters, booleans, null, nested
        // lists and an empty object. Item 7, for example, has "n": -7.25 and "t": "été 7".
        for (int i = 0; i < 3000; ++i) {
            page += (i ? "," : "");
            page += "{\"id\": " + std::to_string(i) + ", \"n\": -" + std::to_string(i) + ".25, \"t\": \"\\u00e9t\\u00e9 "
                + std::to_string(i) + "\", \"f\": true, \"x\": null, \"l\": [[1], {\"a\": [2, {\"b\": 3}]}], \"o\": {}}";
        }
        page += "]}";
        const auto fast = JsonRead::parse(page);
        QVERIFY(fast);
        QCOMPARE(fast->dump(), JsonRead::parseSlowly(page)->dump());
        QCOMPARE(JsonValue::parse(page)->toJson().dump(), fast->dump());

        // Two million balanced levels: the only thing wrong with the text is its depth. A parser
        // that recursed for each level before checking the limit could run out of stack.
        const std::string deep = std::string(size_t(2000000), '[') + std::string(size_t(2000000), ']');
        QVERIFY(!JsonRead::parse(deep));
        QVERIFY(!JsonRead::parseSlowly(deep));
        QVERIFY(!JsonValue::parse(deep));
    }

    // A value keeps its document: it reads after the root is gone and after
    // other texts were parsed on the same thread.
    void valuesKeepTheirDocument()
    {
        // Declared outside the inner block so that they outlive the root, which is destroyed at
        // the block's end.
        std::optional<JsonValue> owner;
        JsonRead::JsonObjects team(std::vector<JsonValue>{});
        {
            const auto root = JsonValue::parse(R"({"owner": {"name": "Aiko"}, "team": [{"id": 3}, {"id": 4}]})");
            QVERIFY(root);
            owner = JsonRead::object(*root, "owner");
            team = JsonRead::objects(*root, "team");
        }
        // These texts have the same keys but other contents. If the kept values pointed into
        // memory that parsing reuses, the owner's name or the team would come out changed.
        for (int i = 0; i < 3; ++i)
            QVERIFY(JsonValue::parse(R"({"owner": {"name": "somebody else, at some length"}, "team": []})"));
        // 2 << 20 is 2,097,152 blanks before a tiny object, so it is the size of the text and not
        // its contents that matters here.
        QVERIFY(JsonRead::parse(std::string(2 << 20, ' ') + "{}")); // a large text drops the shared buffers
        QCOMPARE(JsonRead::string(*owner, "name"), QStringLiteral("Aiko"));
        QList<qint64> ids;
        for (const JsonValue *member : team)
            ids << JsonRead::integer(*member, "id");
        QCOMPARE(ids, QList<qint64>({3, 4}));
    }

    void valuesFromJson()
    {
        QVERIFY(JsonValue().isNull());
        const Json made = {{"b", 1}, {"a", Json::array({true, nullptr, "t\xff"})}};
        // Key order is kept, with "b" before "a". The stray byte 0xFF becomes the replacement
        // character U+FFFD, whereas the parsers refuse a text that contains it.
        QCOMPARE(JsonValue::from(made).toJson().dump(), std::string("{\"b\":1,\"a\":[true,null,\"t\xEF\xBF\xBD\"]}"));
        Json deep = Json::array();
        // Starts from one list and wraps it maxDepth times, which gives maxDepth + 1 levels: one
        // too many, so the limit holds for values built in code as well.
        for (int i = 0; i < JsonRead::maxDepth; ++i)
            deep = Json::array({deep});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonValue::from(deep));
    }

    void asObjectAndList()
    {
        // Unlike the readers that look up a key, these two have no default for null: null is a
        // type error just as a wrong kind is.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asObject(Json()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asObject(Json::array()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asList(Json("text")));
        const Json object = Json::object();
        // The same object comes back by reference, so the result must not be used after the
        // argument is gone.
        QCOMPARE(&JsonRead::asObject(object), &object);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asObject(JsonValue()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asList(*JsonValue::parse("{}")));
        // Only the outer kind is checked: a list holding a number and an object passes, and
        // checking the elements is left to the caller.
        QCOMPARE(JsonRead::asList(*JsonValue::parse("[1, {}]")).elements().size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestJsonRead)
#include "test_json_read.moc"
