/*
 * Checks how a status and a decoded body turn into an error's code, message, field errors and kept
 * body. Qt Test runs fromBody once for each row that fromBody_data adds, and a row pairs a status
 * and a body text with the results to expect. The other slots cover errors that come without a
 * server's answer, a body nested a million levels deep, and the printed form. The slots share no
 * state, so they can run alone or in a different order.
 */
#include "core/network/api_exception.h"

#include <QTest>

using namespace velmora;

namespace {

// Keeps the order of the pairs, so a row checks the order of the fields as well as their texts:
// two fields come out as "zeta=Z wrong.|alpha=A wrong.", and no fields as an empty text.
QString fieldsText(const ApiException::FieldErrors &fields)
{
    QStringList parts;
    for (const auto &[name, message] : fields)
        parts << name + "=" + message;
    return parts.join("|");
}

} // namespace

class TestApiException : public QObject {
    Q_OBJECT

private slots:
    void fromBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body"); // JSON text; "raw:" + text for a body that was not JSON; "" for none
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fields");

        QTest::newRow("one field, a list of one message")
            << 400 << R"({"title": ["This field may not be blank."]})" << "validation"
            << "This field may not be blank." << "title=This field may not be blank.";
        QTest::newRow("detail only") << 400 << R"({"detail": "Bad request."})" << "http_400" << "Bad request." << "";
        // "code" and "detail" are not counted as fields: only "phone" reaches the field errors,
        // and "detail" supplies the message ahead of it.
        QTest::newRow("the body's code wins")
            << 400 << R"({"code": "phone_required", "detail": "Add a phone first.", "phone": ["Required."]})"
            << "phone_required" << "Add a phone first." << "phone=Required.";
        QTest::newRow("form-wide message before a field's")
            << 400 << R"({"non_field_errors": ["Passwords do not match."], "password": "Too short."})" << "validation"
            << "Passwords do not match." << "non_field_errors=Passwords do not match.|password=Too short.";
        // The keys are deliberately out of alphabetical order. A map that sorts its keys would put
        // "alpha" first and change both the message and the field list.
        QTest::newRow("first field in document order")
            << 400 << R"({"zeta": ["Z wrong."], "alpha": ["A wrong."]})" << "validation" << "Z wrong."
            << "zeta=Z wrong.|alpha=A wrong.";
        QTest::newRow("validation is for 400 only")
            << 403 << R"({"port": ["Only the owner may do this."]})" << "forbidden" << "Only the owner may do this."
            << "port=Only the owner may do this.";
        // "a" has no element, "b" starts with an empty text (the "later" after it is not tried),
        // and "c", "d" and "f" are neither text nor list. Only "e" counts: its first element is
        // itself a list, whose first element is "deep".
        QTest::newRow("fields without a first message are skipped")
            << 400 << R"({"a": [], "b": ["", "later"], "c": 5, "d": {"x": "y"}, "e": [["deep", "x"], "y"], "f": null})"
            << "validation" << "deep" << "e=deep";
        QTest::newRow("code and detail as lists")
            << 429 << R"({"code": ["throttled"], "detail": ["Slow down."]})" << "throttled" << "Slow down." << "";
        QTest::newRow("an empty code falls back") << 404 << R"({"code": "", "detail": "Gone."})" << "not_found" << "Gone." << "";
        QTest::newRow("an object without messages") << 400 << R"({})" << "http_400" << "" << "";

        const QString page = "raw:<!doctype html><html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad "
                             "Gateway</h1></center><hr><center>nginx</center><p>The upstream did not answer in time. "
                             "Please try again in a few moments.</p></body></html>";
        // The 4 characters taken off are the "raw:" prefix. The guard keeps the sample at 200
        // characters or more, so that editing the page can't quietly turn this row into a
        // short-text case like the next one.
        QVERIFY(page.size() - 4 >= 200);
        QTest::newRow("long HTML page") << 502 << page << "server" << "" << "";
        QTest::newRow("short plain text") << 503 << "raw:Service Unavailable" << "server" << "Service Unavailable" << "";
        // A JSON text gives the same kind of value as a "raw:" body, so it becomes the message. A
        // list or a number, as in the next two rows, gives none.
        QTest::newRow("a JSON text") << 409 << R"("Already taken")" << "http_409" << "Already taken" << "";
        QTest::newRow("a JSON list") << 400 << R"(["a"])" << "http_400" << "" << "";
        QTest::newRow("a number") << 500 << "42" << "server" << "" << "";
        QTest::newRow("404 empty") << 404 << "" << "not_found" << "" << "";
        QTest::newRow("418 empty") << 418 << "" << "http_418" << "" << "";
        QTest::newRow("401") << 401 << "" << "unauthorized" << "" << "";
        QTest::newRow("413") << 413 << "" << "too_large" << "" << "";
        QTest::newRow("599") << 599 << "" << "server" << "" << "";
    }

    void fromBody()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, fields);

        // Stays null when the row's body is empty, which is how an answer without a body is handed
        // over.
        Json decoded;
        if (body.startsWith("raw:"))
            decoded = Json(body.mid(4).toStdString());
        else if (!body.isEmpty())
            decoded = Json::parse(body.toStdString());
        const ApiException e = ApiException::fromBody(status, decoded);
        QCOMPARE(e.statusCode(), status);
        QCOMPARE(e.code(), code);
        QCOMPARE(e.message(), message);
        QCOMPARE(fieldsText(e.fieldErrors()), fields);
        // The kept body is an object even when the answer was not one: a text, list, number or
        // null is replaced by {}. Comparing dumps also checks the key order.
        QCOMPARE(e.body().dump(), (decoded.is_object() ? decoded : Json::object()).dump());
    }

    void localFailures()
    {
        // Status 0 marks an error that has no HTTP answer behind it. The code alone tells such
        // errors apart.
        const ApiException network = ApiException::network();
        QCOMPARE(network.statusCode(), 0);
        QCOMPARE(network.code(), QStringLiteral("network"));
        QVERIFY(network.message().isEmpty() && network.fieldErrors().empty() && network.body() == Json::object());
        QCOMPARE(ApiException::file().code(), QStringLiteral("file"));
        QCOMPARE(ApiException::tooLarge().statusCode(), 0);
        QCOMPARE(ApiException::tooLarge().code(), QStringLiteral("too_large"));
    }

    // Built in code, so no parser limit stands in the way: the error is built
    // without recursing per level, and copies of it share the body.
    void deeplyNestedBody()
    {
        Json deep = "Too deep.";
        // Each round moves the value built so far into a new list. Copying it instead would walk
        // all the levels again in every round.
        for (int level = 0; level < 1000000; ++level) {
            Json outer = Json::array();
            outer.push_back(std::move(deep));
            deep = std::move(outer);
        }
        Json body = Json::object();
        body["detail"] = Json::array({Json::array()});
        body["title"] = std::move(deep); // last: growing an ordered object copies what it holds
        // Taken only after the last insertion, since adding a key may move the members to other
        // memory and leave the pointer dangling.
        const Json *inner = &body["title"];
        const ApiException e = ApiException::fromBody(400, std::move(body));
        QCOMPARE(e.code(), QStringLiteral("validation"));
        QCOMPARE(e.message(), QStringLiteral("Too deep."));
        QCOMPARE(fieldsText(e.fieldErrors()), QStringLiteral("title=Too deep."));
        QVERIFY(&e.body()["title"] == inner); // taken over, not copied
        const ApiException copy = e;
        QVERIFY(&copy.body() == &e.body());
    }

    void textForm()
    {
        const auto e = ApiException::fromBody(404, Json::parse(R"({"detail": "No port."})"));
        QCOMPARE(e.toString(), QStringLiteral("ApiException(404, not_found, No port.)"));
        QCOMPARE(QString::fromUtf8(e.what()), e.toString());
        // A field without an error gives an empty text and does not throw.
        QCOMPARE(e.fieldError("missing"), QString());
    }
};

QTEST_GUILESS_MAIN(TestApiException)
#include "test_api_exception.moc"
