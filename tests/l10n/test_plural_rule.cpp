/*
 * Checks choosePluralForm, which picks a plural form from a locale, a count and the set of forms a
 * message offers. One table covers the language rules as well as the fallbacks for a form that is
 * not offered, and a single slot runs it. The shared main starts the suite through the function at
 * the end.
 */
#include <QTest>

#include "l10n/plural_rule.h"

using namespace velmora;

namespace {

// The five forms besides Other. Other is not listed in the sets here, because it is the result
// when nothing else fits.
const PluralForms arabic{PluralForm::Zero, PluralForm::One, PluralForm::Two, PluralForm::Few, PluralForm::Many};

} // namespace

class TestPluralRule : public QObject
{
    Q_OBJECT

private slots:
    void choosesForm_data()
    {
        // The rows stream plain string literals, which Qt Test stores as QString, so this column
        // has to be a QString. The counts are written as doubles to match theirs.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("count");
        QTest::addColumn<PluralForms>("forms");
        QTest::addColumn<PluralForm>("expected");

        const PluralForms one{PluralForm::One};
        QTest::newRow("en 1") << "en" << 1.0 << one << PluralForm::One;
        QTest::newRow("en 0") << "en" << 0.0 << one << PluralForm::Other;
        QTest::newRow("en 2") << "en" << 2.0 << one << PluralForm::Other;
        QTest::newRow("en 1.5") << "en" << 1.5 << one << PluralForm::Other;
        // The rule for 1 asks for One, but the message does not offer it, so Other is used.
        QTest::newRow("en 1 without one form") << "en" << 1.0 << PluralForms{} << PluralForm::Other;
        // An exact 2 takes a two form even where the language's rules know none.
        QTest::newRow("en exact 2") << "en" << 2.0 << PluralForms{PluralForm::Two} << PluralForm::Two;

        QTest::newRow("ar 0") << "ar" << 0.0 << arabic << PluralForm::Zero;
        QTest::newRow("ar 2") << "ar" << 2.0 << arabic << PluralForm::Two;
        QTest::newRow("ar 3") << "ar" << 3.0 << arabic << PluralForm::Few;
        QTest::newRow("ar 11") << "ar" << 11.0 << arabic << PluralForm::Many;
        // Arabic goes by the last two digits: 11 to 99 are many, 100 leaves 0 and takes other, 103
        // leaves 3 and takes few.
        QTest::newRow("ar 99") << "ar" << 99.0 << arabic << PluralForm::Many;
        QTest::newRow("ar 100") << "ar" << 100.0 << arabic << PluralForm::Other;
        // 102 leaves 2, yet Two belongs to the exact number 2 alone, so this is other.
        QTest::newRow("ar 102") << "ar" << 102.0 << arabic << PluralForm::Other;
        QTest::newRow("ar 103") << "ar" << 103.0 << arabic << PluralForm::Few;
        // Without a Zero form, 0 goes straight to Other and does not borrow one of the forms on
        // offer.
        QTest::newRow("ar 0 without zero form")
            << "ar" << 0.0 << PluralForms{PluralForm::One, PluralForm::Two, PluralForm::Few} << PluralForm::Other;
        // An Arabic 2 without a Two form tries Few before Other, unlike the missing Zero above.
        QTest::newRow("ar 2 falls back to few") << "ar" << 2.0 << PluralForms{PluralForm::Few} << PluralForm::Few;
        QTest::newRow("ar 1 other only") << "ar" << 1.0 << PluralForms{} << PluralForm::Other;

        const PluralForms french{PluralForm::One, PluralForm::Many};
        QTest::newRow("fr 0 takes one") << "fr" << 0.0 << french << PluralForm::One;
        QTest::newRow("fr 1") << "fr" << 1.0 << french << PluralForm::One;
        QTest::newRow("fr 2") << "fr" << 2.0 << french << PluralForm::Other;
        // Whole millions have a form of their own in French, which is why Many is in the set.
        QTest::newRow("fr million") << "fr" << 1000000.0 << french << PluralForm::Many;

        const PluralForms russian{PluralForm::One, PluralForm::Few, PluralForm::Many};
        QTest::newRow("ru 21") << "ru" << 21.0 << russian << PluralForm::One;
        QTest::newRow("ru 11") << "ru" << 11.0 << russian << PluralForm::Many;
        QTest::newRow("ru 3") << "ru" << 3.0 << russian << PluralForm::Few;
        QTest::newRow("ru 0") << "ru" << 0.0 << russian << PluralForm::Many;
        // The three offered forms are for whole numbers, so a fraction takes Other even with all
        // of them present.
        QTest::newRow("ru 1.5") << "ru" << 1.5 << russian << PluralForm::Other;

        QTest::newRow("ja 1") << "ja" << 1.0 << PluralForms{} << PluralForm::Other;
        QTest::newRow("zh 2") << "zh" << 2.0 << PluralForms{} << PluralForm::Other;
    }

    void choosesForm()
    {
        QFETCH(QString, locale);
        QFETCH(double, count);
        QFETCH(PluralForms, forms);
        QFETCH(PluralForm, expected);
        // The result depends on these three inputs alone, so a new case needs a row and no new
        // code.
        QCOMPARE(choosePluralForm(locale, count, forms), expected);
    }
};

// Returns the result of qExec, which is 0 when every row passes, for the shared main to add up.
int runPluralRuleTests(int argc, char **argv)
{
    TestPluralRule test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_plural_rule.moc"
