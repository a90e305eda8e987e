// The port records over full, partial and wrong-typed objects, and money in cents.
#include "features/ports/data/money_text.h"
#include "features/ports/data/port_models.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace velmora;

// One reading of a record; answers a short text of what came back.
using Reading = std::function<QString(const Json &)>;
// Test columns are typed through Qt's meta-type system: addColumn<Reading> records the type, and
// QFETCH checks it when a row's cell is fetched. That lets a table row carry the function to run
// next to its data.
Q_DECLARE_METATYPE(Reading)
using OptText = std::optional<QString>;
// The optional goes into the column as it is, so a row can hold std::nullopt apart from an empty
// text; parseCents_data has a row for each.
Q_DECLARE_METATYPE(OptText)

namespace {

// The quotes tell a text from a number and from nothing: "1500" with quotes was kept as text, an
// empty text shows as two quotes, and a missing value as the bare word none.
QString shown(const std::optional<QString> &value)
{
    return value ? u'"' + *value + u'"' : QStringLiteral("none");
}

// Numbers stand without quotes, so 14 days and the text "14" give different answers.
QString shown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

// A plain integer or a const char* passed to shown lands here, because a built-in conversion to
// bool beats the conversion to either optional. It would print yes or no, so pass numbers and
// texts as optionals.
QString shown(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// A whole port as the service sends it.
const char *const fullPort = R"({
  "id": 101, "uid": "NQ4TZP", "name": "Harbor", "desc": "Berths", "status": "track", "visibility": "private",
  "role": "owner", "is_admin": false, "is_hiring": true, "budget": "12000.00", "currency": "USD",
  "paid_amount": 6000.5, "payment_verified": true, "deadline": "2025-06-01", "updated_at": "2025-03-04T09:15:00Z",
  "roles": ["iOS developer", "QA"],
  "team": [{"user": {"id": 1, "username": "dilnoza", "full_name": "Dilnoza K", "badges": ["verified"]},
            "role": "owner", "title": "Product owner"},
           {"user": {"id": 2, "username": "tmercer", "full_name": ""}, "role": "admin", "title": ""}],
  "task_stats": {"backlog": 2, "todo": 3, "progress": 2, "review": 1, "done": 4, "effort_total": 3, "effort_done": 2},
  "membership": null, "owner": {"id": 1, "username": "dilnoza", "full_name": "Dilnoza K", "photo": "/a.jpg"}
})";

// The tree is returned by value and has no other owner, which is what
// nestedRecordsOutliveTheirParent relies on.
Json parsed(const char *text)
{
    return Json::parse(text);
}

} // namespace

// Runs the port records and the money helpers through tables: QTest calls each slot once for every
// row its _data partner adds. The slots port and others share one scheme, where a row holds JSON
// text, a function that builds a record and joins some of its values into one text, and the text
// expected; checkReading runs them. The money slots have columns of their own. No row depends on
// another.
class TestPortModels : public QObject {
    Q_OBJECT

    void addReadingColumns()
    {
        // The JSON stays unparsed text in the table, so that parsing happens in checkReading while
        // the row runs.
        QTest::addColumn<QByteArray>("json");
        // The order of these columns must match the order in which the row helpers stream their
        // cells: json, reading, expected.
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QString>("expected");
    }

    // QFETCH reads from the row QTest is running at that moment, so one helper can serve both
    // slots. A failed QCOMPARE returns only from this function, therefore the slots do nothing
    // after calling it.
    void checkReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(Reading, reading);
        QFETCH(QString, expected);
        QString got;
        // The record is built and read inside the try, so a JsonTypeError counts the same whether
        // the constructor or a later accessor throws it. Other exceptions are not caught and fail
        // the row.
        try {
            got = reading(Json::parse(json.toStdString()));
        } catch (const JsonTypeError &) {
            // The refusal becomes an ordinary answer, so a row asks for it by expecting the text
            // "type error".
            got = QStringLiteral("type error");
        }
        QCOMPARE(got, expected);
    }

private slots:
    void port_data()
    {
        // Columns have to exist before the first newRow call.
        addReadingColumns();
        const auto row = [](const char *name, QByteArray json, Reading reading, const char *expected) {
            // The cells must come in the order and with the exact types of the columns; the
            // parameter types of this helper turn the lambdas and literals into them.
            QTest::newRow(name) << json << reading << QString::fromUtf8(expected);
        };
        const QByteArray full = fullPort;
        // The five texts go through a single arg call, which fills all places at once, so a
        // percent sign inside a value is not taken for another place marker.
        row("full: identity", full, [](const Json &j) {
            const Port p(j);
            return QStringLiteral("%1 %2 %3 %4 %5 %6").arg(p.id()).arg(p.uid(), p.name(), p.desc(), p.status(), p.visibility());
        }, "101 NQ4TZP Harbor Berths track private");
        // In order: owner, manages, team, visitor, closed, paid, hiring. The object has is_admin
        // false, so canManage answers yes here through the owner role alone.
        row("full: checks", full, [](const Json &j) {
            const Port p(j);
            return shown(p.isOwner()) + shown(p.canManage()) + shown(p.isTeam()) + shown(p.isVisitor())
                + shown(p.isClosed()) + shown(p.isPaid()) + shown(p.isHiring());
        }, "yesyesyesnonoyesyes");
        // The budget arrives as text and keeps its two zeros, while paid_amount arrives as the
        // number 6000.5 and becomes "6000.5" without padding.
        row("full: money kept as sent, a fraction as its decimal text", full, [](const Json &j) {
            const Port p(j);
            return shown(p.budget()) + u' ' + shown(p.paidAmount()) + u' ' + p.currency() + u' ' + shown(p.paymentVerified());
        }, "\"12000.00\" \"6000.5\" USD yes");
        // The deadline is readable both as the text sent and as a date. The change to UTC before
        // printing keeps the result independent of the machine's time zone.
        row("full: dates", full, [](const Json &j) {
            const Port p(j);
            return shown(p.deadline()) + u' ' + p.deadlineDate()->date().toString(Qt::ISODate) + u' '
                + p.updatedAt()->toUTC().toString(Qt::ISODate);
        }, "\"2025-06-01\" 2025-06-01 2025-03-04T09:15:00Z");
        // The second member has an empty full_name, so the name falls back to tmercer; the empty
        // title leaves two colons side by side, and missing badges mean not verified.
        row("full: team", full, [](const Json &j) {
            QStringList out;
            for (const PortTeamEntry &e : Port(j).team())
                out << QStringLiteral("%1:%2:%3:%4:%5").arg(e.user().id()).arg(e.user().name(), e.role(), e.title(),
                                                            shown(e.user().verified()));
            return out.join(u'|');
        }, "1:Dilnoza K:owner:Product owner:yes|2:tmercer:admin::no");
        // A membership sent as null reads as none, the same as a missing one.
        row("full: owner and roles", full, [](const Json &j) {
            const Port p(j);
            return p.owner()->name() + u' ' + shown(p.owner()->photo()) + u' ' + p.roles().join(u'|') + u' '
                + shown(p.membership());
        }, "Dilnoza K \"/a.jpg\" iOS developer|QA none");
        row("full: stats, 2 of 3 is 67", full, [](const Json &j) {
            const TaskStats s = Port(j).stats();
            return QStringLiteral("%1 %2 %3").arg(s.backlog()).arg(s.open()).arg(s.percent());
        }, "2 6 67");

        // Missing keys never raise an error: id is 0, texts and lists are empty, and the optional
        // values stay none so that a caller can tell them from a real value.
        row("empty: defaults", "{}", [](const Json &j) {
            const Port p(j);
            return QStringLiteral("%1 [%2] %3 %4 %5 %6 %7 %8").arg(p.id()).arg(p.uid(), shown(p.role()), shown(p.budget()),
                                                                   shown(p.owner().has_value()), shown(p.membership()))
                       .arg(p.roles().size())
                       .arg(p.team().size());
        }, "0 [] none none no none 0 0");
        row("empty: no relation is a visitor", R"({"role": null})", [](const Json &j) {
            const Port p(j);
            return shown(p.isTeam()) + shown(p.isOwner()) + shown(p.isVisitor()) + shown(p.canManage());
        }, "nonoyesno");
        // stats() gives a record even when the object has no task_stats, and the percent of a
        // total of 0 is 0 instead of a division by zero.
        row("empty: no stats count nothing", "{}", [](const Json &j) {
            const TaskStats s = Port(j).stats();
            return QStringLiteral("%1 %2 %3 %4").arg(s.todo()).arg(s.done()).arg(s.open()).arg(s.percent());
        }, "0 0 0 0");
        // The admin flag adds managing to an accepted member but not ownership, so the two checks
        // cannot stand in for each other.
        row("accepted admin manages, owns nothing", R"({"role": "accepted", "is_admin": true})", [](const Json &j) {
            const Port p(j);
            return shown(p.canManage()) + shown(p.isOwner()) + shown(p.isTeam());
        }, "yesnoyes");
        // Asking to join does not yet make someone part of the team, although the role is set.
        row("a request is no team", R"({"role": "request"})", [](const Json &j) { return shown(Port(j).isVisitor()); },
            "yes");
        row("closed", R"({"status": "done"})", [](const Json &j) { return shown(Port(j).isClosed()); }, "yes");

        // Both answers are shown together because isPaid depends on whether a budget is there, not
        // on its size.
        const auto budget = [](const Json &j) { return shown(Port(j).budget()) + shown(Port(j).isPaid()); };
        row("budget as a number reads its digits", R"({"budget": 1500})", budget, "\"1500\"yes");
        // The record does not check that a budget is a readable amount. That is left to
        // parseCents, which answers none for an inner space or a comma.
        row("budget as a text is kept", R"({"budget": "1 500,00"})", budget, "\"1 500,00\"yes");
        // Zero is still a budget: only a missing one makes the port unpaid.
        row("budget 0 is paid", R"({"budget": "0"})", budget, "\"0\"yes");
        row("budget null is not", R"({"budget": null})", budget, "noneno");
        // A value that is neither text nor number counts as no budget here, unlike name, where the
        // wrong kind is an error.
        row("budget of another kind is none", R"({"budget": true})", budget, "noneno");

        const auto percent = [](const Json &j) { return QString::number(Port(j).stats().percent()); };
        // 1 / 8 is 12.5 percent; the half goes up to 13.
        row("percent 1 of 8 rounds 12.5 up", R"({"task_stats": {"effort_total": 8, "effort_done": 1}})", percent, "13");
        // 5 of 2 gives 250. This differs from percentOf in the money helpers, which stops at 100.
        row("percent past 100 is not held", R"({"task_stats": {"effort_total": 2, "effort_done": 5}})", percent, "250");
        row("percent of no total", R"({"task_stats": {"effort_total": 0, "effort_done": 5}})", percent, "0");

        const auto roles = [](const Json &j) { return Port(j).roles().join(u'|'); };
        // List entries are lenient about numbers, while the list itself must be a list or null, as
        // the two rows below show.
        row("roles: a number stands as its text", R"({"roles": [1, "Designer"]})", roles, "1|Designer");
        row("roles: null is none", R"({"roles": null})", roles, "");
        row("roles: a text is a type error", R"({"roles": "Designer"})", roles, "type error");
        // A plain text field accepts no number, unlike the money fields and the entries of roles.
        row("name: a number is a type error", R"({"name": 5})", [](const Json &j) { return Port(j).name(); },
            "type error");
        row("team: an object is a type error", R"({"team": {}})",
            [](const Json &j) { return QString::number(Port(j).team().size()); }, "type error");
        row("badges: a text is a type error", R"({"owner": {"badges": "verified"}})",
            [](const Json &j) { return shown(Port(j).owner()->verified()); }, "type error");
        // An array at the top fails as well, so an answer of the wrong shape does not pass for an
        // empty port.
        row("not an object", "[]", [](const Json &j) { return Port(j).name(); }, "type error");
    }
    void port() { checkReading(); }

    void others_data()
    {
        addReadingColumns();
        const auto row = [](const char *name, QByteArray json, Reading reading, const char *expected) {
            QTest::newRow(name) << json << reading << QString::fromUtf8(expected);
        };
        // A member without a user still hands out a user record, blank with id 0, so callers need
        // no check there. The offer is optional and has to be tested first.
        row("member without user", R"({"id": 7, "status": "request"})", [](const Json &j) {
            const PortMember m(j);
            return QStringLiteral("%1 %2 [%3] %4 %5 %6").arg(m.id()).arg(m.status(), m.user().name()).arg(m.user().id())
                .arg(shown(m.offer().has_value()), shown(m.days()));
        }, "7 request [] 0 no none");
        // The bid 99.99 arrives as a number and comes back as its decimal text; the offer's amount
        // 1300 does too, shown without quotes because it is a plain text and not an optional. A
        // created_at with only a date is readable.
        row("member with bid and offer", R"({"bid": 99.99, "days": 14, "amount": null, "currency": "USD",
            "offer": {"amount": 1300, "note": "Start Monday"}, "port_name": "Harbor", "created_at": "2025-03-01"})",
            [](const Json &j) {
                const PortMember m(j);
                return shown(m.bid()) + u' ' + shown(m.days()) + u' ' + shown(m.amount()) + u' ' + m.offer()->amount()
                    + u' ' + m.offer()->note() + u' ' + m.portName() + u' ' + m.createdAt()->date().toString(Qt::ISODate);
            }, "\"99.99\" 14 none 1300 Start Monday Harbor 2025-03-01");
        row("user name falls back to the user name", R"({"user": {"username": "jpark"}})",
            [](const Json &j) { return PortMember(j).user().name(); }, "jpark");
        // The size 1536.9 is cut to 1536, not rounded. Here the user is optional, whereas
        // PortMember gives a blank one.
        row("document without user has none", R"({"id": 3, "name": "a.pdf", "size": 1536.9, "kind": "pdf"})",
            [](const Json &j) {
                const PortDocument d(j);
                return QStringLiteral("%1 %2 %3 %4").arg(d.id()).arg(d.name()).arg(d.size()).arg(shown(d.user().has_value()));
            }, "3 a.pdf 1536 no");
        row("document uploader", R"({"user": {"id": 4, "full_name": "Lena"}, "url": "/d/3/", "key": "QXR"})",
            [](const Json &j) {
                const PortDocument d(j);
                return d.user()->name() + u' ' + d.url() + u' ' + d.key();
            }, "Lena /d/3/ QXR");
        // Easy weighs 1 and hard 3; a missing or unknown level weighs 2.
        const auto weight = [](const Json &j) { return QString::number(PortTaskBrief(j).weight()); };
        row("weight easy", R"({"level": "easy"})", weight, "1");
        row("weight hard", R"({"level": "hard"})", weight, "3");
        // The capital letter makes the level unknown, so it falls to 2 instead of 3.
        row("weight Hard, compared exactly", R"({"level": "Hard"})", weight, "2");
        row("weight of none", "{}", weight, "2");
        // Each assignee keeps its place in the list: a missing or null id becomes 0, and 4.7 is
        // cut to 4.
        row("brief: assignees, done", R"({"group": "done", "assignees": [{"id": 3}, {}, {"id": null}, {"id": 4.7}]})",
            [](const Json &j) {
                QStringList ids;
                for (qint64 id : PortTaskBrief(j).assigneeIds())
                    ids << QString::number(id);
                return ids.join(u',') + u' ' + shown(PortTaskBrief(j).isDone());
            }, "3,0,0,4 yes");
        // The enums are compared as integers, so reordering their enumerators changes this row.
        // Only the group is recognised and gives 3; "HARD" and "epic" are unknown and the priority
        // is missing, so all three take the value 1.
        row("public task: unknown values take the defaults", R"({"group": "done", "level": "HARD", "type": "epic"})",
            [](const Json &j) {
                const PublicTask t(j);
                return QStringLiteral("%1 %2 %3 %4").arg(int(t.group())).arg(int(t.level())).arg(int(t.priority())).arg(int(t.type()));
            }, "3 1 1 1");
        // The port's name, budget and payment flag are read from the nested port object, and the
        // member id from the nested member.
        row("hiring: nested port and member", R"({"side": "owner", "is_open": true, "available": 3400,
            "port": {"name": "Harbor", "budget": "12000", "payment_verified": true}, "member": {"id": 704}})",
            [](const Json &j) {
                const HiringInfo h(j);
                return shown(h.isOwnerSide()) + shown(h.isOpen()) + u' ' + shown(h.available()) + u' ' + h.portName()
                    + u' ' + shown(h.budget()) + shown(h.paymentVerified()) + u' ' + QString::number(h.member().id())
                    + shown(h.owner().has_value());
            }, "yesyes \"3400\" Harbor \"12000\"yes 704no");
        // The port name is empty, which leaves two spaces in a row. Reading the member's user
        // passes through two missing objects and still ends at id 0.
        row("hiring: empty", "{}", [](const Json &j) {
            const HiringInfo h(j);
            return shown(h.isOwnerSide()) + u' ' + h.portName() + u' ' + shown(h.budget()) + u' '
                + QString::number(h.member().user().id());
        }, "no  none 0");
        // A fee total sent as a number becomes text, and a null refund becomes an empty text, not
        // none, since these amounts are plain texts.
        row("close plan", R"({"currency": "USD", "paid": "6000.00", "fee_total": 365, "fee_percent": 5, "refund": null,
            "payouts": [{"user": {"username": "aiko"}, "title": "iOS", "amount": "2500.00", "fee": "125.00", "net": "2375.00"}]})",
            [](const Json &j) {
                const ClosePlan c(j);
                // QList::value gives a default-constructed record when the list is empty, where an
                // index would be out of range.
                const PayoutPlan p = c.payouts().value(0);
                return QStringLiteral("%1 %2 %3 %4 [%5] ").arg(c.currency(), c.paid(), c.feeTotal()).arg(c.feePercent()).arg(c.refund())
                    + QStringList{p.user().name(), p.title(), p.amount(), p.fee(), p.net()}.join(u'/');
            }, "USD 6000.00 365 5 [] aiko/iOS/2500.00/125.00/2375.00");
        // The missing net is an empty text, hence the two spaces, and the missing recipient is a
        // blank user with id 0.
        row("transfer without recipient", R"({"kind": "refund", "amount": "300.50", "currency": "USD"})",
            [](const Json &j) {
                const PortTransfer t(j);
                return t.kind() + u' ' + t.amount() + u' ' + t.net() + u' ' + QString::number(t.recipient().id());
            }, "refund 300.50  0");
        // One object feeds both record types. The created_at of "x" is text but no date, and it
        // reads as none instead of failing.
        row("payment and offer", R"({"amount": 2000, "status": "paid", "paid_at": "2025-03-01T10:00:00Z", "created_at": "x"})",
            [](const Json &j) {
                const PortPayment p(j);
                const PortOffer o(j);
                return p.amount() + u' ' + p.status() + u' ' + shown(p.paidAt().has_value()) + shown(p.createdAt().has_value())
                    + u' ' + o.amount() + shown(o.respondedAt().has_value());
            }, "2000 paid yesno 2000no");
    }
    void others() { checkReading(); }

    // Nested records and the records of one answer keep the whole answer alive.
    void nestedRecordsOutliveTheirParent()
    {
        // Both variables are declared outside the inner block so that they are still there when
        // the port has gone.
        std::optional<PortUser> user;
        QList<PortTeamEntry> team;
        {
            // The port and the temporary tree it was built from end with this block. The records
            // taken out of it must therefore own or share what they read.
            const Port port(parsed(fullPort));
            user = port.owner();
            team = port.team();
        }
        QCOMPARE(user->username(), "dilnoza");
        // This reaches a record nested two levels deep, taken from the copied list after its
        // parent was destroyed.
        QCOMPARE(team.last().user().username(), "tmercer");
    }

    void parseCents_data()
    {
        QTest::addColumn<OptText>("text");
        QTest::addColumn<std::optional<qint64>>("cents");
        // The rows that refuse a text share this empty optional: unreadable input has no value,
        // which is different from 0 cents.
        const std::optional<qint64> none;
        // The cells must have the exact column types, and these parameters convert the text
        // literals and plain integers to the optionals.
        const auto row = [](const char *name, OptText text, std::optional<qint64> cents) {
            QTest::newRow(name) << text << cents;
        };
        row("12", u"12"_qs, 1200);
        // A single decimal digit counts tenths, so 5 means 50 cents; 12.05 in the next row gives
        // 5.
        row("12.5", u"12.5"_qs, 1250);
        row("12.05", u"12.05"_qs, 1205);
        // Digits after the second are dropped: rounding would give 1300.
        row("12.999 is cut, not rounded", u"12.999"_qs, 1299);
        // A point with nothing behind it is accepted, but one with nothing in front, as in ".5"
        // below, is not.
        row("12.", u"12."_qs, 1200);
        row("-3.1", u"-3.1"_qs, -310);
        // The whole part is 0 and cannot carry a sign, so the minus has to be remembered apart
        // from it; otherwise this would read as 50.
        row("-0.5", u"-0.5"_qs, -50);
        row("blanks around", u" 7.25\t"_qs, 725);
        row("leading zeros", u"0012"_qs, 1200);
        // As cents this is 9223372036854775807, the largest qint64.
        row("the top of the range", u"92233720368547758.07"_qs, std::numeric_limits<qint64>::max());
        // The lowest qint64 is one further from zero than the highest, so reading it as a positive
        // number first and negating afterwards would overflow.
        row("the bottom of the range", u"-92233720368547758.08"_qs, std::numeric_limits<qint64>::min());
        // One cent too many gives none; the value neither wraps round nor stays at the top.
        row("one cent past the top", u"92233720368547758.08"_qs, none);
        row("a 20-digit whole", u"12345678901234567890"_qs, none);
        // The range is judged by the value and not by the number of characters, so leading zeros
        // do no harm.
        row("many leading zeros", u"00000000000000000000000001.5"_qs, 150);
        row(".5", u".5"_qs, none);
        row("+5", u"+5"_qs, none);
        row("1,5", u"1,5"_qs, none);
        row("inner space", u"1 000"_qs, none);
        row("exponent", u"1e3"_qs, none);
        row("letters", u"abc"_qs, none);
        row("a second point", u"1.2.3"_qs, none);
        row("minus alone", u"-"_qs, none);
        // QChar::isDigit accepts these characters, so the parser has to look for 0 to 9 itself.
        row("Arabic-Indic digits", u"\u0661\u0662"_qs, none);
        row("fullwidth digits", u"\uff11\uff12"_qs, none);
        row("empty", u""_qs, none);
        row("none", std::nullopt, none);
    }
    void parseCents()
    {
        QFETCH(OptText, text);
        QFETCH(std::optional<qint64>, cents);
        // The slot has the same name and hides the function inside the class, so the namespace
        // must be written out.
        QCOMPARE(velmora::parseCents(text), cents);
    }

    void formatCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        // "·" stands for the no-break space, "−" is U+2212.
        QTest::newRow("0") << qint64(0) << u"0"_qs;
        // Cents are padded to two digits, so 5 is 0.05 and not 0.5.
        QTest::newRow("5") << qint64(5) << u"0.05"_qs;
        // A whole amount shows no decimals, and the thousands are set apart in groups of three.
        QTest::newRow("150000") << qint64(150000) << u"1·500"_qs;
        QTest::newRow("123456789") << qint64(123456789) << u"1·234·567.89"_qs;
        QTest::newRow("-50") << qint64(-50) << u"−0.50"_qs;
        QTest::newRow("-1200") << qint64(-1200) << u"−12"_qs;
        // This has more digits than a double can hold, so the text must be built from integers.
        QTest::newRow("INT64_MAX, every digit exact") << std::numeric_limits<qint64>::max() << u"92·233·720·368·547·758.07"_qs;
        // The positive counterpart of this value does not fit in a qint64, so the formatter cannot
        // simply negate it.
        QTest::newRow("INT64_MIN") << std::numeric_limits<qint64>::min() << u"−92·233·720·368·547·758.08"_qs;
        // A double would turn 9007199254740993 into 9007199254740992; the last digit shows whether
        // one was used.
        QTest::newRow("2^53 + 1 units") << qint64(900719925474099300) << u"9·007·199·254·740·993"_qs;
    }
    void formatCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        // The dot is swapped for U+00A0 in the expected text only, so a formatter using an
        // ordinary space would fail.
        QCOMPARE(velmora::formatCents(cents), text.replace(u'·', QChar(0x00A0)));
    }

    // The helpers are called while the table is being built, and the rows hold only their results
    // as text. A crash in one of them therefore shows up here and not in amounts.
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Turns numbers into text so that percents, cents and money texts can share the same two
        // columns.
        const auto cents = [](qint64 c) { return QString::number(c); };
        QTest::newRow("money 1500 USD") << moneyText(u"1500"_qs, u"USD"_qs) << u"1·500 USD"_qs;
        QTest::newRow("money 1500.5 EUR") << moneyText(u"1500.5"_qs, u"EUR"_qs) << u"1·500.50 EUR"_qs;
        // Without a readable amount the whole text is empty; the currency does not stand alone.
        QTest::newRow("money of nothing") << moneyText(u"x"_qs, u"USD"_qs) << u""_qs;
        QTest::newRow("money of none") << moneyText(std::nullopt, u"USD"_qs) << u""_qs;
        QTest::newRow("percent 50 of 200") << cents(percentOf(u"50"_qs, u"200"_qs)) << u"25"_qs;
        QTest::newRow("percent 1 of 3") << cents(percentOf(u"1"_qs, u"3"_qs)) << u"33"_qs;
        QTest::newRow("percent 2 of 3") << cents(percentOf(u"2"_qs, u"3"_qs)) << u"67"_qs;
        QTest::newRow("percent 0.5 of 1") << cents(percentOf(u"0.5"_qs, u"1"_qs)) << u"50"_qs;
        // The answer is held between 0 and 100: 150 percent becomes 100, and the negative share in
        // the next row becomes 0.
        QTest::newRow("percent 300 of 200") << cents(percentOf(u"300"_qs, u"200"_qs)) << u"100"_qs;
        QTest::newRow("percent -5 of 200") << cents(percentOf(u"-5"_qs, u"200"_qs)) << u"0"_qs;
        QTest::newRow("percent 50 of 0") << cents(percentOf(u"50"_qs, u"0"_qs)) << u"0"_qs;
        QTest::newRow("percent none of 200") << cents(percentOf(std::nullopt, u"200"_qs)) << u"0"_qs;
        QTest::newRow("percent 200 of none") << cents(percentOf(u"200"_qs, std::nullopt)) << u"0"_qs;
        // In cents this is 4611686018427387903 of 9223372036854775807. Multiplying the first by
        // 100 in a qint64 would overflow; the true share lies just under 50 and rounds to it.
        QTest::newRow("percent of amounts beyond 2^63 / 100")
            << cents(percentOf(u"46116860184273879.03"_qs, u"92233720368547758.07"_qs)) << u"50"_qs;
        QTest::newRow("percent 1 cent of the top") << cents(percentOf(u"0.01"_qs, u"92233720368547758.07"_qs)) << u"0"_qs;
        // 10000 cents less 3050 leaves 6950.
        QTest::newRow("unpaid 100 - 30.50") << cents(unpaidCents(u"100"_qs, u"30.50"_qs)) << u"6950"_qs;
        QTest::newRow("unpaid 100, nothing paid") << cents(unpaidCents(u"100"_qs, std::nullopt)) << u"10000"_qs;
        // A paid amount that cannot be read counts as nothing paid, so the full budget stays open.
        QTest::newRow("unpaid, paid unreadable") << cents(unpaidCents(u"100"_qs, u"a lot"_qs)) << u"10000"_qs;
        QTest::newRow("unpaid, overpaid") << cents(unpaidCents(u"100"_qs, u"150"_qs)) << u"0"_qs;
        QTest::newRow("unpaid without budget") << cents(unpaidCents(std::nullopt, u"150"_qs)) << u"0"_qs;
        // Subtracting -1 would add 100 cents to the largest qint64, so the result is held at the
        // top instead of overflowing.
        QTest::newRow("unpaid past the range stays at the top")
            << cents(unpaidCents(u"92233720368547758.07"_qs, u"-1"_qs)) << cents(std::numeric_limits<qint64>::max());
        // The bool prints as 0 or 1. Only an amount above zero counts, so 0.00, -1 and none all
        // give 0.
        QTest::newRow("has 0.00") << QString::number(hasAmount(u"0.00"_qs)) << u"0"_qs;
        QTest::newRow("has 0.01") << QString::number(hasAmount(u"0.01"_qs)) << u"1"_qs;
        QTest::newRow("has -1") << QString::number(hasAmount(u"-1"_qs)) << u"0"_qs;
        QTest::newRow("has none") << QString::number(hasAmount(std::nullopt)) << u"0"_qs;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected.replace(u'·', QChar(0x00A0)));
    }
};

// This main creates no application object, so a test here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestPortModels)
#include "test_port_models.moc"
