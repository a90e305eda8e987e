/*
 * Checks French catalogue texts in two ways: rows with exact wording, and a sweep over the index
 * of keys for spacing and apostrophes. The two overlap, so a text with unusual spacing has to
 * satisfy both its row and the exception lists in the sweep. Plural rows matter more than in
 * German, since French treats 0 as singular and has a separate form for whole millions. The slots
 * read one catalogue object held by the fixture.
 */
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "l10n/catalogue_test_support.h"

using namespace velmora;

// No slot replaces the catalogue or leaves state for another, so a single slot, or a single row of
// it, can be run by name.
class TestL10nFr : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"fr");

private slots:
    // Canadian and Belgian French have no catalogue of their own in these rows: both must answer
    // as plain fr.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"fr"_qs;
        QTest::newRow("country") << u"fr_CA"_qs;
        QTest::newRow("other country") << u"fr-BE"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"fr"_qs);
    }

    // Three forms are covered: one for 0 and 1, many for the round million, and other for the
    // remaining rows. Compare 0 jour with the German 0 Tage.
    void daysCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 takes one") << qint64(0) << u"0 jour"_qs;
        QTest::newRow("1") << qint64(1) << u"1 jour"_qs;
        QTest::newRow("2") << qint64(2) << u"2 jours"_qs;
        QTest::newRow("5") << qint64(5) << u"5 jours"_qs;
        QTest::newRow("11") << qint64(11) << u"11 jours"_qs;
        QTest::newRow("21") << qint64(21) << u"21 jours"_qs;
        QTest::newRow("101") << qint64(101) << u"101 jours"_qs;
        QTest::newRow("1000, no grouping") << qint64(1000) << u"1000 jours"_qs;
        // A round million is joined to its noun by "de". The digits still carry no separators.
        QTest::newRow("million takes many") << qint64(1000000) << u"1000000 de jours"_qs;
    }

    void daysCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(l->commonDaysCount(count), expected);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The same million gives "1000000 de jours" in commonDaysCount, but portInDays has no many
        // form and falls back to the ordinary plural. The set of forms belongs to each key, not to
        // the language as a whole.
        QTest::newRow("in days million, no many form") << l->portInDays(1000000) << u"Dans 1000000 jours"_qs;
        QTest::newRow("resend 1") << l->settingsResendIn(1) << u"Renvoyer dans 1 seconde"_qs;
        // Zero takes the singular seconde, so 0 and 1 differ in the digit alone.
        QTest::newRow("resend 0") << l->settingsResendIn(0) << u"Renvoyer dans 0 seconde"_qs;
        QTest::newRow("days ago 1") << l->daysAgo(1) << u"il y a 1 jour"_qs;
        QTest::newRow("hours ago 1") << l->hoursAgo(1) << u"il y a 1 heure"_qs;
        QTest::newRow("minutes ago 1") << l->minutesAgo(1) << u"il y a 1 minute"_qs;
        QTest::newRow("days ago 2") << l->daysAgo(2) << u"il y a 2 jours"_qs;
        QTest::newRow("hours ago 2") << l->hoursAgo(2) << u"il y a 2 heures"_qs;
        QTest::newRow("minutes ago 2") << l->minutesAgo(2) << u"il y a 2 minutes"_qs;
        // The many form also applies to 2000000, and "de" is elided before heures. The apostrophe
        // is U+2019, as the sweep below demands of a key outside its exceptions.
        QTest::newRow("hours ago million") << l->hoursAgo(2000000) << u"il y a 2000000 d’heures"_qs;
        // The number is not printed, yet it decides the form: 0 and 1 give minuteur, 2 gives
        // minuteurs.
        QTest::newRow("running 0") << l->taskTimersRunningHint(0) << u"minuteur en cours"_qs;
        QTest::newRow("running 1") << l->taskTimersRunningHint(1) << u"minuteur en cours"_qs;
        QTest::newRow("running 2") << l->taskTimersRunningHint(2) << u"minuteurs en cours"_qs;
        // The total picks tâche for 1 and tâches for 5. Terminées stays plural in both, because
        // the number done is passed as text and selects nothing.
        QTest::newRow("progress 3 of 1") << l->taskProgressHint(u"3"_qs, 1) << u"Terminées\u00a0: 3 sur 1 tâche"_qs;
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"Terminées\u00a0: 3 sur 5 tâches"_qs;
        QTest::newRow("sessions 1000, no grouping") << l->settingsSessionsCount(1000) << u"Connecté sur 1000 appareils"_qs;
        QTest::newRow("uploading 1, other only") << l->portUploading(1) << u"Téléversement de 1…"_qs;
        QTest::newRow("open count 2.5") << l->portAnalyticsOpenCount(2.5) << u"2.5 ouvertes"_qs;
        // The second argument comes first, as in English.
        QTest::newRow("board summary") << l->taskBoardSummary(u"4"_qs, u"7"_qs) << u"7 ouvertes · 4 terminées"_qs;
        // The space before the percent sign is a no-break one, written as an escape since it looks
        // like a plain space in an editor.
        QTest::newRow("person stat") << l->taskPersonStat(u"4"_qs, u"50"_qs) << u"4 ouvertes · 50\u00a0% effectué"_qs;
        QTest::newRow("accept message") << l->portAcceptMessage(u"Ada"_qs, u"Alpha"_qs, u"QA"_qs)
                                        << u"Ada rejoindra Alpha en tant que QA."_qs;
        QTest::newRow("close fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                                   << u"900 USD payés, frais Velmora 5\u00a0% = 45 USD"_qs;
        // Two no-break spaces, one inside each guillemet. The sweep counts two spaces and two
        // matches here, so they balance.
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs)
                                    << u"Aucune conversation ne correspond à «\u00a0ab\u00a0»."_qs;
        // Both the colon and the semicolon need the no-break space before them.
        QTest::newRow("phone on") << l->settingsPhoneOnHint(u"+1 555"_qs)
                                  << u"+1 555\u00a0: sert à vous connecter\u00a0; les codes et la réinitialisation du mot de passe arrivent sur Telegram."_qs;
        // The few templates with a plain space before their punctuation.
        QTest::newRow("username, plain space") << l->settingsUsernameConfirmTitle(u"ada"_qs)
                                               << u"Changer le nom d’utilisateur en @ada ?"_qs;
        // This key is listed in plainSpace below. Switching it to a no-break space means changing
        // this row and removing it from that list together.
        QTest::newRow("drag, plain space") << l->taskDragToReorder(u"T-1"_qs) << u"Déplacer T-1 : faites glisser"_qs;
        // The space between a number and its unit is plain, and the sweep lets it pass because no
        // punctuation follows. A no-break space there would fail the sweep's count.
        QTest::newRow("spent years") << l->taskSpentYears(u"2"_qs) << u"2 a"_qs;
        QTest::newRow("size mb") << l->chatSizeMb(u"3"_qs) << u"3 Mo"_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"Prix, USD"_qs;
        // The step comes from the argument and the total does not: 2 and 5 go in, 2 and 3 come
        // out.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"Étape 2 sur 3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"Jusqu’à 10 images."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"Une tâche peut contenir jusqu’à 10 images."_qs;
        // The product's name.
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora reste ouvert"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"Se déconnecter de Velmora sur cet appareil\u00a0?"_qs;
        QTest::newRow("no account") << l->noAccount() << u"Nouveau sur Velmora\u00a0?"_qs;
        // The colon has a plain space before it, unlike the question marks in the two rows above,
        // because this key is one of the exceptions in plainSpace.
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"Quand Velmora n’est pas au premier plan : nouveaux messages, tâches et demandes."_qs;
        QTest::newRow("sign-up title") << l->signupTitle() << u"Rejoindre Velmora"_qs;
        QTest::newRow("tray open") << l->trayOpen() << u"Ouvrir Velmora"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 est disponible"_qs;
        QTest::newRow("delete") << l->deleteLabel() << u"Supprimer"_qs;
        QTest::newRow("close") << l->close() << u"Fermer"_qs;
        // Keys that share one text.
        QTest::newRow("shared: delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("shared: copy") << l->portCopyKey(u"D-2"_qs) << l->chatCopyFile(u"D-2"_qs);
        QTest::newRow("shared: next") << l->continueLabel() << l->portNext();
        // Rows with two words in their name tie together keys that are named differently but read
        // the same in French. A new wording for one has to suit the other too.
        QTest::newRow("shared: in progress / running") << l->commonInProgress() << l->taskTimersRunning();
        QTest::newRow("shared: overview / preview") << l->commonOverview() << l->portPreview();
        QTest::newRow("shared: edit / change") << l->edit() << l->settingsChange();
        // The field for a last name shares its text with portName here. In Korean it is the first
        // name that does.
        QTest::newRow("shared: name") << l->lastName() << l->portName();
        QTest::newRow("shared: pending / waiting") << l->portOfferPending() << l->portWaiting();
        QTest::newRow("shared: withdraw / remove") << l->portOfferWithdraw() << l->settingsRemovePhoto();
        QTest::newRow("shared: pause") << l->portPauseConfirm() << l->taskPause();
        QTest::newRow("shared: disconnect / sign out") << l->settingsDisconnect() << l->settingsSignOut();
        // A text that names a label says it as the label does.
        QTest::newRow("reject names its stage") << l->portRejectMessage() << u"La demande passera dans "_qs + l->portStageRejected() + u"."_qs;
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // A space before : ? ! ; % and inside « » is a no-break space, but for the
    // few texts that keep a plain one; the apostrophe is ’ but for a few.
    void spacingAndApostrophes()
    {
        // Exceptions by key. A listed text must really contain a plain space before its
        // punctuation, so an entry left behind after the text was changed makes the test fail.
        static const QSet<QString> plainSpace{
            u"settingsUsernameConfirmTitle"_qs, u"taskCreatedImagesFailed"_qs, u"taskDragToReorder"_qs,
            u"taskSavedImagesFailed"_qs, u"portCreateDiscardTitle"_qs, u"portStepBasicsTitle"_qs,
            u"portStepTeamTitle"_qs, u"taskSortConfirmTitle"_qs, u"resetCodeHint"_qs,
            u"settingsDesktopAlertsHint"_qs, u"settingsRecoveryHint"_qs, u"taskTimerReviewHint"_qs};
        // The same arrangement for the straight apostrophe: a listed text must have it and must
        // not mix in the curly one.
        static const QSet<QString> plainApostrophe{
            u"settingsStorageByPortHint"_qs, u"settingsStorageEmpty"_qs, u"settingsStorageEmptyHint"_qs,
            u"settingsStorageHint"_qs, u"taskSortConfirmText"_qs, u"taskTeamWorking"_qs};
        // The two patterns mirror each other, one for the plain space and one for U+00A0. A mark
        // added to one belongs in the other as well.
        static const QRegularExpression plainBefore(u"( [:?!;%]|« | »)"_qs);
        static const QRegularExpression noBreakBefore(u"(\u00a0[:?!;%]|«\u00a0|\u00a0»)"_qs);
        // One count for each French form: 0 for one, 2 for other, 1000000 for many. A listed key
        // therefore has to show its exception in the text of all three.
        for (const auto &[key, text] : test::allTexts(*l, {0, 2, 1000000})) {
            const QString where = key + u": "_qs + text;
            QVERIFY2(!text.contains(u'\u202f'), qPrintable(where));
            QVERIFY2(!text.contains(u"..."_qs), qPrintable(where));
            QVERIFY2(text.count(u'\u00a0') == text.count(noBreakBefore), qPrintable(where));
            // Mixed spacing fails on both branches: a listed text may not contain a no-break pair,
            // and an unlisted one may not contain a plain pair.
            if (plainSpace.contains(key))
                QVERIFY2(text.contains(plainBefore) && !text.contains(noBreakBefore), qPrintable(where));
            else
                QVERIFY2(!text.contains(plainBefore), qPrintable(where));
            // Unlisted texts are only barred from the straight apostrophe, since many have no
            // apostrophe at all.
            if (plainApostrophe.contains(key))
                QVERIFY2(text.contains(u'\'') && !text.contains(u'\u2019'), qPrintable(where));
            else
                QVERIFY2(!text.contains(u'\''), qPrintable(where));
        }
    }
};

// The slots need no event loop or application object, so the main() made here does not create one.
// The .moc include has to carry the name of this .cpp file.
QTEST_APPLESS_MAIN(TestL10nFr)
#include "test_l10n_fr.moc"
