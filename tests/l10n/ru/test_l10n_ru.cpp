/*
 * Checks the Russian catalogue: which locale spellings lead to it, which plural form a number
 * takes, and how arguments land in the texts. Qt Test runs a slot ending in _data first to build
 * the rows, then the slot of the same name once per row. Apart from daysAgo, the message tests
 * call the catalogue while the rows are built, so a row holds two finished strings and one shared
 * comparison serves messages with quite different parameters. The source builds into a test
 * program of its own, with its own main.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/catalogue_test_support.h"

using namespace velmora;

// The catalogue is a member initialiser, so it is looked up when the test object is constructed,
// before the first slot runs. The slots share this one object and just read texts from it.
class TestL10nRu : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(u"ru");

private slots:
    // The language alone, an underscore with a country and a hyphen with a country must all lead
    // to the same catalogue. The Ukrainian row shows that the country has no say in the choice.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("bare") << u"ru"_qs;
        QTest::newRow("russia") << u"ru_RU"_qs;
        QTest::newRow("ukraine") << u"ru-UA"_qs;
    }

    void lookup()
    {
        QFETCH(QString, locale);
        // The expected name is fixed here and not a column, so a locale that should resolve to
        // another language cannot be added as a row.
        test::checkLookup(locale, u"ru"_qs);
    }

    // one: ends in 1 but not 11; few: ends in 2-4 but not 12-14; many: every other whole number.
    void daysAgo_data()
    {
        // Qt Test wants the streamed value to have exactly the column's type, hence the qint64
        // casts in the rows; a bare int literal would not match.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 many") << qint64(0) << u"0 дней назад"_qs;
        QTest::newRow("1 one") << qint64(1) << u"1 день назад"_qs;
        QTest::newRow("2 few") << qint64(2) << u"2 дня назад"_qs;
        QTest::newRow("5 many") << qint64(5) << u"5 дней назад"_qs;
        // 11 ends in 1, but 11 % 100 is 11, so the exception wins and the form is many.
        QTest::newRow("11 many") << qint64(11) << u"11 дней назад"_qs;
        // 21 % 10 is 1 and 21 % 100 is 21, outside the exception, so the singular noun returns.
        QTest::newRow("21 one") << qint64(21) << u"21 день назад"_qs;
        QTest::newRow("22 few") << qint64(22) << u"22 дня назад"_qs;
        QTest::newRow("25 many") << qint64(25) << u"25 дней назад"_qs;
        // The exception looks at the last two digits, not at the whole number: 111 % 100 is 11,
        // and for the next row 112 % 100 is 12, so both are many.
        QTest::newRow("111 many") << qint64(111) << u"111 дней назад"_qs;
        QTest::newRow("112 many") << qint64(112) << u"112 дней назад"_qs;
        QTest::newRow("1200 many, no grouping") << qint64(1200) << u"1200 дней назад"_qs;
    }

    void daysAgo()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        // The message is built inside the test here, so the row carries the raw count and not a
        // finished text.
        QCOMPARE(l->daysAgo(count), expected);
    }

    // The calls run while the rows are created, so a row takes whatever parameter types its
    // message needs and stores plain text. The columns have to be added before the first row.
    void plurals_data()
    {
        test::addTextColumns();
        // For this noun the forms one and many read the same, so 1, 21, 5 and 11 share a word and
        // the few form, shown by 3, stands out.
        QTest::newRow("people 1") << l->commonPeopleCount(1) << u"1 человек"_qs;
        QTest::newRow("people 21") << l->commonPeopleCount(21) << u"21 человек"_qs;
        QTest::newRow("people 3") << l->commonPeopleCount(3) << u"3 человека"_qs;
        QTest::newRow("people 5") << l->commonPeopleCount(5) << u"5 человек"_qs;
        QTest::newRow("people 11") << l->commonPeopleCount(11) << u"11 человек"_qs;
        QTest::newRow("unread 1") << l->chatUnread(1) << u"1 непрочитанное сообщение"_qs;
        // 14 ends in 4 but lies in the 12-14 exception, so it takes many and not few.
        QTest::newRow("unread 14") << l->chatUnread(14) << u"14 непрочитанных сообщений"_qs;
        // 21 takes the form one, with the noun in the accusative after the preposition; 30 in the
        // next row takes many.
        QTest::newRow("resend 21") << l->settingsResendIn(21) << u"Отправить снова через 21 секунду"_qs;
        QTest::newRow("resend 30") << l->settingsResendIn(30) << u"Отправить снова через 30 секунд"_qs;
        QTest::newRow("others 1") << l->settingsSignOutOthersMessage(1)
                                  << u"На 1 другом устройстве потребуется войти снова. Здесь вы останетесь в аккаунте."_qs;
        // The count picks the form, the done number stays as passed.
        QTest::newRow("progress 3 of 5") << l->taskProgressHint(u"3"_qs, 5) << u"Выполнено 3 из 5 задач"_qs;
        QTest::newRow("progress 1 of 1") << l->taskProgressHint(u"1"_qs, 1) << u"Выполнено 1 из 1 задачи"_qs;
        // The total 21 takes the form one, so the noun matches the row for a total of 1. A choice
        // made from the done number 2 would have given few.
        QTest::newRow("progress 2 of 21") << l->taskProgressHint(u"2"_qs, 21) << u"Выполнено 2 из 21 задачи"_qs;
        // The count only chooses the form.
        QTest::newRow("running 1") << l->taskTimersRunningHint(1) << u"таймер запущен"_qs;
        QTest::newRow("running 2") << l->taskTimersRunningHint(2) << u"таймера запущено"_qs;
        QTest::newRow("running 5") << l->taskTimersRunningHint(5) << u"таймеров запущено"_qs;
        // 21 selects the singular wording, and the number itself does not appear in the text.
        QTest::newRow("tasks hint 21") << l->taskTimersTasksHint(21) << u"задача со временем"_qs;
        // A number: a fraction takes the form other.
        QTest::newRow("open 21") << l->portAnalyticsOpenCount(21) << u"21 открыта"_qs;
        QTest::newRow("open 3") << l->portAnalyticsOpenCount(3) << u"3 открыто"_qs;
        // The fraction is printed with a point, not with the comma usual in Russian text.
        QTest::newRow("open 1.5") << l->portAnalyticsOpenCount(1.5) << u"1.5 открыто"_qs;
        // The wording is the same for one, few and many; across these three rows just the number
        // changes.
        QTest::newRow("uploading 1") << l->portUploading(1) << u"Загрузка: 1…"_qs;
        QTest::newRow("uploading 3") << l->portUploading(3) << u"Загрузка: 3…"_qs;
        QTest::newRow("uploading 5") << l->portUploading(5) << u"Загрузка: 5…"_qs;
    }

    void plurals() { test::compareTextRow(); }

    void templates_data()
    {
        // These messages have no count to choose a form by, so the rows check wording, argument
        // order and fixed values.
        test::addTextColumns();
        // Fixed values: the argument is taken but not shown.
        QTest::newRow("price label") << l->portPriceLabel(u"EUR"_qs) << u"Цена, USD"_qs;
        // The call passes a total of 5 on purpose different from the fixed 3, so a text that used
        // the argument would fail. The step number 2 is still taken from the call.
        QTest::newRow("step of") << l->portStepOf(u"2"_qs, u"5"_qs) << u"Шаг 2 из 3"_qs;
        QTest::newRow("images hint") << l->taskImagesHint(u"12"_qs) << u"До 10 изображений."_qs;
        QTest::newRow("images limit") << l->taskImagesLimit(u"12"_qs) << u"К задаче можно прикрепить до 10 изображений."_qs;
        // The first argument is the done number and the second the open one, but the text shows
        // open first: 5 and 7 come out as 7, then 5.
        QTest::newRow("board summary") << l->taskBoardSummary(u"5"_qs, u"7"_qs) << u"Открыто: 7 · Готово: 5"_qs;
        // Names and the role are inserted as given, without Russian case endings, so the sentence
        // has to be worded around the nominative.
        QTest::newRow("accept message") << l->portAcceptMessage(u"Анна"_qs, u"Alpha"_qs, u"Дизайнер"_qs)
                                        << u"Анна вступит в порт Alpha на роль Дизайнер."_qs;
        // The second argument is itself a finished phrase, so the template must read well with a
        // relative time in the middle of the sentence.
        QTest::newRow("payment waiting") << l->portPaymentWaiting(u"100 USD"_qs, u"5 минут назад"_qs)
                                         << u"Платёж 100 USD начат 5 минут назад, ждём подтверждения от платёжной системы."_qs;
        QTest::newRow("no matches") << l->chatNoMatches(u"ab"_qs) << u"По запросу «ab» чатов нет."_qs;
        // The percent sign belongs to the template and the caller passes a bare 5. The fee of 45
        // USD is passed in as well, not calculated from the other two.
        QTest::newRow("fee") << l->portClosePaidFee(u"900 USD"_qs, u"5"_qs, u"45 USD"_qs)
                             << u"Оплачено 900 USD, комиссия Velmora 5% = 45 USD"_qs;
        QTest::newRow("spent years") << l->taskSpentYears(u"2"_qs) << u"2 г."_qs;
        QTest::newRow("update") << l->updateAvailable(u"2.1.0"_qs) << u"Доступна версия Velmora 2.1.0"_qs;
        QTest::newRow("no account") << l->noAccount() << u"Впервые на Velmora?"_qs;
        QTest::newRow("tray open") << l->trayOpen() << u"Открыть Velmora"_qs;
    }

    void templates() { test::compareTextRow(); }

    // Both columns come from the catalogue, so a row fixes that two keys read the same without
    // fixing the wording. Rewording one key of a pair means rewording the other too.
    void sharedTexts_data()
    {
        test::addTextColumns();
        // Both sides get the same argument; with different ones the titles would differ even if
        // the templates match. Together with the next row this ties three keys to one text.
        QTest::newRow("delete named") << l->deleteNamedTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("remove title") << l->portRemoveTitle(u"X-1"_qs) << l->taskDeleteTitle(u"X-1"_qs);
        QTest::newRow("next") << l->continueLabel() << l->portNext();
        QTest::newRow("quit") << l->trayQuit() << l->settingsSignOut();
        // With the row above, this makes logOut, trayQuit and settingsSignOut one text, so the
        // three have to change together.
        QTest::newRow("log out") << l->logOut() << l->trayQuit();
        QTest::newRow("mine") << l->taskScopeMine() << l->portsRoleOwner();
        QTest::newRow("everyone") << l->taskTimersEveryone() << l->commonAll2();
        QTest::newRow("story") << l->taskTypeStory() << l->portOfferHistory();
        QTest::newRow("remove") << l->portRemove() << l->deleteLabel();
        // One word for one thing across the screens.
        QTest::newRow("completed badge") << l->commonCompleted() << l->chatCompleted();
        // The right side is put together from the free plan's own name, so renaming that plan
        // without changing settingsCompare fails here.
        QTest::newRow("compare names the plan") << l->settingsCompare() << l->settingsPlanFree() + u" и Premium"_qs;
    }

    void sharedTexts() { test::compareTextRow(); }
};

// Creates a main that runs the class without an application object. The .moc include after it is
// needed because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestL10nRu)
#include "test_l10n_ru.moc"
