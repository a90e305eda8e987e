/*
 * Checks the Arabic catalogue: which locale names reach it, which plural form a count picks, and
 * how finished texts read. The catalogue is looked up once and shared by the tests.
 * messages_data() already calls it while building its table, so messages() merely compares two
 * strings. The last test sweeps the texts of all keys in the catalogue index for characters that
 * must not occur, which covers keys that have no row of their own.
 */
#include <QTest>

#include "l10n/catalogue_test_support.h"

using namespace velmora;

// The member l is filled when the test object is constructed, ahead of every slot, so the data
// functions can use it too.
class TestL10nAr : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"ar");

private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"ar"_qs;
        QTest::newRow("country") << u"ar_EG"_qs;
        // A hyphen must work as well as the underscore in the row above.
        QTest::newRow("other country") << u"ar-SA"_qs;
    }

    // The catalogue found must name itself plain ar, not the longer locale it was asked for.
    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"ar"_qs);
    }

    void daysCount_data()
    {
        // The column type, the row values and QFETCH must agree exactly, hence the qint64 casts; a
        // bare 0 would be an int and be rejected.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // Zero prints its digit with the same noun as 100 does, while 1 and 2 below are written in
        // words without a digit.
        QTest::newRow("0 zero") << qint64(0) << u"0 يوم"_qs;
        QTest::newRow("1 one, in words") << qint64(1) << u"يوم واحد"_qs;
        QTest::newRow("2 two, in words") << qint64(2) << u"يومان"_qs;
        // Few and many go by the remainder after dividing by 100: 3 to 10 is few, 11 to 99 is
        // many. These four rows stand at the edges of both ranges.
        QTest::newRow("3 few") << qint64(3) << u"3 أيام"_qs;
        QTest::newRow("10 few") << qint64(10) << u"10 أيام"_qs;
        QTest::newRow("11 many") << qint64(11) << u"11 يومًا"_qs;
        QTest::newRow("99 many") << qint64(99) << u"99 يومًا"_qs;
        // 100, 101 and 102 leave 0, 1 and 2, which are neither few nor many. The forms for one and
        // two match the whole number, not the remainder, so all three fall to other.
        QTest::newRow("100 other") << qint64(100) << u"100 يوم"_qs;
        QTest::newRow("101 other") << qint64(101) << u"101 يوم"_qs;
        QTest::newRow("102 other, not two") << qint64(102) << u"102 يوم"_qs;
        // 103 leaves 3 and is few again; 111 leaves 11 and is many.
        QTest::newRow("103 few") << qint64(103) << u"103 أيام"_qs;
        QTest::newRow("111 many") << qint64(111) << u"111 يومًا"_qs;
    }

    void daysCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(l->commonDaysCount(count), expected);
    }

    // The texts are produced here, while the table is built, so each row holds two finished
    // strings.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unread 1") << l->chatUnread(1) << u"رسالة واحدة غير مقروءة"_qs;
        QTest::newRow("unread 2") << l->chatUnread(2) << u"رسالتان غير مقروءتين"_qs;
        QTest::newRow("unread 0") << l->chatUnread(0) << u"0 رسالة غير مقروءة"_qs;
        // No zero and no many form: other stands in for both.
        QTest::newRow("in days 0") << l->portInDays(0) << u"خلال 0 يومًا"_qs;
        QTest::newRow("in days 2") << l->portInDays(2) << u"خلال يومين"_qs;
        QTest::newRow("in days 7") << l->portInDays(7) << u"خلال 7 أيام"_qs;
        // By the ranges in daysCount_data() 30 and 90 would be many, yet they read like the 0 row
        // because this message has no such form.
        QTest::newRow("in days 30") << l->portInDays(30) << u"خلال 30 يومًا"_qs;
        QTest::newRow("in days 90") << l->portInDays(90) << u"خلال 90 يومًا"_qs;
        // With a single form the digit is shown even for 1, where other messages use a word.
        QTest::newRow("uploading 1, other only") << l->portUploading(1) << u"جارٍ رفع 1…"_qs;
        // This message takes a number that may have a fraction. A whole 2 prints without decimals
        // and does not turn into the word for two, and 2.5 keeps its fraction.
        QTest::newRow("open count 2, a number") << l->portAnalyticsOpenCount(2) << u"2 مفتوحة"_qs;
        QTest::newRow("open count 2.5") << l->portAnalyticsOpenCount(2.5) << u"2.5 مفتوحة"_qs;
        // These texts contain no digits; just the noun and the verb follow the count. 0 and 1 read
        // the same, while 2, 5 and 11 each have their own wording.
        QTest::newRow("running 0") << l->taskTimersRunningHint(0) << u"مؤقت يعمل"_qs;
        QTest::newRow("running 1") << l->taskTimersRunningHint(1) << u"مؤقت يعمل"_qs;
        QTest::newRow("running 2") << l->taskTimersRunningHint(2) << u"مؤقتان يعملان"_qs;
        QTest::newRow("running 5") << l->taskTimersRunningHint(5) << u"مؤقتات تعمل"_qs;
        QTest::newRow("running 11") << l->taskTimersRunningHint(11) << u"مؤقتًا يعمل"_qs;
        // The second argument, the total, picks the form; the first is inserted as text. So 3 of 1
        // ends in the words for one task, and 3 of 5 prints the 5.
        QTest::newRow("progress 3 of 1") << l->taskProgressHint(u"3"_qs, 1) << u"اكتمل 3 من أصل مهمة واحدة"_qs;
        QTest::newRow("progress 3 of 2") << l->taskProgressHint(u"3"_qs, 2) << u"اكتمل 3 من أصل مهمتين"_qs;
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"اكتمل 3 من أصل 5 مهام"_qs;
        // 1000 must come out as four plain digits, without a thousands separator.
        QTest::newRow("sessions 1000, no grouping") << l->settingsSessionsCount(1000) << u"مسجّل الدخول على 1000 جهاز"_qs;
        QTest::newRow("resend 2") << l->settingsResendIn(2) << u"إعادة الإرسال بعد ثانيتين"_qs;
        QTest::newRow("resend 30") << l->settingsResendIn(30) << u"إعادة الإرسال بعد 30 ثانية"_qs;
        // The second argument comes first, as in English.
        QTest::newRow("board summary") << l->taskBoardSummary(u"4"_qs, u"7"_qs) << u"7 مفتوحة · 4 مكتملة"_qs;
        QTest::newRow("accept message") << l->portAcceptMessage(u"Ada"_qs, u"Alpha"_qs, u"QA"_qs)
                                        << u"سينضم Ada إلى Alpha بصفة QA."_qs;
        // The percent sign right after the inserted 5 belongs to the message and has to survive
        // the insertion of the arguments.
        QTest::newRow("close fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                                   << u"تم دفع 900 USD، رسوم Velmora 5% = 45 USD"_qs;
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"لا توجد محادثات تطابق «ab»."_qs;
        // The semicolon is the Arabic one, as noDirectionMarksOrLatinPunctuation() demands.
        QTest::newRow("phone on") << l->settingsPhoneOnHint(u"+1 555"_qs)
                                  << u"+1 555 — سجّل الدخول به؛ وتصل الرموز وإعادة تعيين كلمة المرور عبر Telegram."_qs;
        // The @ comes from the message, so the name is passed without it.
        QTest::newRow("username") << l->settingsUsernameConfirmTitle(u"ada"_qs) << u"هل تريد تغيير اسم المستخدم إلى @ada؟"_qs;
        QTest::newRow("size kb") << l->chatSizeKb(u"12"_qs) << u"12 كيلوبايت"_qs;
        QTest::newRow("spent hours") << l->taskSpentHours(u"3"_qs) << u"3 س"_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"السعر، USD"_qs;
        // The first argument is shown here and just the total is fixed: passing 2 and 5 gives step
        // 2 of 3.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"الخطوة 2 من 3"_qs;
        // Passing 12 still gives 10, in this row and the next.
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"الحد الأقصى للصور هو 10."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"الحد الأقصى لصور المهمة هو 10."_qs;
        // The product's name, in Latin letters.
        QTest::newRow("still running") << l->desktopStillRunning() << u"ما زال Velmora يعمل"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"تسجيل الخروج من Velmora على هذا الجهاز؟"_qs;
        QTest::newRow("no account") << l->noAccount() << u"جديد على Velmora؟"_qs;
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"عندما لا يكون Velmora في الواجهة: الرسائل والمهام والطلبات الجديدة."_qs;
        QTest::newRow("sign-up title") << l->signupTitle() << u"انضم إلى Velmora"_qs;
        QTest::newRow("tray open") << l->trayOpen() << u"فتح Velmora"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"يتوفر Velmora 2.1.0"_qs;
        QTest::newRow("delete") << l->deleteLabel() << u"حذف"_qs;
        QTest::newRow("copy") << l->commonCopy() << u"نسخ"_qs;
        // Keys that share one text.
        QTest::newRow("shared: delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        // Both sides come from the catalogue, so these rows fix no wording, just that the two keys
        // agree. Rewording one key means rewording its partner.
        QTest::newRow("shared: copy") << l->portCopyKey(u"D-2"_qs) << l->chatCopyFile(u"D-2"_qs);
        QTest::newRow("shared: from / of") << l->portOfferFrom(u"Ada"_qs) << l->settingsStorageOf(u"Ada"_qs);
        QTest::newRow("shared: next") << l->continueLabel() << l->portNext();
        QTest::newRow("shared: completed") << l->chatCompleted() << l->taskDone();
        QTest::newRow("shared: completed tab") << l->portAnalyticsCompleted() << l->taskTabDone();
        QTest::newRow("shared: image") << l->chatPhoto() << l->commonImage();
        QTest::newRow("shared: now") << l->justNow() << l->taskTimersNow();
        QTest::newRow("shared: offer / view") << l->portOffer() << l->portView();
        QTest::newRow("shared: roles") << l->portOpenRoles() << l->portRolesLabel();
        QTest::newRow("shared: general / public") << l->portSettingsGeneral() << l->portVisibilityPublic();
        QTest::newRow("shared: reset") << l->resetTitle() << l->settingsEventReset();
        QTest::newRow("shared: this device") << l->settingsThisDevice() << l->settingsThisDeviceName();
        QTest::newRow("shared: mine") << l->taskScopeMine() << l->taskScreenTitle();
        QTest::newRow("shared: decline") << l->commonDecline() << l->portReject();
        // A text that names a label says it as the label does.
        QTest::newRow("reject names its stage") << l->portRejectMessage() << u"سينتقل الطلب إلى «"_qs + l->portStageRejected() + u"»."_qs;
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Texts are written right to left by the text engine alone: no direction
    // marks or isolates, and Arabic rather than Latin punctuation.
    void noDirectionMarksOrLatinPunctuation()
    {
        // The full stop is not in the list, since Arabic uses the same one, as expected texts
        // above show.
        static const QString forbidden = u"\u200e\u200f\u061c\u2066\u2067\u2068\u2069,;?"_qs;
        // The six counts reach each plural form once: zero, one, two, few, many and other. The
        // inserted letters A, B and C are not forbidden themselves, so a hit comes from the
        // message. The first hit ends the test and names its key.
        for (const auto &[key, text] : test::allTexts(*l, {0, 1, 2, 5, 11, 100})) {
            for (QChar ch : forbidden)
                QVERIFY2(!text.contains(ch), qPrintable(key + u": "_qs + text));
        }
    }
};

// Creates no application object. That is enough because nothing here waits for events; a test that
// does would need another main macro.
QTEST_APPLESS_MAIN(TestL10nAr)
#include "test_l10n_ar.moc"
