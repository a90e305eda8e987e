/*
 * Checks the Turkish catalogue: lookup, the single plural form, argument order, and words shared
 * between keys. The rows call the catalogue while they are built and store finished text, so the
 * compare slots need no knowledge of the messages. Expected texts are written out in
 * messages_data, while sharedTexts_data sets one key against another. The source builds into a
 * test program of its own, with its own main.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

// The catalogue is looked up when the object is constructed, so the data slots can already read
// texts from it.
class TestL10nTr : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"tr");

private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"tr"_qs;
        QTest::newRow("country") << u"tr_TR"_qs;
        // A country other than Turkey, with a hyphen, must still lead to the same catalogue.
        QTest::newRow("other country") << u"tr-CY"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"tr"_qs);
    }

    // Hands over the catalogue itself and not a row, so this slot needs no data slot.
    void oneFormForEveryCount() { test::checkSingleFormForEveryCount(*l); }

    void messages_data()
    {
        test::addTextColumns();
        // Turkish keeps the noun in the singular after a number, so 0, 1 and 21 differ in the
        // digits alone.
        QTest::newRow("days ago 0") << l->daysAgo(0) << u"0 gün önce"_qs;
        QTest::newRow("days ago 1") << l->daysAgo(1) << u"1 gün önce"_qs;
        QTest::newRow("days ago 21") << l->daysAgo(21) << u"21 gün önce"_qs;
        QTest::newRow("sessions 1") << l->settingsSessionsCount(1) << u"1 cihazda giriş yapıldı"_qs;
        QTest::newRow("unread 1200, no grouping") << l->chatUnread(1200) << u"1200 okunmamış mesaj"_qs;
        // The fraction is kept and printed with a point, not with the Turkish decimal comma.
        QTest::newRow("open count is a number") << l->portAnalyticsOpenCount(2.5) << u"2.5 açık"_qs;
        QTest::newRow("uploading 1") << l->portUploading(1) << u"1 yükleniyor\u2026"_qs;
        QTest::newRow("running hint 1") << l->taskTimersRunningHint(1) << u"zamanlayıcı çalışıyor"_qs;
        // The number is not shown, so 4 must give exactly the text that 1 gives.
        QTest::newRow("running hint 4") << l->taskTimersRunningHint(4) << u"zamanlayıcı çalışıyor"_qs;
        QTest::newRow("tasks hint 1") << l->taskTimersTasksHint(1) << u"süre kaydedilen görev"_qs;
        // Count of tasks first, then the done number.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"5 görevden 3 tanesi tamamlandı"_qs;
        // The count is the second argument but comes first in the text: a done number of 0 and a
        // count of 1 read as 1, then 0.
        QTest::newRow("progress 0 of 1") << l->taskProgressHint(u"0"_qs, 1) << u"1 görevden 0 tanesi tamamlandı"_qs;
        // Percent sign before the number.
        QTest::newRow("person stat") << l->taskPersonStat(u"4"_qs, u"50"_qs) << u"Açık: 4 · %50 tamamlandı"_qs;
        // The template supplies the percent sign, so the caller passes a bare 5; the fee is passed
        // in too and not calculated.
        QTest::newRow("close fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                                   << u"Ödenen: 900 USD, Velmora hizmet bedeli %5 = 45 USD"_qs;
        // Second argument first.
        QTest::newRow("paid of") << l->portPaidOf(u"30"_qs, u"100"_qs) << u"100 içinden 30"_qs;
        // The role is the first argument and the port the second, but the sentence begins with the
        // port.
        QTest::newRow("offer for role") << l->portOfferForRole(u"Tasarımcı"_qs, u"Alfa"_qs) << u"Alfa portu için Tasarımcı"_qs;
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"Açık: 7 · Tamamlanan: 5"_qs;
        // The case ending sits on the word for port and not on the inserted name, so the template
        // needs no suffix that depends on the name.
        QTest::newRow("accept message") << l->portAcceptMessage(u"Ada"_qs, u"Alfa"_qs, u"Tasarımcı"_qs)
                                        << u"Ada, Alfa portuna Tasarımcı olarak katılacak."_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"Fiyat, USD"_qs;
        // The step comes from the call, but the total is the fixed 3; passing 5 makes a text that
        // uses the argument fail.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"Adım 2/3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"En fazla 10 görsel."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"Bir göreve en fazla 10 görsel eklenebilir."_qs;
        // The text begins with the slash, so the used amount has to be placed in front of it by
        // whoever shows it.
        QTest::newRow("storage of") << l->settingsStorageOf(u"5 GB"_qs) << u"/ 5 GB"_qs;
        QTest::newRow("username") << l->settingsUsernameConfirmTitle(u"ada"_qs)
                                  << u"Kullanıcı adı @ada olarak değiştirilsin mi?"_qs;
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"\u201cab\u201d ile eşleşen sohbet yok."_qs;
        QTest::newRow("spent seconds") << l->taskSpentSeconds(u"40"_qs) << u"40 sn"_qs;
        QTest::newRow("member you") << l->chatMemberYou(u"Ada"_qs) << u"Ada (siz)"_qs;
        // The product's name, with its case endings.
        QTest::newRow("sign-up title") << l->signupTitle() << u"Velmora'a katılın"_qs;
        // The apostrophe here is the typographic one, while the sign-up title and the log-out
        // question have the plain one. The comparison is exact, so the two must not be swapped.
        QTest::newRow("tray open") << l->trayOpen() << u"Velmora\u2019ı aç"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"Bu cihazda Velmora'dan çıkış yapılsın mı?"_qs;
        QTest::newRow("no account") << l->noAccount() << u"Velmora'da yeni misiniz?"_qs;
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora çalışmaya devam ediyor"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 yayınlandı"_qs;
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"Velmora önde değilken: yeni mesajlar, görevler ve istekler."_qs;
        QTest::newRow("delete") << l->deleteLabel() << u"Sil"_qs;
        QTest::newRow("search") << l->search() << u"Ara"_qs;
        // Its own text, not the one of taskDeleteTitle.
        QTest::newRow("remove title") << l->portRemoveTitle(u"Ada"_qs) << u"Ada çıkarılsın mı?"_qs;
    }

    void messages() { test::compareTextRow(); }

    // Fixes which keys read alike without repeating the wording, so either text of a pair can't be
    // changed alone.
    void sharedTexts_data()
    {
        test::addTextColumns();
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        QTest::newRow("discard") << l->portCreateDiscard() << l->deleteLabel();
        QTest::newRow("request") << l->commonRequestToJoin() << l->commonSendRequest();
        QTest::newRow("name") << l->portName() << l->firstName();
        // Through this row and the last one, commonCompleted, commonDone and chatCompleted all
        // share one text.
        QTest::newRow("completed") << l->commonCompleted() << l->commonDone();
        QTest::newRow("done tab") << l->taskTabDone() << l->portAnalyticsCompleted();
        QTest::newRow("waiting") << l->portWaiting() << l->portPaymentPending();
        // Both this row and the one above compare with portPaymentPending, which ties three keys
        // together.
        QTest::newRow("offer pending") << l->portOfferPending() << l->portPaymentPending();
        // Two unrelated meanings in one text: the Turkish word açık means both open and light.
        QTest::newRow("hiring open") << l->portHiringOpen() << l->themeLight();
        QTest::newRow("mine") << l->taskScopeMine() << l->portsRoleOwner();
        QTest::newRow("log out") << l->logOut() << l->settingsSignOut();
        // One word for the port badge across the screens.
        QTest::newRow("completed badge") << l->chatCompleted() << l->commonCompleted();
    }

    void sharedTexts() { test::compareTextRow(); }
};

// Supplies a main without an application object. The .moc include has to follow because the
// Q_OBJECT class is declared in this source.
QTEST_APPLESS_MAIN(TestL10nTr)
#include "test_l10n_tr.moc"
