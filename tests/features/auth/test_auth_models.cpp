// The account record and the answer of a sign-in step, read from JSON.
#include "features/auth/data/account.h"
#include "features/auth/data/auth_step.h"

#include <QTest>

using namespace velmora;

// Checks how Account and AuthStep read JSON: what the getters give for a full, an empty and a
// null-filled object, and which wrong kinds throw JsonTypeError. Fixtures go through parse() into
// Json, and dumped() turns results back into the same quoting so they compare as text. In the
// table-driven tests a _data slot fills named columns and the slot of the same name fetches them
// once per row, so column names and types must agree between the two. The metatype declaration
// lets Json be such a column.
Q_DECLARE_METATYPE(velmora::Json)

namespace {

// JSON written with ' for " keeps the fixtures readable.
Json parse(const char *text)
{
    // Every apostrophe becomes a double quote, so a fixture value cannot contain one itself: it
    // would end the JSON string early.
    return Json::parse(QString::fromUtf8(text).replace('\'', '"').toStdString());
}

QString dumped(const Json &value)
{
    // dump() without an indent writes compact JSON, which is why the expected texts have no blanks
    // after colons and commas.
    return QString::fromStdString(value.dump()).replace('"', '\'');
}

} // namespace

class TestAuthModels : public QObject {
    Q_OBJECT

private slots:
    void accountProperties()
    {
        // The id of 7.9 shows that a fraction is cut off, giving 7 and not 8. The bio key has no
        // getter in this test and must still be found in json() afterwards.
        const Account account(parse("{'id': 7.9, 'username': 'dilnoza', 'full_name': 'Dilnoza Karimova',"
            "'first_name': 'Dilnoza', 'last_name': 'Karimova', 'photo': '/media/1.jpg', 'language': 'uz',"
            "'is_verified': true, 'is_premium': true, 'phone_verified': true, 'has_telegram': true,"
            "'username_change_at': '2025-03-04T09:15:00Z', 'bio': 'kept'}"));
        QCOMPARE(account.id(), 7);
        QCOMPARE(account.username(), QStringLiteral("dilnoza"));
        QCOMPARE(account.fullName(), QStringLiteral("Dilnoza Karimova"));
        QCOMPARE(account.firstName(), QStringLiteral("Dilnoza"));
        QCOMPARE(account.lastName(), QStringLiteral("Karimova"));
        QCOMPARE(account.photo(), std::optional<QString>(QStringLiteral("/media/1.jpg")));
        QCOMPARE(account.language(), QStringLiteral("uz"));
        QVERIFY(account.isVerified() && account.isPremium() && account.phoneVerified() && account.hasTelegram());
        // QDateTime equality compares instants, so the trailing Z has to be honoured: 09:15 taken
        // as local time would differ in a zone that is not at UTC.
        QCOMPARE(account.usernameChangeAt(), std::optional(QDateTime(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC)));
        QCOMPARE(dumped(account.json()["bio"]), QStringLiteral("'kept'"));
    }

    // A missing key and an explicit null must lead to the same defaults, so both rows run through
    // the same checks.
    void accountDefaults_data()
    {
        QTest::addColumn<Json>("object");
        QTest::newRow("absent") << parse("{}");
        QTest::newRow("null") << parse("{'id': null, 'username': null, 'full_name': null, 'first_name': null,"
            "'last_name': null, 'photo': null, 'language': null, 'is_verified': null, 'is_premium': null,"
            "'phone_verified': null, 'has_telegram': null, 'username_change_at': null}");
    }
    void accountDefaults()
    {
        QFETCH(Json, object);
        const Account account(object);
        QCOMPARE(account.id(), 0);
        QCOMPARE(account.username(), QString());
        QCOMPARE(account.fullName(), QString());
        QCOMPARE(account.photo(), std::nullopt);
        QCOMPARE(account.language(), QString());
        QVERIFY(!account.isVerified() && !account.isPremium() && !account.phoneVerified() && !account.hasTelegram());
        QCOMPARE(account.usernameChangeAt(), std::nullopt);
        // With no full name the display name falls back to the username, which is empty here as
        // well.
        QCOMPARE(account.displayName(), QString());
    }

    // An array fails on construction alone, as no getter is called on it. A wrong kind in a field
    // is an error too and is not replaced by the default that null gets.
    void accountRejectsWrongKinds()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Account(parse("[1, 2]")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Account(parse("{'username': 5}")).username());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Account(parse("{'is_premium': 'yes'}")).isPremium());
    }

    // The full name wins unless it is missing, null or empty; then the username is shown. The test
    // for emptiness does not trim, so two blanks are returned as they are.
    void displayName_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full name") << parse("{'username': 'tmercer', 'full_name': 'Tom Mercer'}") << "Tom Mercer";
        QTest::newRow("empty full name") << parse("{'username': 'tmercer', 'full_name': ''}") << "tmercer";
        QTest::newRow("null full name") << parse("{'username': 'tmercer', 'full_name': null}") << "tmercer";
        QTest::newRow("no full name") << parse("{'username': 'tmercer'}") << "tmercer";
        QTest::newRow("blanks count as a name") << parse("{'username': 'tmercer', 'full_name': '  '}") << "  ";
    }
    void displayName()
    {
        QFETCH(Json, object);
        QFETCH(QString, expected);
        QCOMPARE(Account(object).displayName(), expected);
    }

    // The rows pin the key order: an existing language key, even a null one, keeps its position,
    // while a missing one is appended.
    void withLanguage_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced in its place")
            << parse("{'id': 1, 'language': 'en', 'username': 'a'}") << "{'id':1,'language':'de','username':'a'}";
        QTest::newRow("added last") << parse("{'id': 1, 'username': 'a'}") << "{'id':1,'username':'a','language':'de'}";
        QTest::newRow("null replaced") << parse("{'language': null, 'id': 1}") << "{'language':'de','id':1}";
    }
    void withLanguage()
    {
        QFETCH(Json, object);
        QFETCH(QString, expected);
        const Account before(object);
        const Account after = before.withLanguage(QStringLiteral("de"));
        QCOMPARE(dumped(after.json()), expected);
        QCOMPARE(after.language(), QStringLiteral("de"));
        // The source object must stay as it was, since withLanguage() answers with a new Account.
        QCOMPARE(dumped(before.json()), dumped(object));
    }

    // The step counts as done when its text is exactly 'done'; a missing step, another word or
    // 'Done' gives false. Methods are read in either case, so the first row still expects totp in
    // the list.
    void authStep_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("done, methods ignored") << parse("{'step': 'done', 'access': 'a', 'methods': ['totp']}") << true
                                               << QStringList{"totp"};
        QTest::newRow("done without methods") << parse("{'step': 'done'}") << true << QStringList{};
        QTest::newRow("no step") << parse("{'methods': ['telegram', 'totp']}") << false
                                 << QStringList{"telegram", "totp"};
        QTest::newRow("another step") << parse("{'step': 'verify', 'methods': ['telegram']}") << false
                                      << QStringList{"telegram"};
        // Elements that are not strings are kept as their JSON text: 2 becomes "2" and true
        // becomes "true".
        QTest::newRow("other elements as text") << parse("{'step': 'verify', 'methods': ['totp', 2, true]}") << false
                                                << QStringList{"totp", "2", "true"};
        QTest::newRow("null methods") << parse("{'step': 'verify', 'methods': null}") << false << QStringList{};
        QTest::newRow("step of case") << parse("{'step': 'Done'}") << false << QStringList{};
    }
    void authStep()
    {
        QFETCH(Json, answer);
        QFETCH(bool, done);
        QFETCH(QStringList, methods);
        const AuthStep step = AuthStep::fromJson(answer);
        QCOMPARE(step.done, done);
        QCOMPARE(step.methods, methods);
    }

    // Null methods mean an empty list, but a bare string is not taken as a list of one. A numeric
    // step throws as well.
    void authStepRejectsWrongKinds()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AuthStep::fromJson(parse("{'step': 'verify', 'methods': 'totp'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AuthStep::fromJson(parse("{'step': 1}")));
    }
};

// A core application without a GUI is enough for these value types. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthModels)
#include "test_auth_models.moc"
