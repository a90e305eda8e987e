// Day separators, file sizes, image addresses and credentials, and the mention text view,
// inside the real root view as the host nests it.
#include "features/messages/presentation/chat_format.h"
#include "features/messages/presentation/mention_text.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include <QtTest>

using namespace velmora;

namespace {

// Checks the chat's formatting helpers and the clickable mention text. Labels for days and sizes,
// image addresses and request headers are compared with fixed expectations, while MentionText is
// driven with simulated mouse events and reports clicks through callbacks that collect ids. Tests
// that need a widget build a Nested, which hosts a view inside the application fixture. Day tests
// depend on the process time zone, because berlin() produces local times.
const QChar nbsp(0x00A0);

// A view inside the root view, which sits inside the engine's view as the program puts it.
struct Nested {
    // Must stay declared before view: members are initialised in declaration order, and view is
    // created by calling place() on app.
    test::HostedApp app;
    QWidget *view = app.place(new QWidget);
};

// Builds a time in the process's local zone without naming one, so it means Berlin time just when
// the test runs with that zone set.
QDateTime berlin(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestChatFormat : public QObject {
    Q_OBJECT

private slots:
    // The test runs in Europe/Berlin: clocks went forward on 30 March 2025, a day of 23 hours.
    void dayLabel_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("earlier today") << berlin(2025, 3, 31, 0, 5) << "Today";
        // From midnight on 30 March to midnight on 31 March is 23 hours. Dividing that by 24 would
        // give 0 days and the label "Today", so calendar dates have to be compared.
        QTest::newRow("the short day before") << berlin(2025, 3, 30, 0, 30) << "Yesterday";
        QTest::newRow("late yesterday") << berlin(2025, 3, 30, 23, 59) << "Yesterday";
        QTest::newRow("two days ago") << berlin(2025, 3, 29, 12, 0) << "Sat, Mar 29";
        // A future day gets its date; there is no special word for tomorrow. The year is added
        // when it differs from the current one, as in the next row.
        QTest::newRow("tomorrow") << berlin(2025, 4, 1, 9, 0) << "Tue, Apr 1";
        QTest::newRow("last year") << berlin(2024, 12, 24, 9, 0) << "Tue, Dec 24, 2024";
        // 22:30 UTC on 30 March is 00:30 on 31 March in Berlin summer time, hence the same day as
        // the reference time.
        QTest::newRow("an instant in UTC") << QDateTime(QDate(2025, 3, 30), QTime(22, 30), Qt::UTC) << "Today";
    }
    void dayLabel()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, label);
        Nested nested;
        // The reference time is passed in, so the labels do not depend on the day the test runs.
        QCOMPARE(velmora::dayLabel(nested.view, time, berlin(2025, 3, 31, 10, 0)), label);
    }

    // 22:30 UTC on 1 June is 00:30 on 2 June in Berlin, and 00:30 UTC on 2 June is 02:30 there, so
    // the pair shares a local day although the UTC dates differ. The second pair is one minute
    // apart and still falls on two days.
    void sameDayIsLocal()
    {
        // 23:30 and 00:30 in UTC of the next day are one Berlin day.
        QVERIFY(sameDay(QDateTime(QDate(2025, 6, 1), QTime(22, 30), Qt::UTC), QDateTime(QDate(2025, 6, 2), QTime(0, 30), Qt::UTC)));
        QVERIFY(!sameDay(berlin(2025, 6, 1, 23, 59), berlin(2025, 6, 2, 0, 0)));
    }

    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 10137 / 1024 is about 9.899, shown with one decimal as 9.9; a whole value such as 10240
        // / 1024 drops the decimal.
        QTest::newRow("10137") << qint64(10137) << "9.9 KB";
        QTest::newRow("10240") << qint64(10240) << "10 KB";
        // The unit is chosen before rounding: 1048575 bytes are below a megabyte, so 1023.999 KB
        // is rounded to 1024 KB. Thousands are grouped with a no-break space.
        QTest::newRow("just under a MB") << qint64(1048575) << QString("1") + nbsp + "024 KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
        // Gigabytes are the largest unit here, so 5 TB reads 5 * 1024 = 5120 GB. Starting the
        // product with a qint64 keeps it from overflowing int.
        QTest::newRow("5 TB in GB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << QString("5") + nbsp + "120 GB";
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, label);
        const auto l10n = lookupAppLocalizations(u"en");
        QCOMPARE(fileSizeLabel(*l10n, bytes), label);
    }

    void absoluteUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        const QString o = QStringLiteral("http://127.0.0.1:8765");
        QTest::newRow("path") << "/media/a.png" << o + "/media/a.png";
        QTest::newRow("path without slash") << "media/a.png" << o + "/media/a.png";
        QTest::newRow("https address") << "https://cdn.example/a.png" << "https://cdn.example/a.png";
        // The slash put in between matters: joined directly, the text before @ would be parsed as
        // user info and evil.example as the host. With the slash it is part of the path.
        QTest::newRow("glued user info") << "@evil.example/a" << o + "/@evil.example/a";
        QTest::newRow("user info path") << "x@evil.example/a" << o + "/x@evil.example/a";
        QTest::newRow("network path stays below the origin") << "//evil.example/a" << o + "//evil.example/a";
        QTest::newRow("another scheme") << "javascript:alert(1)" << "";
        // Comparing just the first four letters with "http" would let this one through; the scheme
        // has to match as a whole.
        QTest::newRow("look-alike scheme") << "httpx://evil.example/a" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("no host") << "http:/a.png" << "";
    }
    void absoluteUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, result);
        // The origin is given with a trailing slash, yet the expected addresses have a single one
        // after the port, so it must be dropped before joining.
        QCOMPARE(velmora::absoluteUrl(url, QStringLiteral("http://127.0.0.1:8765/")), result);
    }

    // The headers are looked up through the widget at the time of the call: none before signing
    // in, then one bearer header from the same view.
    void authHeadersFollowTheSession()
    {
        Nested nested;
        QVERIFY(authHeaders(nested.view).empty());
        nested.app.signIn();
        const auto headers = authHeaders(nested.view);
        QCOMPARE(headers.size(), size_t(1));
        QCOMPARE(headers[0].first, QByteArray("Authorization"));
        QVERIFY(headers[0].second.startsWith("Bearer acc."));
        // Paths resolve against the services' API origin.
        QCOMPARE(velmora::absoluteUrl(nested.view, QStringLiteral("/a")),
                 QString::fromStdString(nested.app.server->origin()) + "/a");
    }

    void mentionTextTapsTasksAndDocuments()
    {
        Nested nested;
        Message m;
        // The angle brackets here and the ampersand in the task title would change the output if
        // the text were treated as rich text.
        m.content = QStringLiteral("<b>see</b> #ABC and #DOC with @dev1");
        m.mentionedTasks = {MentionedTask{9, QStringLiteral("ABC"), QStringLiteral("Fix & login")}};
        m.mentionedDocuments = {MentionedDocument{5, QStringLiteral("DOC"), QStringLiteral("map.png"), QStringLiteral("image"), 1, QStringLiteral("png")}};
        m.mentionedUsers = {Person{3, QStringLiteral("dev1"), QString(), std::nullopt}};
        // The callbacks add the id of the clicked item, so the lists show both which item was hit
        // and how often.
        QList<qint64> tasks, docs;
        auto *text = new MentionText(splitMessage(m, true), AppTextStyles::body,
                                     [&](const MentionedTask &t) { tasks << t.id; },
                                     [&](const MentionedDocument &d) { docs << d.id; }, nested.view);
        text->resize(600, text->heightForWidth(600));
        text->show();
        // Markup is shown as it stands.
        QCOMPARE(text->text(), QStringLiteral("<b>see</b> #ABC Fix & login and #DOC with @dev1"));

        // Clicks the first point of the line over the piece with that text.
        const auto clickAt = [&](const QString &piece) {
            // Half a line height is the middle of the first line, so a piece can be found just
            // when it starts there; the width of 600 leaves room for that.
            const int y = int(AppTextStyles::body.lineHeight() / 2);
            for (int x = 0; x < text->width(); ++x) {
                // Returns the index of the piece under the point, or -1 outside the text, so the
                // sign is checked before indexing parts().
                const int part = text->partAt(QPointF(x + 1, y));
                if (part >= 0 && text->parts()[part].text.startsWith(piece)) {
                    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x + 1, y));
                    return;
                }
            }
            QFAIL("piece not found");
        };
        clickAt(QStringLiteral("#ABC"));
        QCOMPARE(tasks, QList<qint64>{9});
        clickAt(QStringLiteral("#DOC"));
        QCOMPARE(docs, QList<qint64>{5});
        clickAt(QStringLiteral("@dev1")); // people have no tap
        clickAt(QStringLiteral("<b>see"));
        // One task and one document from the earlier clicks make 2; the clicks on the person and
        // on plain text must not have added to either list.
        QCOMPARE(tasks.size() + docs.size(), 2);
        QCOMPARE(text->partAt(QPointF(-5, 5)), -1);

        // Outside a selection area a drag selects nothing and the text never takes the focus.
        const int y = int(AppTextStyles::body.lineHeight() / 2);
        // Press, move and release cover about 200 pixels of the line, which would select text if
        // the widget handled selection by itself.
        QTest::mousePress(text, Qt::LeftButton, {}, QPoint(2, y));
        QTest::mouseMove(text, QPoint(200, y));
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(200, y));
        QVERIFY(!text->hasSelection());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QVERIFY(!text->hasFocus());
    }
};

QTEST_MAIN(TestChatFormat)
#include "test_chat_format.moc"
