/*
 * Checks German catalogue texts against wording written out here, using Qt Test. The fixture
 * fetches the catalogue once and its slots share that object. Qt Test runs a slot whose name ends
 * in _data before its namesake and then calls the namesake once per row, so rows must stream
 * values in the order and types of their columns. The tables pin chosen messages, while the last
 * slot walks the index of keys looking for characters German texts must not contain.
 */
#include <QTest>

#include "l10n/catalogue_test_support.h"

using namespace velmora;

// The catalogue is fetched when the test object is built, so it is there before a table or a test
// asks it for a text. Qt Test collects private slots as tests, which is why the member stands
// above that section.
class TestL10nDe : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"de");

private slots:
    // The plain code, an underscore and a hyphen: the Austrian and Swiss locales must both end up
    // at the one German catalogue.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"de"_qs;
        QTest::newRow("country") << u"de_AT"_qs;
        QTest::newRow("other country") << u"de-CH"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        // A failed check returns from the helper alone, not from this slot, so code added below
        // this call would still run. Qt Test marks the row as failed either way.
        test::checkLookup(locale, u"de"_qs);
    }

    // German keeps the singular for exactly 1. The numbers 21 and 101 end in 1 yet take Tage,
    // which tells this rule apart from one that looks at the last digit.
    void daysCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // The casts are needed: a bare 0 is an int, and Qt Test demands that a streamed value has
        // exactly the type of its column.
        QTest::newRow("0") << qint64(0) << u"0 Tage"_qs;
        QTest::newRow("1 one") << qint64(1) << u"1 Tag"_qs;
        QTest::newRow("2") << qint64(2) << u"2 Tage"_qs;
        QTest::newRow("5") << qint64(5) << u"5 Tage"_qs;
        QTest::newRow("11") << qint64(11) << u"11 Tage"_qs;
        QTest::newRow("21, not one") << qint64(21) << u"21 Tage"_qs;
        QTest::newRow("101, not one") << qint64(101) << u"101 Tage"_qs;
    }

    void daysCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(l->commonDaysCount(count), expected);
    }

    // The catalogue is called while the table is being built, so messages() only compares two
    // finished strings. A crash in one getter would therefore stop the whole table, not a single
    // row.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resend 1") << l->settingsResendIn(1) << u"Erneut senden in 1 Sekunde"_qs;
        QTest::newRow("resend 21") << l->settingsResendIn(21) << u"Erneut senden in 21 Sekunden"_qs;
        QTest::newRow("days ago 1") << l->daysAgo(1) << u"vor 1 Tag"_qs;
        QTest::newRow("hours ago 1") << l->hoursAgo(1) << u"vor 1 Stunde"_qs;
        QTest::newRow("minutes ago 1") << l->minutesAgo(1) << u"vor 1 Minute"_qs;
        QTest::newRow("in days 1") << l->portInDays(1) << u"In 1 Tag"_qs;
        // After "vor" and "In" the plural is dative: 0 gives Tagen here but Tage in
        // commonDaysCount, so these keys cannot borrow each other's plural.
        QTest::newRow("days ago 0") << l->daysAgo(0) << u"vor 0 Tagen"_qs;
        QTest::newRow("hours ago 0") << l->hoursAgo(0) << u"vor 0 Stunden"_qs;
        QTest::newRow("minutes ago 0") << l->minutesAgo(0) << u"vor 0 Minuten"_qs;
        QTest::newRow("in days 0") << l->portInDays(0) << u"In 0 Tagen"_qs;
        // The count picks the form without being printed: 1 gives läuft, 0 and 3 give laufen.
        QTest::newRow("running 1") << l->taskTimersRunningHint(1) << u"Timer läuft"_qs;
        QTest::newRow("running 0") << l->taskTimersRunningHint(0) << u"Timer laufen"_qs;
        QTest::newRow("running 3") << l->taskTimersRunningHint(3) << u"Timer laufen"_qs;
        // The second argument selects the form and the first is text put in as it is. So 3 of 1
        // takes the singular Aufgabe, although 3 is the number shown first.
        QTest::newRow("progress 3 of 1") << l->taskProgressHint(u"3"_qs, 1) << u"3 von 1 Aufgabe erledigt"_qs;
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"3 von 5 Aufgaben erledigt"_qs;
        // The digits stay together, without the dot German often sets between thousands.
        QTest::newRow("sessions 1000, no grouping") << l->settingsSessionsCount(1000) << u"Auf 1000 Geräten angemeldet"_qs;
        QTest::newRow("sign out others 1") << l->settingsSignOutOthersMessage(1)
                                           << u"1 anderes Gerät muss sich erneut anmelden. Sie bleiben hier angemeldet."_qs;
        QTest::newRow("uploading 1, other only") << l->portUploading(1) << u"1 wird hochgeladen…"_qs;
        // The count may be a fraction here, and it is printed with a point rather than the German
        // decimal comma.
        QTest::newRow("open count 2.5") << l->portAnalyticsOpenCount(2.5) << u"2.5 offen"_qs;
        // The second argument comes first, as in English.
        QTest::newRow("board summary") << l->taskBoardSummary(u"4"_qs, u"7"_qs) << u"7 offen · 4 erledigt"_qs;
        // The space before the percent sign is a plain one. French uses a no-break space there,
        // which typography() rejects in German.
        QTest::newRow("person stat") << l->taskPersonStat(u"4"_qs, u"50"_qs) << u"4 offen · 50 % erledigt"_qs;
        QTest::newRow("accept message") << l->portAcceptMessage(u"Ada"_qs, u"Alpha"_qs, u"QA"_qs)
                                        << u"Ada tritt Alpha als QA bei."_qs;
        QTest::newRow("close fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                                   << u"900 USD bezahlt, Velmora-Gebühr 5 % = 45 USD"_qs;
        // The quotes open with „ and close with “, which is U+201C. Closing with U+201D would also
        // fail typography().
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"Keine Unterhaltungen passen zu „ab“."_qs;
        QTest::newRow("phone on") << l->settingsPhoneOnHint(u"+1 555"_qs)
                                  << u"+1 555 – damit melden Sie sich an; Codes und Passwort-Zurücksetzung kommen über Telegram."_qs;
        // Uses the informal Du, while the phone hint above says Sie. Making the address uniform
        // would break one of the two rows.
        QTest::newRow("informal invite") << l->portInvitedTo(u"Alpha"_qs) << u"Du wurdest zu Alpha eingeladen"_qs;
        QTest::newRow("username next") << l->settingsUsernameNext(u"1. Mai"_qs) << u"Du kannst ihn am 1. Mai wieder ändern."_qs;
        QTest::newRow("spent minutes") << l->taskSpentMinutes(u"5"_qs) << u"5 Min."_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"Preis, USD"_qs;
        // Only the total is fixed: 2 and 5 go in, 2 and 3 come out.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"Schritt 2 von 3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"Bis zu 10 Bilder."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"Eine Aufgabe kann bis zu 10 Bilder enthalten."_qs;
        // The product's name.
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora läuft weiter"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"Auf diesem Gerät von Velmora abmelden?"_qs;
        QTest::newRow("no account") << l->noAccount() << u"Neu bei Velmora?"_qs;
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"Wenn Velmora nicht im Vordergrund ist: neue Nachrichten, Aufgaben und Anfragen."_qs;
        QTest::newRow("sign-up title") << l->signupTitle() << u"Velmora beitreten"_qs;
        QTest::newRow("tray open") << l->trayOpen() << u"Velmora öffnen"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 ist verfügbar"_qs;
        QTest::newRow("close") << l->close() << u"Schließen"_qs;
        QTest::newRow("update now") << l->updateNow() << u"Aktualisieren"_qs;
        // Keys that share one text.
        QTest::newRow("shared: delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        // Both sides come from the catalogue, so such a row holds two keys equal without stating
        // their wording. Changing one translation means changing its partner as well.
        QTest::newRow("shared: copy") << l->portCopyKey(u"D-2"_qs) << l->chatCopyFile(u"D-2"_qs);
        QTest::newRow("shared: next") << l->continueLabel() << l->portNext();
        QTest::newRow("shared: completed") << l->chatCompleted() << l->portAnalyticsCompleted();
        QTest::newRow("shared: everyone") << l->commonAll() << l->taskTimersEveryone();
        QTest::newRow("shared: open / pending") << l->portHiringOpen() << l->portPaymentPending();
        QTest::newRow("shared: declined / rejected") << l->portOfferDeclined() << l->portStageRejected();
        QTest::newRow("shared: clear / delete") << l->dateClear() << l->deleteLabel();
        QTest::newRow("shared: log out") << l->logOut() << l->settingsSignOut();
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // German typography: „…“ quotes, the ellipsis character and no no-break spaces.
    void typography()
    {
        // The counts reach both German forms: 1 the singular, 0 and 2 the plural. The arguments
        // are the letters A, B and C, so a forbidden character found here comes from the template
        // itself.
        for (const auto &[key, text] : test::allTexts(*l, {0, 1, 2})) {
            const QString where = key + u": "_qs + text;
            // A failed check leaves the slot, so one run reports the first offending text, with
            // its key in the message.
            QVERIFY2(!text.contains(u'\u00a0') && !text.contains(u'\u202f'), qPrintable(where));
            QVERIFY2(!text.contains(u"..."_qs), qPrintable(where));
            QVERIFY2(!text.contains(u'"') && !text.contains(u'\u201d'), qPrintable(where));
        }
    }
};

// Generates a main() that runs the slots without creating an application object. The .moc include
// after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestL10nDe)
#include "test_l10n_de.moc"
