/*
 * Checks Japanese catalogue texts in three tables, for counts, for templates with arguments and
 * for keys that must read alike. Each table fills the same two text columns and its test hands
 * over to the same helper, so a new case needs only a new row. The expected strings also fix
 * details that are easy to lose in editing: full-width punctuation, spaces around Latin words and
 * the order of the arguments.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

class TestL10nJa : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"ja");

private slots:
    // The region may follow an underscore or a hyphen; both spellings must find the same catalogue
    // as the bare code.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"ja"_qs;
        QTest::newRow("japan") << u"ja_JP"_qs;
        QTest::newRow("dash") << u"ja-JP"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"ja"_qs);
    }

    // Japanese nouns do not change with number, so a count may alter the digits but not the words
    // around them. The table below shows the rule on single texts.
    void oneFormForEveryCount() { test::checkSingleFormForEveryCount(*l); }

    void plurals_data()
    {
        // The columns must exist before the first row is added, so this call stays at the top of
        // each table.
        test::addTextColumns();
        QTest::newRow("days 0") << l->commonDaysCount(0) << u"0日"_qs;
        QTest::newRow("days 1") << l->commonDaysCount(1) << u"1日"_qs;
        QTest::newRow("days 2") << l->commonDaysCount(2) << u"2日"_qs;
        // Counts such as 21 and 101 take a form of their own in some languages; here they read
        // like any other number.
        QTest::newRow("days 21") << l->commonDaysCount(21) << u"21日"_qs;
        QTest::newRow("days 101") << l->commonDaysCount(101) << u"101日"_qs;
        QTest::newRow("unread 1") << l->chatUnread(1) << u"未読メッセージ1件"_qs;
        // "In 7 days" keeps its space, "3 days ago" joins the count.
        QTest::newRow("in days, spaced") << l->portInDays(7) << u"7 日後"_qs;
        QTest::newRow("days ago, joined") << l->daysAgo(3) << u"3日前"_qs;
        // The text leaves out its count, so 1 and 7 must give the very same string.
        QTest::newRow("running hint 1") << l->taskTimersRunningHint(1) << u"実行中のタイマー"_qs;
        QTest::newRow("running hint 7") << l->taskTimersRunningHint(7) << u"実行中のタイマー"_qs;
        QTest::newRow("tasks hint 0") << l->taskTimersTasksHint(0) << u"時間記録のあるタスク"_qs;
        QTest::newRow("sessions 1000, no grouping") << l->settingsSessionsCount(1000)
                                                    << u"1000台のデバイスでサインイン中"_qs;
        // The parameter accepts fractions, and 2.5 follows the label instead of being joined to a
        // counter word.
        QTest::newRow("open count is a number") << l->portAnalyticsOpenCount(2.5) << u"未完了 2.5"_qs;
        // The count of tasks comes before the number done.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"5件のタスクのうち 3 件完了"_qs;
    }

    // Runs once per row of plurals_data, after the whole table has been built.
    void plurals() { test::compareTextRow(); }

    void templates_data()
    {
        test::addTextColumns();
        // Arguments in another order than English.
        QTest::newRow("accept message") << l->portAcceptMessage(u"Member"_qs, u"Design"_qs, u"Lead"_qs)
                                        << u"Member さんが Lead として Design に参加します。"_qs;
        // The total comes first: 40 and 100 go in, "100 中 40" comes out. Filling the places in
        // argument order would turn the meaning round.
        QTest::newRow("paid of") << l->portPaidOf(u"40"_qs, u"100"_qs) << u"100 中 40"_qs;
        // The second argument opens the sentence. It arrives as finished Japanese, so the particle
        // に follows it without a space.
        QTest::newRow("payment waiting") << l->portPaymentWaiting(u"100 USD"_qs, u"5分前"_qs)
                                         << u"5分前に 100 USD の支払いを開始しました。決済システムからの確認を待っています。"_qs;
        // The first argument is the number done and the second the number open; the open one is
        // shown first.
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"未完了 7 · 完了 5"_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"価格（USD）"_qs;
        // 2 and 5 go in, 2/3 comes out: the step is shown, the total is fixed.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"ステップ 2/3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"最大 10 枚。"_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"タスクに追加できる画像は最大 10 枚です。"_qs;
        // Full-width punctuation and quotes, the honorific after a name.
        QTest::newRow("member you") << l->chatMemberYou(u"田中"_qs) << u"田中（あなた）"_qs;
        // Corner brackets do the work of quotation marks and touch the word they enclose.
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"「ab」に一致する会話はありません。"_qs;
        // A space separates the name from さん, and the question mark is the full-width one.
        QTest::newRow("invite cancel") << l->portInviteCancelTitle(u"田中"_qs) << u"田中 さんの招待を取り消しますか？"_qs;
        QTest::newRow("invited joined") << l->portInvitedAgo(u"2日前"_qs) << u"2日前に招待"_qs;
        // The dot is the full-width ・, not the · used in the board summary.
        QTest::newRow("offer badge") << l->portOfferBadge(u"500 USD"_qs) << u"オファー 500 USD・回答待ち"_qs;
        // The percent sign follows its number directly, unlike in the German and French texts.
        QTest::newRow("fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                             << u"900 USD 支払い済み、Velmora 手数料 5% = 45 USD"_qs;
        QTest::newRow("spent months") << l->taskSpentMonths(u"2"_qs) << u"2か月"_qs;
        // The product's name, set off by half-width spaces.
        QTest::newRow("tray open") << l->trayOpen() << u"Velmora を開く"_qs;
        QTest::newRow("sign-up title") << l->signupTitle() << u"Velmora に参加"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"このデバイスで Velmora からログアウトしますか？"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 が利用できます"_qs;
        // A full-width colon brings its own spacing, so no space stands on either side of it.
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint()
                                     << u"Velmora が手前にないとき：新しいメッセージ、タスク、リクエスト。"_qs;
    }

    void templates() { test::compareTextRow(); }

    // Both values are read from the catalogue, so a row proves that two keys agree, not that their
    // wording is right. The last two rows build the expected text from a label and fail if the
    // label is renamed alone.
    void sharedTexts_data()
    {
        test::addTextColumns();
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        // The same sample goes to both getters, so the place of the argument is compared along
        // with the words.
        QTest::newRow("copy key") << l->portCopyKey(u"#12"_qs) << l->chatCopyFile(u"#12"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        QTest::newRow("completed") << l->chatCompleted() << l->taskDone();
        QTest::newRow("done") << l->commonDone() << l->portAnalyticsCompleted();
        QTest::newRow("members") << l->commonMembers() << l->taskTimersMember();
        QTest::newRow("owner") << l->commonOwner() << l->portsRoleOwner();
        QTest::newRow("remove photo") << l->settingsRemovePhoto() << l->deleteLabel();
        QTest::newRow("update now") << l->updateNow() << l->taskUpdated();
        QTest::newRow("set up") << l->navSettings() << l->settingsSetUp();
        // A text that names a control or a plan says it as the label does.
        QTest::newRow("done hint names reopen") << l->taskTimerDoneHint()
                                               << u"このタスクは完了しています。時間を記録するには"_qs + l->taskReopen() + u"してください。"_qs;
        // The + binds tighter than <<, so the plan's name and the literal are joined first and
        // streamed as one value.
        QTest::newRow("compare names the plan") << l->settingsCompare() << l->settingsPlanFree() + u"プランと Premium の比較"_qs;
    }

    void sharedTexts() { test::compareTextRow(); }
};

// Supplies main() without an application object; the generated .moc below it completes the
// Q_OBJECT class.
QTEST_APPLESS_MAIN(TestL10nJa)
#include "test_l10n_ja.moc"
