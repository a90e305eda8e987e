/*
 * Pins the texts of the Uzbek catalogue: which locale names lead to it, its script and plural
 * behaviour, and the exact wording of selected messages. One catalogue object, looked up when the
 * fixture is built, serves the slots that read texts. A slot ending in _data fills a table, and Qt
 * Test then runs the slot of the same name once per row. Message rows call the catalogue while the
 * table is built, so the comparing slot sees finished strings.
 */
#include <QRegularExpression>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

class TestL10nUz : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"uz");

private slots:
    // Underscore and hyphen both have to work as separators, and subtags after the language must
    // not change the result. Even a request for Cyrillic expects uz, the catalogue that
    // latinScriptOnly() holds to Latin letters.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"uz"_qs;
        QTest::newRow("country") << u"uz_UZ"_qs;
        QTest::newRow("script and country") << u"uz-Latn-UZ"_qs;
        QTest::newRow("cyrillic script") << u"uz_Cyrl"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"uz"_qs);
    }

    void oneFormForEveryCount() { test::checkSingleFormForEveryCount(*l); }

    // Latin script only: no text of the catalogue has a Cyrillic letter.
    void latinScriptOnly()
    {
        // Static, so the pattern is compiled once. The match is unanchored: one letter from U+0400
        // to U+04FF anywhere in a text fails it.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        // QVERIFY2 leaves the slot at the first failure, so a run names one offending key even if
        // several texts are wrong.
        for (const l10n_index::Entry &entry : l10n_index::entries) {
            const QString text = test::callWithCount(*l, entry, 3);
            QVERIFY2(!cyrillic.match(text).hasMatch(), entry.key);
        }
    }

    void messages_data()
    {
        test::addTextColumns();
        QTest::newRow("days ago 0") << l->daysAgo(0) << u"0 kun oldin"_qs;
        QTest::newRow("days ago 1") << l->daysAgo(1) << u"1 kun oldin"_qs;
        QTest::newRow("days ago 21") << l->daysAgo(21) << u"21 kun oldin"_qs;
        QTest::newRow("unread 1") << l->chatUnread(1) << u"1 ta o'qilmagan xabar"_qs;
        QTest::newRow("unread 5") << l->chatUnread(5) << u"5 ta o'qilmagan xabar"_qs;
        QTest::newRow("files 1200, no grouping") << l->portDocCount(1200) << u"1200 ta fayl"_qs;
        QTest::newRow("open count is a number") << l->portAnalyticsOpenCount(2.5) << u"2.5 ta ochiq"_qs;
        QTest::newRow("running hint 1") << l->taskTimersRunningHint(1) << u"taymer ishlamoqda"_qs;
        QTest::newRow("running hint 4") << l->taskTimersRunningHint(4) << u"taymer ishlamoqda"_qs;
        // Count of tasks first, then the done number.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"5 ta vazifadan 3 tasi bajarildi"_qs;
        // Second argument first.
        QTest::newRow("offer for role") << l->portOfferForRole(u"Dizayner"_qs, u"Alfa"_qs) << u"Alfa porti uchun Dizayner"_qs;
        QTest::newRow("paid of") << l->portPaidOf(u"30"_qs, u"100"_qs) << u"100 dan 30"_qs;
        // The first argument is the done count, the second the open one: 5 and 7 read as 7 open, 5
        // done. Both are strings, so the compiler won't notice a swap.
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"Ochiq: 7 · Bajarilgan: 5"_qs;
        QTest::newRow("person stat") << l->taskPersonStat(u"4"_qs, u"50"_qs) << u"Ochiq: 4 · 50% tayyor"_qs;
        QTest::newRow("close fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                                   << u"To'langan: 900 USD, Velmora xizmat haqi 5% = 45 USD"_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"Narx, USD"_qs;
        // Just the total is fixed: step 2 comes from the call, while the 5 passed as total reads
        // as 3.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"2-bosqich, jami 3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"10 tagacha rasm."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"Vazifaga 10 tagacha rasm biriktirish mumkin."_qs;
        // Suffixes: hyphen, separate word or joined.
        QTest::newRow("image number") << l->taskImageNumber(u"2"_qs) << u"2-rasm"_qs;
        QTest::newRow("until") << l->homePremiumUntil(u"1 mart"_qs) << u"1 mart gacha faol"_qs;
        // The suffix dan is glued to the name, giving MacBookdan, whereas gacha above stands apart
        // after a space.
        QTest::newRow("sign out device") << l->settingsSignOutDeviceTitle(u"MacBook"_qs) << u"MacBookdan chiqilsinmi?"_qs;
        QTest::newRow("moved to board") << l->taskMovedToBoard(u"WEB-7"_qs) << u"WEB-7 \u201cVazifalar\u201dga o'tkazildi"_qs;
        // Apostrophes: U+0027 everywhere but three texts.
        QTest::newRow("copy failed") << l->chatCopyFailed() << u"Nusxalab bo\u2018lmadi"_qs;
        QTest::newRow("member") << l->commonMember() << u"A'zo"_qs;
        // The product's name.
        QTest::newRow("tray open") << l->trayOpen() << u"Velmorani ochish"_qs;
        // This template sets the suffix off with an apostrophe, Velmora'ga, while the tray text
        // above joins it, Velmorani. Both spellings are expected, so unifying them fails a row.
        QTest::newRow("sign-up title") << l->signupTitle() << u"Velmora'ga qo'shiling"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"Bu qurilmada Velmora'dan chiqilsinmi?"_qs;
        QTest::newRow("no account") << l->noAccount() << u"Velmora'da yangimisiz?"_qs;
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora ishlab turibdi"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 chiqdi"_qs;
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"Velmora oldinda bo'lmaganda: yangi xabarlar, vazifalar va so'rovlar."_qs;
        QTest::newRow("remove photo") << l->settingsRemovePhoto() << u"Olib tashlash"_qs;
        QTest::newRow("delete") << l->deleteLabel() << u"O'chirish"_qs;
        // Its own text, not the one of taskDeleteTitle.
        QTest::newRow("remove title") << l->portRemoveTitle(u"Ali"_qs) << u"Ali chiqarilsinmi?"_qs;
    }

    void messages() { test::compareTextRow(); }

    // Both columns come from the catalogue, so these rows demand equal texts without fixing the
    // wording. The delete row, for example, ties settingsDisable() to deleteLabel(), which
    // messages_data() pins as O'chirish.
    void sharedTexts_data()
    {
        test::addTextColumns();
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        QTest::newRow("cancel") << l->cancel() << l->portDiscard();
        QTest::newRow("delete") << l->deleteLabel() << l->settingsDisable();
        QTest::newRow("done") << l->commonDone() << l->portAnalyticsCompleted();
        QTest::newRow("done tab") << l->taskTabDone() << l->portAnalyticsCompleted();
        QTest::newRow("log out") << l->logOut() << l->trayQuit();
        QTest::newRow("sign out") << l->settingsSignOut() << l->trayQuit();
        QTest::newRow("reset") << l->resetTitle() << l->settingsEventReset();
        QTest::newRow("visibility") << l->portVisibility() << l->settingsAppearance();
        QTest::newRow("all") << l->commonAll() << l->commonAll2();
    }

    void sharedTexts() { test::compareTextRow(); }
};

// No application object is created, so the checks can't lean on one; the lookups name their locale
// explicitly.
QTEST_APPLESS_MAIN(TestL10nUz)
#include "test_l10n_uz.moc"
