#include "core/network/json_read.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora;

namespace {

// One reader applied to the value of "v", written as text so that rows can compare.
QString readAs(const QString &reader, const Json &object)
{
    try {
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
            return v ? v->toUTC().toString(Qt::ISODateWithMs) : "none";
        }
        if (reader == "object") {
            const Json *v = JsonRead::object(object, "v");
            return v ? QString::fromStdString(v->dump()) : "none";
        }
        if (reader == "objects") {
            QStringList parts;
            for (const Json *o : JsonRead::objects(object, "v"))
                parts << QString::fromStdString(o->dump());
            return "[" + parts.join(",") + "]";
        }
    } catch (const JsonTypeError &) {
        return "type error";
    }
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
        QTest::newRow("integer 2.9") << "integer" << R"({"v": 2.9})" << "2";
        QTest::newRow("integer -2.9") << "integer" << R"({"v": -2.9})" << "-2";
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
        QTest::newRow("objects with a null") << "objects" << R"({"v": [{"id": 1}, null]})" << "type error";
        QTest::newRow("objects of one object") << "objects" << R"({"v": {"id": 1}})" << "type error";

        QTest::newRow("reading a list as an object") << "string" << R"([1, 2])" << "type error";
        QTest::newRow("reading null as an object") << "integer" << R"(null)" << "type error";
    }

    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        QCOMPARE(readAs(reader, Json::parse(object.toStdString())), expected);
    }

    void objectIsNotACopy()
    {
        const Json answer = Json::parse(R"({"owner": {"id": 3}})");
        QCOMPARE(JsonRead::object(answer, "owner"), &answer["owner"]);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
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
        QTest::newRow("negative compact offset") << "2024-05-01T10:00-0130" << utc(2024, 5, 1, 11, 30);
        QTest::newRow("offset hours only") << "2024-05-01T10:00+02" << utc(2024, 5, 1, 8, 0);
        QTest::newRow("fraction") << "2024-05-01T10:00:00.123456Z" << utc(2024, 5, 1, 10, 0, 0, 123);
        QTest::newRow("comma fraction") << "2024-05-01T10:00:00,5Z" << utc(2024, 5, 1, 10, 0, 0, 500);
        QTest::newRow("compact time") << "20240501T101500Z" << utc(2024, 5, 1, 10, 15);
        QTest::newRow("month 13 carries over") << "2024-13-01" << local(2025, 1, 1);
        QTest::newRow("six-digit year") << "+002024-05-01T00:00:00Z" << utc(2024, 5, 1, 0, 0);

        QTest::newRow("not a date") << "yesterday" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("one-digit month") << "2024-5-01" << QDateTime();
        QTest::newRow("trailing text") << "2024-05-01T10:00:00Z later" << QDateTime();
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
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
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
        QTest::newRow("next empty text counts") << R"({"next": "", "results": [{"id": 1}, {"id": 2}]})" << "1,2" << true;
        QTest::newRow("next false counts") << R"({"next": false, "results": []})" << "" << true;
        QTest::newRow("empty object") << R"({})" << "" << false;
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
        try {
            const auto page = Page<qint64>::fromJson(Json::parse(answer.toStdString()),
                                                     [](const Json &item) { return JsonRead::integer(item, "id"); });
            QStringList ids;
            for (qint64 id : page.items)
                ids << QString::number(id);
            QCOMPARE(ids.join(","), items);
            QCOMPARE(page.hasMore, hasMore);
        } catch (const JsonTypeError &) {
            QCOMPARE(QStringLiteral("type error"), items);
        }
    }

    void itemReaderErrorsPassThrough()
    {
        const Json answer = Json::parse(R"({"results": [{"id": "7"}]})");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Page<qint64>::fromJson(answer, [](const Json &item) {
            return JsonRead::integer(item, "id");
        }));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // the value written back, "none" when refused

        const auto nested = [](int levels, const QByteArray &inner = "1") {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        const int limit = JsonRead::maxDepth;
        QTest::newRow("object in key order") << QByteArray(R"({"b": 1, "a": [true, null]})") << R"({"b":1,"a":[true,null]})";
        QTest::newRow("nested to the limit") << nested(limit) << QString::fromLatin1(nested(limit));
        QTest::newRow("one level past the limit") << nested(limit + 1) << "none";
        QTest::newRow("objects count as levels")
            << QByteArray(R"({"a":)") + nested(limit - 1) + "}" << QString::fromLatin1(QByteArray(R"({"a":)") + nested(limit - 1) + "}");
        QTest::newRow("objects past the limit") << QByteArray(R"({"a":)") + nested(limit) + "}" << "none";
        QTest::newRow("100,000 levels") << nested(100000) << "none";
        QTest::newRow("100,000 levels cut short") << QByteArray(100000, '[') << "none";
        const QByteArray brackets = "[\"" + QByteArray(1000, '[') + "\"]";
        QTest::newRow("brackets inside a text do not count") << brackets << QString::fromLatin1(brackets);
        const QByteArray escaped = "[\"\\\"" + QByteArray(1000, '{') + "\"]";
        QTest::newRow("an escaped quote does not end the text") << escaped << QString::fromLatin1(escaped);
        QTest::newRow("not JSON") << QByteArray("{\"a\": ") << "none";
        QTest::newRow("empty") << QByteArray() << "none";
        QTest::newRow("trailing text") << QByteArray("{} x") << "none";
        QTest::newRow("malformed UTF-8") << QByteArray("[\"a\377\"]") << "none";
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const auto value = JsonRead::parse(std::string_view(text.constData(), size_t(text.size())));
        QCOMPARE(value ? QString::fromStdString(value->dump()) : QStringLiteral("none"), expected);
    }

    void asObjectAndList()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asObject(Json()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asObject(Json::array()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::asList(Json("text")));
        const Json object = Json::object();
        QCOMPARE(&JsonRead::asObject(object), &object);
    }
};

QTEST_GUILESS_MAIN(TestJsonRead)
#include "test_json_read.moc"
