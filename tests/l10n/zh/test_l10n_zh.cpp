/*
 * Checks the Chinese catalogue row by row: locale names, count handling, exact wording and pairs
 * of messages that must read alike. The fixture looks the catalogue up once and keeps it for its
 * slots; data slots call it to fill the text columns, which a shared helper then compares. Much of
 * the table guards details that a tidy-up could break, such as full-width punctuation, spaces
 * around placeholders and argument order.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

class TestL10nZh : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"zh");

private slots:
    // Every script and region gets the one Simplified Chinese catalogue.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"zh"_qs;
        QTest::newRow("mainland") << u"zh_CN"_qs;
        QTest::newRow("taiwan") << u"zh_TW"_qs;
        // A hyphenated name with a Traditional script subtag still expects zh; the script does not
        // select another catalogue.
        QTest::newRow("script and region") << u"zh-Hant-HK"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"zh"_qs);
    }

    void oneFormForEveryCount() { test::checkSingleFormForEveryCount(*l); }

    void messages_data()
    {
        test::addTextColumns();
        QTest::newRow("days ago 0") << l->daysAgo(0) << u"0 天前"_qs;
        QTest::newRow("days ago 1") << l->daysAgo(1) << u"1 天前"_qs;
        QTest::newRow("days ago 21") << l->daysAgo(21) << u"21 天前"_qs;
        QTest::newRow("members 1200, no grouping") << l->commonMembersCount(1200) << u"1200 名成员"_qs;
        QTest::newRow("open count is a number") << l->portAnalyticsOpenCount(2.5) << u"未完成 2.5"_qs;
        QTest::newRow("uploading 1") << l->portUploading(1) << u"正在上传 1 个…"_qs;
        // The text opens with a measure word and holds no number, so a count of 1 and one of 4
        // give the same string.
        QTest::newRow("running hint 1") << l->taskTimersRunningHint(1) << u"个计时器运行中"_qs;
        QTest::newRow("running hint 4") << l->taskTimersRunningHint(4) << u"个计时器运行中"_qs;
        QTest::newRow("tasks hint") << l->taskTimersTasksHint(2) << u"个有计时的任务"_qs;
        // Count of tasks first, then the done number.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"共 5 个任务，已完成 3 个"_qs;
        // Arguments in another order than English.
        QTest::newRow("accept message") << l->portAcceptMessage(u"N"_qs, u"P"_qs, u"R"_qs) << u"N 将以 R 身份加入 P。"_qs;
        // The time, passed second, opens the sentence. It is inserted as given, so the caller
        // supplies the whole phrase, 5 分钟前 with its own space.
        QTest::newRow("payment waiting") << l->portPaymentWaiting(u"100 USD"_qs, u"5 分钟前"_qs)
                                         << u"5 分钟前发起了 100 USD 的付款，正在等待支付系统确认。"_qs;
        // Done is passed first and open second, yet open is shown first: 5 and 7 become 7 open, 5
        // done.
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"7 个进行中 · 5 个已完成"_qs;
        QTest::newRow("offer for role") << l->portOfferForRole(u"设计师"_qs, u"Alpha"_qs) << u"设计师，Alpha"_qs;
        QTest::newRow("paid of") << l->portPaidOf(u"30"_qs, u"100"_qs) << u"30 / 100"_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"价格，USD"_qs;
        // The step is taken from the call but the total is not: 2 and 5 give step 2 of 3.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"第 2 步，共 3 步"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"最多 10 张图片。"_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"每个任务最多可添加 10 张图片。"_qs;
        // Spacing: most templates put a space beside a placeholder, some join it.
        QTest::newRow("price") << l->commonPortPricePrice(u"500 USD"_qs) << u"Port 价格：500 USD"_qs;
        // The doubled 难 is right: the argument 困难 ends with it and the template's 难度 begins with
        // it.
        QTest::newRow("level joined") << l->taskLevelOf(u"困难"_qs) << u"困难难度"_qs;
        QTest::newRow("invited joined") << l->portInvitedAgo(u"2 天前"_qs) << u"2 天前邀请"_qs;
        QTest::newRow("member you") << l->chatMemberYou(u"李雷"_qs) << u"李雷（您）"_qs;
        // The escapes are curly quotes, which touch the inserted text on both sides; ASCII quotes
        // would not match.
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"没有匹配\u201cab\u201d的会话。"_qs;
        QTest::newRow("fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                             << u"已发放 900 USD，Velmora 手续费 5% = 45 USD"_qs;
        QTest::newRow("roles placeholder keeps its ASCII comma") << l->portRolesPlaceholder() << u"前端工程师, 设计师"_qs;
        // The product's name, set off by a space.
        QTest::newRow("tray open") << l->trayOpen() << u"打开 Velmora"_qs;
        QTest::newRow("sign-up title") << l->signupTitle() << u"加入 Velmora"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"要在此设备上退出 Velmora 吗？"_qs;
        QTest::newRow("no account") << l->noAccount() << u"初次使用 Velmora？"_qs;
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora 仍在运行"_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 已发布"_qs;
        QTest::newRow("alerts hint") << l->settingsDesktopAlertsHint() << u"当 Velmora 不在前台时：新消息、任务和请求。"_qs;
        QTest::newRow("update now") << l->updateNow() << u"更新"_qs;
        // Its own text, not the one of taskDeleteTitle.
        QTest::newRow("remove title") << l->portRemoveTitle(u"李雷"_qs) << u"移除 李雷？"_qs;
    }

    void messages() { test::compareTextRow(); }

    void sharedTexts_data()
    {
        test::addTextColumns();
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("copy key") << l->portCopyKey(u"#12"_qs) << l->chatCopyFile(u"#12"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        // Chinese nouns do not inflect for number, so the singular label and the plural navigation
        // entry can share one text. The members row below rests on the same point.
        QTest::newRow("port") << l->commonPort() << l->navPorts();
        QTest::newRow("done") << l->commonDone() << l->taskDone();
        QTest::newRow("chat completed") << l->chatCompleted() << l->taskDone();
        // A group of its own: no row links this pair to commonDone() and chatCompleted(), which
        // are tied to taskDone(), so the two groups may differ.
        QTest::newRow("done tab") << l->taskTabDone() << l->portAnalyticsCompleted();
        QTest::newRow("members") << l->commonMembers() << l->taskTimersMember();
        QTest::newRow("tracked") << l->taskTimersTracked() << l->taskTimersPeopleHint();
        QTest::newRow("this device") << l->settingsThisDevice() << l->settingsThisDeviceName();
        // The noun for settings and the verb to set up are the same word in Chinese.
        QTest::newRow("set up") << l->navSettings() << l->settingsSetUp();
    }

    void sharedTexts() { test::compareTextRow(); }
};

QTEST_APPLESS_MAIN(TestL10nZh)
#include "test_l10n_zh.moc"
