/*
 * Checks Korean catalogue texts with the same three tables as the Japanese test: counts, templates
 * and keys that share a text. What differs is the grammar being pinned, above all particles that
 * depend on the last sound of the word before them while the template's text is fixed. The rows
 * also record the tone, polite in conversation and formal in announcements. The fixture holds the
 * catalogue, and the table slots read from it before the comparisons run.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

class TestL10nKo : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"ko");

private slots:
    // The last row has a script as well as a region. Both subtags have to be disregarded for the
    // lookup to arrive at ko.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"ko"_qs;
        QTest::newRow("south korea") << u"ko_KR"_qs;
        QTest::newRow("script and region") << u"ko-Kore-KR"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        test::checkLookup(locale, u"ko"_qs);
    }

    // As in Japanese, one wording serves every number, so no singular may appear for 1.
    void oneFormForEveryCount() { test::checkSingleFormForEveryCount(*l); }

    // The rows for 0, 1, 2, 21 and 101 differ in their digits alone, with the counter joined to
    // the number.
    void plurals_data()
    {
        test::addTextColumns();
        QTest::newRow("days 0") << l->commonDaysCount(0) << u"0일"_qs;
        QTest::newRow("days 1") << l->commonDaysCount(1) << u"1일"_qs;
        QTest::newRow("days 2") << l->commonDaysCount(2) << u"2일"_qs;
        QTest::newRow("days 21") << l->commonDaysCount(21) << u"21일"_qs;
        QTest::newRow("days 101") << l->commonDaysCount(101) << u"101일"_qs;
        QTest::newRow("unread 1") << l->chatUnread(1) << u"읽지 않은 메시지 1개"_qs;
        QTest::newRow("days ago 3") << l->daysAgo(3) << u"3일 전"_qs;
        // The number is not part of this text, so 1 and 5 give identical strings.
        QTest::newRow("running hint 1") << l->taskTimersRunningHint(1) << u"타이머 실행 중"_qs;
        QTest::newRow("running hint 5") << l->taskTimersRunningHint(5) << u"타이머 실행 중"_qs;
        QTest::newRow("tasks hint 0") << l->taskTimersTasksHint(0) << u"시간이 기록된 작업"_qs;
        QTest::newRow("sessions 1000, no grouping") << l->settingsSessionsCount(1000) << u"1000대 기기에서 로그인 중"_qs;
        // A fraction takes the same counter as a whole number: 2.5 is followed directly by 개.
        QTest::newRow("open count is a number") << l->portAnalyticsOpenCount(2.5) << u"2.5개 진행 중"_qs;
        // The count of tasks comes before the number done.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"작업 5개 중 3개 완료"_qs;
    }

    // Shares its helper with templates() and sharedTexts(), so the three differ in their tables
    // only.
    void plurals() { test::compareTextRow(); }

    void templates_data()
    {
        test::addTextColumns();
        // Arguments in another order than English.
        QTest::newRow("paid of") << l->portPaidOf(u"40"_qs, u"100"_qs) << u"100 중 40"_qs;
        // The time, passed second, moves to the front and is followed directly by 에. The amount
        // comes after it.
        QTest::newRow("payment waiting") << l->portPaymentWaiting(u"100 USD"_qs, u"5분 전"_qs)
                                         << u"5분 전에 시작한 100 USD 결제가 결제 시스템의 확인을 기다리고 있어요."_qs;
        // 5 is the number done and 7 the number open, and the open one is shown first.
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"열림 7 · 완료 5"_qs;
        // The subject particle 이 is attached to the honorific 님, not to the name, so it is right
        // whatever sound the name ends in.
        QTest::newRow("accept message") << l->portAcceptMessage(u"민준"_qs, u"Design"_qs, u"Lead"_qs)
                                        << u"민준님이 Design에 Lead 역할로 참여해요."_qs;
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"금액, USD"_qs;
        // The total is fixed at 3, so the 5 passed in leaves no trace.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"2/3단계"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"최대 10개."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"작업에는 이미지를 최대 10개까지 첨부할 수 있어요."_qs;
        // Particles are fixed text; both forms where the word decides.
        QTest::newRow("username confirm") << l->settingsUsernameConfirmTitle(u"mina"_qs)
                                          << u"사용자 이름을 @mina(으)로 변경할까요?"_qs;
        // The particle 와 is part of the template and does not adapt to the search text. The curly
        // quotes are written as escapes to tell them from straight ones.
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"\u201cab\u201d와 일치하는 대화가 없어요."_qs;
        // The brackets are the narrow ASCII ones, where the Japanese text uses full-width ones.
        QTest::newRow("member you") << l->chatMemberYou(u"민준"_qs) << u"민준(나)"_qs;
        QTest::newRow("offer for role") << l->portOfferForRole(u"민준"_qs, u"Alpha"_qs) << u"민준님 · Alpha"_qs;
        QTest::newRow("fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                             << u"900 USD 지급, Velmora 수수료 5% = 45 USD"_qs;
        QTest::newRow("uploaded") << l->portUploaded(u"brief.pdf"_qs, u"DOC-3"_qs) << u"brief.pdf 업로드됨 (DOC-3)"_qs;
        // Formal style where the sentence is an announcement.
        QTest::newRow("invited to") << l->portInvitedTo(u"Alpha"_qs) << u"Alpha에 초대되었습니다"_qs;
        // The particle 가 suits a word ending in a vowel, as Velmora does. A name ending in a
        // consonant would need 이, so the name cannot simply be swapped in such texts.
        QTest::newRow("still running") << l->desktopStillRunning() << u"Velmora가 계속 실행 중입니다"_qs;
        // The number is followed by the noun 버전, so the particle after it does not depend on how
        // the version is read aloud.
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Velmora 2.1.0 버전이 나왔습니다"_qs;
        // The product's name, a particle right after it.
        QTest::newRow("no account") << l->noAccount() << u"Velmora가 처음이세요?"_qs;
        QTest::newRow("tray open") << l->trayOpen() << u"Velmora 열기"_qs;
        QTest::newRow("log out confirm") << l->logOutConfirm() << u"이 기기에서 Velmora 로그아웃할까요?"_qs;
    }

    void templates() { test::compareTextRow(); }

    // These rows compare catalogue texts with each other, so a change of wording passes as long as
    // both keys are changed together.
    void sharedTexts_data()
    {
        test::addTextColumns();
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("copy key") << l->portCopyKey(u"#12"_qs) << l->chatCopyFile(u"#12"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        QTest::newRow("completed") << l->chatCompleted() << l->taskTabDone();
        QTest::newRow("discard") << l->portCreateDiscard() << l->deleteLabel();
        QTest::newRow("pending") << l->portWaiting() << l->portPaymentPending();
        QTest::newRow("declined") << l->portOfferDeclined() << l->portStageRejected();
        // portName shares its text with the first name here, and with the last name in French.
        // Such pairs hold for one language and should not be copied to another.
        QTest::newRow("first name") << l->firstName() << l->portName();
        QTest::newRow("log out") << l->logOut() << l->settingsSignOut();
        // The partner of updateNow is portUpdated here but taskUpdated in Japanese.
        QTest::newRow("update now") << l->updateNow() << l->portUpdated();
        // One word for one thing across the screens.
        QTest::newRow("pause") << l->taskPause() << l->portPause();
        QTest::newRow("paid") << l->portPaid() << l->portPaymentPaid();
        // The expected text starts with the label of the free plan, so renaming the plan without
        // this sentence fails. The particle 와 after it is fixed and has to fit the new name too.
        QTest::newRow("compare names the plan") << l->settingsCompare() << l->settingsPlanFree() + u"와 Premium 비교"_qs;
    }

    void sharedTexts() { test::compareTextRow(); }
};

// The main() made here runs the slots in the order they are declared, with no application object.
QTEST_APPLESS_MAIN(TestL10nKo)
#include "test_l10n_ko.moc"
