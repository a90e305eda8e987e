/*
 * Checks the calendar sheet and the form field that opens it. One group of tests covers pure date
 * arithmetic through static functions of DateSheet: first weekday, leading cells, row count and
 * year scroll offset. Another builds sheets through the sheet() helper with a faked today and
 * checks the month, the allowed range, the language and the reported results. The last group
 * places a DateField in a hosted app, opens its modal, and follows a pick, a clear or a dismissal
 * back to the field's callback. init() and cleanup() give every test its own app and remove
 * leftover modals, since the modal stack is reached through static functions.
 */
#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/date/date_field.h"
#include "core/widgets/date/date_picker_sheet.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/controls/pressable.h"
#include "support/app_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace velmora;

class TestDatePicker : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // Fixed, so that results do not depend on the day of the run. The opening month and the
    // default range are checked against this date.
    QDate m_today{2030, 5, 15};
    std::vector<DatePickerResult> m_results;

    // Builds a sheet outside a modal, with results collected in m_results. The range and opening
    // date are optional, so a test names just what it cares about. The sheet is given a size and
    // shown, because some tests click its cells or read its scroll position.
    DateSheet *sheet(std::optional<QDate> value = std::nullopt, std::optional<QDate> first = std::nullopt,
                     std::optional<QDate> last = std::nullopt, std::optional<QDate> opensAt = std::nullopt)
    {
        auto *s = new DateSheet(value, first, last, opensAt, [this](DatePickerResult r) { m_results.push_back(r); },
                                m_app->pageSurface(), [this] { return m_today; });
        s->resize(380, 420);
        s->show();
        return s;
    }

private slots:
    // QTest uses one object for all test functions, so the members have to be reset here;
    // otherwise results of an earlier test would show up in the next.
    void init()
    {
        m_app = std::make_unique<test::HostedApp>();
        m_app->show();
        m_results.clear();
    }
    void cleanup()
    {
        // Overlays go before the app that hosts them. The loop relies on top() moving on once an
        // overlay is deleted, and it copes with several that were left open by a failed check.
        while (ModalOverlay::top())
            delete ModalOverlay::top();
        m_app.reset();
    }

    // Weekdays are numbered from Sunday as 0, so Monday is 1 and Saturday is 6. This differs from
    // QDate::dayOfWeek(), which runs from 1 for Monday to 7 for Sunday.
    void firstDayOfWeekPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("first");
        QTest::newRow("en") << "en" << 0;
        QTest::newRow("de") << "de" << 1;
        QTest::newRow("fr") << "fr" << 1;
        QTest::newRow("ar") << "ar" << 6;
        QTest::newRow("ja") << "ja" << 0;
        QTest::newRow("ko") << "ko" << 0;
        QTest::newRow("ru") << "ru" << 1;
        QTest::newRow("tr") << "tr" << 1;
        QTest::newRow("uz") << "uz" << 1;
        QTest::newRow("zh") << "zh" << 1;
    }
    void firstDayOfWeekPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, first);
        QCOMPARE(DateSheet::firstDayOfWeek(language), first);
    }

    // The lead is the number of empty cells before the first of the month, and the rows are lead
    // plus days, divided by 7 and rounded up. February 2026 has 28 days and starts on a Sunday:
    // with Sunday first 28 / 7 gives 4 rows, and with Monday first 6 + 28 = 34 cells need 5.
    void monthGrid_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("rows");
        // 1 February 2026 is a Sunday, and 2026 is not a leap year.
        QTest::newRow("starts on the first weekday") << QDate(2026, 2, 1) << 0 << 0 << 4;
        QTest::newRow("Sunday with Monday first") << QDate(2026, 2, 1) << 1 << 6 << 5;
        // Sunday comes one place after Saturday, so the lead is 1 and 29 cells spill into a fifth
        // row.
        QTest::newRow("Saturday first") << QDate(2026, 2, 1) << 6 << 1 << 5;
        // 1 March 2031 is a Saturday: 6 + 31 cells need six rows.
        QTest::newRow("six rows") << QDate(2031, 3, 1) << 0 << 6 << 6;
    }
    void monthGrid()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstDay);
        QFETCH(int, lead);
        QFETCH(int, rows);
        QCOMPARE(DateSheet::leadingCells(month, firstDay), lead);
        QCOMPARE(DateSheet::rowCount(month, firstDay), rows);
    }

    // The interface language, not the system's, and a change reaches an open picker.
    void headerFollowsTheLanguage()
    {
        m_app->window->setLocale(QLocale(QLocale::Japanese, QLocale::Japan)); // the system's
        auto *open = sheet(QDate(2026, 2, 10));
        QCOMPARE(open->weekdayLabels().first(), QString("Sun"));
        QCOMPARE(open->monthTitle(), QString("February 2026"));
        // The grid starts on Sunday: no empty cells before 1 February.
        QVERIFY(open->dayCells().front());
        QCOMPARE(open->cellOf(QDate(2026, 2, 1)), open->dayCells().front());

        // The loop takes the sheet that was already open and one created after the switch, so both
        // updating in place and building afresh are covered.
        m_app->setLanguage("de");
        for (DateSheet *s : {open, sheet(QDate(2026, 2, 10))}) {
            QCOMPARE(s->firstDayOfWeek(), 1);
            QCOMPARE(s->weekdayLabels().first(), QString("Mo"));
            QCOMPARE(s->monthTitle(), QString("Februar 2026"));
            // With Monday first, Sunday 1 February is the last cell of its row. The six slots
            // before it hold null pointers, so code that walks dayCells() has to check for null.
            QCOMPARE(int(std::count(s->dayCells().begin(), s->dayCells().begin() + 7, nullptr)), 6);
            QCOMPARE(s->cellOf(QDate(2026, 2, 1))->accessibleName(), QString("1. Februar 2026"));
        }
    }

    // The starting date is the value, else opensAt, else today, and it is then moved into the
    // range; the sheet shows that date's month as its first day. A value of 1 January 2020 with a
    // range from 5 June 2024 is moved to that day and opens June 2024.
    void opensOn_data()
    {
        QTest::addColumn<std::optional<QDate>>("value");
        QTest::addColumn<std::optional<QDate>>("first");
        QTest::addColumn<std::optional<QDate>>("last");
        QTest::addColumn<std::optional<QDate>>("opensAt");
        QTest::addColumn<QDate>("month");
        // A typed empty optional is needed, because QTest checks each cell against the column's
        // type and a bare std::nullopt has a different one.
        const std::optional<QDate> none;
        QTest::newRow("today") << none << none << none << none << QDate(2030, 5, 1);
        QTest::newRow("last before today") << none << none << std::optional(QDate(2029, 12, 3)) << none
                                           << QDate(2029, 12, 1);
        QTest::newRow("first after today") << none << std::optional(QDate(2031, 2, 9)) << none << none
                                           << QDate(2031, 2, 1);
        QTest::newRow("value before the range") << std::optional(QDate(2020, 1, 1)) << std::optional(QDate(2024, 6, 5))
                                                << none << none << QDate(2024, 6, 1);
        QTest::newRow("value after the range") << std::optional(QDate(2040, 1, 1)) << none
                                               << std::optional(QDate(2032, 8, 20)) << none << QDate(2032, 8, 1);
        QTest::newRow("opens at") << none << none << none << std::optional(QDate(2033, 9, 30)) << QDate(2033, 9, 1);
        QTest::newRow("value before opens at") << std::optional(QDate(2031, 1, 4)) << none << none
                                               << std::optional(QDate(2033, 9, 30)) << QDate(2031, 1, 1);
    }
    void opensOn()
    {
        QFETCH(std::optional<QDate>, value);
        QFETCH(std::optional<QDate>, first);
        QFETCH(std::optional<QDate>, last);
        QFETCH(std::optional<QDate>, opensAt);
        QFETCH(QDate, month);
        QCOMPARE(sheet(value, first, last, opensAt)->month(), month);
    }

    // Without limits the range runs to the end of 2040, ten years after the faked today in 2030.
    // The year tests below build on these same bounds.
    void defaultRange()
    {
        const DateRange range = sheet()->range();
        QCOMPARE(range.first, QDate(1950, 1, 1));
        QCOMPARE(range.last, QDate(2040, 12, 31));
    }

    // An arrow loses its action when the neighbouring month lies wholly outside the range. April
    // and June are still reachable although only part of each can be picked.
    void arrowsStopAtTheRange()
    {
        auto *s = sheet(std::nullopt, QDate(2030, 4, 20), QDate(2030, 6, 2));
        QVERIFY(s->previousButton()->hasAction());
        QVERIFY(s->nextButton()->hasAction());
        QVERIFY(s->previousButton()->activate());
        QCOMPARE(s->month(), QDate(2030, 4, 1));
        QVERIFY(!s->previousButton()->hasAction());
        // Days before the first one cannot be picked.
        QVERIFY(!s->cellOf(QDate(2030, 4, 19))->hasAction());
        QVERIFY(s->cellOf(QDate(2030, 4, 20))->hasAction());
        // Two steps lead from April over May to June, the last month of the range.
        s->nextButton()->activate();
        s->nextButton()->activate();
        QCOMPARE(s->month(), QDate(2030, 6, 1));
        QVERIFY(!s->nextButton()->hasAction());
        QVERIFY(!s->cellOf(QDate(2030, 6, 3))->hasAction());

        // When the range lies within one month, both arrows are dead from the start.
        auto *oneMonth = sheet(std::nullopt, QDate(2030, 5, 3), QDate(2030, 5, 28));
        QVERIFY(!oneMonth->previousButton()->hasAction());
        QVERIFY(!oneMonth->nextButton()->hasAction());
        QCOMPARE(oneMonth->previousButton()->accessibleName(), QString("Previous month"));
    }

    // Being selected and being pickable are separate. The value of 9 July is past the end of 5
    // July, so the sheet opens in July by the end date and still marks the 9th, which cannot be
    // picked again.
    void selectedDayKeepsItsLookWithoutAnAction()
    {
        // The value lies after the end, in the end's month.
        auto *s = sheet(QDate(2031, 7, 9), std::nullopt, QDate(2031, 7, 5));
        QCOMPARE(s->month(), QDate(2031, 7, 1));
        Pressable *value = s->cellOf(QDate(2031, 7, 9));
        QCOMPARE(value->selected(), std::optional<bool>(true));
        QVERIFY(!value->hasAction());
        QVERIFY(!s->nextButton()->hasAction());
    }

    // The title switches to a list of years, during which the month arrows have no action.
    // Choosing a year returns to the days and keeps the month, so March 2031 becomes March 2027.
    void yearView()
    {
        auto *s = sheet(QDate(2031, 3, 12));
        s->titleButton()->activate();
        QVERIFY(s->showsYears());
        QVERIFY(!s->previousButton()->hasAction());
        QVERIFY(!s->nextButton()->hasAction());
        const auto &years = s->yearCells();
        // Both ends count, which makes 91 cells. They run from the newest year down, so a year's
        // index is 2040 minus the year: 2031 is at 9 and 2027 at 13.
        QCOMPARE(int(years.size()), 2040 - 1950 + 1);
        QCOMPARE(years.front()->accessibleName(), QString("2040"));
        QCOMPARE(years[2040 - 2031]->selected(), std::optional<bool>(true));
        years[2040 - 2027]->activate();
        QVERIFY(!s->showsYears());
        QCOMPARE(s->month(), QDate(2027, 3, 1));
    }

    // Rows hold three years and are 52 apart, and the offset leaves two rows, 104, above the start
    // year. For 2030 the index is 10, so row 3 and 3 * 52 - 104 = 52.
    void yearGridStartsNearTheStartYear_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<double>("offset");
        // 2040 down to 1950: 2030 is the eleventh year, row 3.
        QTest::newRow("row 3") << QDate(2030, 1, 1) << 52.0;
        // 2038 is in row 0, where the formula would give -104, so the offset stops at 0.
        QTest::newRow("first rows") << QDate(2038, 1, 1) << 0.0;
        QTest::newRow("far back") << QDate(1950, 1, 1) << 30 * 52.0 - 104;
    }
    void yearGridStartsNearTheStartYear()
    {
        QFETCH(QDate, month);
        QFETCH(double, offset);
        const DateRange range{QDate(1950, 1, 1), QDate(2040, 12, 31)};
        QCOMPARE(DateSheet::yearOffset(month, range), offset);
    }

    // The static function gives a number; this test checks that the real scroll bar ends up there.
    // For 2000 the index is 40, so row 13 and 13 * 52 - 104 = 572. The check retries because the
    // bar cannot take the value until the grid has been laid out.
    void yearGridOpensAtItsOffset()
    {
        auto *s = sheet(QDate(2000, 1, 1));
        s->titleButton()->activate();
        QTRY_COMPARE(s->yearGrid()->verticalScrollBar()->value(), int(DateSheet::yearOffset(QDate(2000, 1, 1), s->range())));
        QCOMPARE(s->yearGrid()->height(), 264);
    }

    // Clearing is a result of its own that carries no date, not the lack of a result. The sheet is
    // still usable after the pick, so closing is left to whoever opened it.
    void pickAndClear()
    {
        auto *s = sheet(QDate(2030, 5, 2));
        QCOMPARE(s->cellOf(QDate(2030, 5, 2))->selected(), std::optional<bool>(true));
        QCOMPARE(s->cellOf(QDate(2030, 5, 3))->selected(), std::optional<bool>(false));
        QTest::mouseClick(s->cellOf(QDate(2030, 5, 20)), Qt::LeftButton);
        s->clear();
        QCOMPARE(m_results, (std::vector<DatePickerResult>{{QDate(2030, 5, 20)}, {std::nullopt}}));
    }

    // The text is formatted anew when the language changes, although the date itself stays the
    // same. Removing the date brings the placeholder back.
    void dateFieldShowsTheDateOrThePlaceholder()
    {
        m_app->window->setLocale(QLocale(QLocale::Japanese, QLocale::Japan)); // the system's
        auto *field = m_app->place(new DateField("Deadline", QDate(2031, 3, 3), {}, "No deadline", "Clear"));
        QCOMPARE(field->value(), std::optional<QString>("Mar 3, 2031"));
        m_app->setLanguage("fr");
        QCOMPARE(field->value(), std::optional<QString>("3 mars 2031"));
        m_app->setLanguage("en");
        field->setDate(std::nullopt);
        QVERIFY(!field->hasValue());
        QCOMPARE(field->placeholder(), QString("No deadline"));
        QCOMPARE(field->icon(), AppIcons::calendar);
    }

    // Clear and dismiss both end without a date, so the called column tells them apart: clear
    // invokes the callback with an empty value, while dismiss must not invoke it. For dismiss,
    // changedTo is therefore not looked at.
    void dateFieldOpensThePicker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("called");
        QTest::addColumn<std::optional<QDate>>("changedTo");
        QTest::newRow("pick") << "pick" << true << std::optional(QDate(2031, 3, 20));
        QTest::newRow("clear") << "clear" << true << std::optional<QDate>();
        QTest::newRow("dismiss") << "dismiss" << false << std::optional<QDate>();
    }
    void dateFieldOpensThePicker()
    {
        QFETCH(QString, how);
        QFETCH(bool, called);
        QFETCH(std::optional<QDate>, changedTo);
        std::vector<std::optional<QDate>> changes;
        auto *field = m_app->place(new DateField("Deadline", QDate(2031, 3, 3),
                                                  [&](std::optional<QDate> d) { changes.push_back(d); }, "None",
                                                  "Clear", QDate(2030, 1, 1)));
        // activate() runs the field's action directly, and the modal must be on top right
        // afterwards. The sheet inside has to carry the field's date and its lower limit.
        QVERIFY(field->activate());
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        QCOMPARE(modal->modalSize(), ModalSize::sm);
        auto *picker = modal->findChild<DateSheet *>();
        QVERIFY(picker);
        QCOMPARE(picker->month(), QDate(2031, 3, 1));
        QCOMPARE(picker->range().first, QDate(2030, 1, 1));
        if (how == "pick") {
            QTest::mouseClick(picker->cellOf(QDate(2031, 3, 20)), Qt::LeftButton);
        } else if (how == "clear") {
            // The button is searched for in the whole modal and by its label, which is the clear
            // text handed to the field.
            AppButton *clear = nullptr;
            for (auto *b : modal->findChildren<AppButton *>())
                if (b->label() == "Clear")
                    clear = b;
            QVERIFY(clear);
            QCOMPARE(clear->variant(), AppButtonVariant::ghost);
            QVERIFY(clear->activate());
        } else {
            modal->dismiss();
        }
        // Closing may take a few turns of the event loop, so the count is polled. One more round
        // of events lets a late callback arrive before the changes are compared, which matters
        // most for dismiss, where none may come.
        QTRY_COMPARE(ModalOverlay::openCount(), 0);
        QCoreApplication::processEvents();
        if (called)
            QCOMPARE(changes, std::vector<std::optional<QDate>>{changedTo});
        else
            QVERIFY(changes.empty());
    }

    // The field has a change callback, so the missing action comes from the disabled state alone.
    // activate() must return false and leave the modal stack empty.
    void disabledDateFieldDoesNotOpen()
    {
        auto *field = m_app->place(new DateField("Deadline", std::nullopt, [](std::optional<QDate>) {}, "None",
                                                 "Clear", std::nullopt, std::nullopt, false, false));
        QVERIFY(!field->hasAction());
        QVERIFY(!field->activate());
        QCOMPARE(ModalOverlay::openCount(), 0);
    }
};

// The fixture needs a widget application, which this macro creates before it runs the slots; the
// .moc include below belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestDatePicker)
#include "test_date_picker.moc"
