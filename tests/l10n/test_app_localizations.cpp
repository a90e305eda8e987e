/*
 * Checks the English catalogue against the JSON data file and the locale lookup for every
 * supported language. The data file is parsed once into a map, callWith calls a key by name
 * through the generated index, and fill builds the expected text from the data file, so the
 * key-driven tests cover all entries without a list of their own. Handwritten rows in
 * messages_data then fix exact wording without relying on fill. VELMORA_SOURCE_DIR has to point at
 * the source tree, or initTestCase fails and the other tests do not run.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <stdexcept>

#include "l10n/app_localizations.h"
#include "l10n/gen/catalogue_index.h"

using namespace velmora;

namespace {

// One key as the English data file gives it.
struct DataEntry
{
    // The position matters: the kind at index 0 belongs to placeholder {1}, index 1 to {2}, and so
    // on.
    QStringList kinds; // parameter kinds in order; empty for a plain key
    bool plural = false;
    QMap<QString, QString> forms; // plural forms, or the one text under "text"
};

// A message is either a bare string, meaning a plain key, or an object with params and either a
// text or plural forms. Nothing is reported from here: a file that can't be opened or parsed gives
// an empty map, which initTestCase turns into a failure, and a missing text becomes an empty
// string.
QMap<QString, DataEntry> readData()
{
    // An unset variable reads as an empty string, so the path would then start at the root of the
    // file system.
    QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/src/l10n/messages_en.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, DataEntry> data;
    // Qt's JSON getters return empty values for missing or wrongly typed parts, so a broken file
    // ends as zero messages and needs no error branch here.
    const QJsonObject messages = QJsonDocument::fromJson(file.readAll()).object().value(u"messages").toObject();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        DataEntry entry;
        if (it->isString()) {
            entry.forms.insert(QStringLiteral("text"), it->toString());
        } else {
            // A parameter is written as a string with a colon, and section keeps what follows the
            // first one: "a:count" gives "count". Without a colon the kind is empty, and callWith
            // would treat it like a text.
            const QJsonObject message = it->toObject();
            for (const QJsonValue &param : message.value(u"params").toArray())
                entry.kinds.append(param.toString().section(u':', 1));
            entry.plural = message.contains(u"plural");
            if (entry.plural) {
                const QJsonObject forms = message.value(u"plural").toObject();
                for (auto form = forms.begin(); form != forms.end(); ++form)
                    entry.forms.insert(form.key(), form->toString());
            } else {
                entry.forms.insert(QStringLiteral("text"), message.value(u"text").toString());
            }
        }
        data.insert(it.key(), entry);
    }
    return data;
}

const QMap<QString, DataEntry> &englishData()
{
    // Read on the first call and kept until the program ends, a failed read included. Callers may
    // take begin() and end() from separate calls because both refer to this one map.
    static const QMap<QString, DataEntry> data = readData();
    return data;
}

// Fills {1}, {2}, ... in one pass: an argument that looks like a placeholder stays as it is.
QString fill(const QString &text, const QStringList &args)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QString out;
    // Marks the end of the part already copied. Text between pos and the next match is taken over
    // literally, then pos jumps behind the placeholder.
    qsizetype pos = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(pos, m.capturedStart() - pos);
        // Placeholders count from 1 and the list from 0, so {2} reads index 1. A number without an
        // argument gives an empty string, as value() does not fail on a bad index.
        out += args.value(m.captured(1).toInt() - 1);
        pos = m.capturedEnd();
    }
    // Adds what follows the last placeholder. For a text without placeholders pos is still 0, so
    // this copies the whole text.
    out += QStringView(text).mid(pos);
    return out;
}

// A plain linear search, which returns a pointer into the index table or nullptr for an unknown
// key; callers have to check for that.
const l10n_index::Entry *indexEntry(const QString &key)
{
    for (const l10n_index::Entry &entry : l10n_index::entries) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

// Calls a key through the index with the count or number `count` and texts that show their position.
QString callWith(const AppLocalizations &catalogue, const QString &key, double count, QStringList *shown = nullptr)
{
    const l10n_index::Entry *entry = indexEntry(key);
    // An unknown key gives a marker text, so the comparison fails with something readable instead
    // of a null access. The list behind shown is left untouched in that case.
    if (!entry)
        return QStringLiteral("<no such key>");
    // The kinds come from the data file, not from the index entry. That the two agree is checked
    // separately in catalogueMatchesDataFile.
    const QStringList kinds = englishData().value(key).kinds;
    // The value goes in twice, cut to a whole number and as it is: 7.5 is passed as 7 and as 7.5.
    l10n_index::Args args{{}, qint64(count), count};
    QStringList printed;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // A text is added for count and number parameters too, which keeps a text's index equal to
        // its parameter's position. For the kinds text and count with 7.5, texts holds <arg1> and
        // <arg2>, while printed holds <arg1> and 7.
        args.texts.append(QStringLiteral("<arg%1>").arg(i + 1));
        // Repeats how the catalogue should print a value: a count as a whole number, a number in
        // its shortest fixed notation, so 1e7 reads 10000000 and not 1e+07.
        if (kinds[i] == u"count")
            printed.append(QString::number(qint64(count)));
        else if (kinds[i] == u"number")
            printed.append(QString::number(count, 'f', QLocale::FloatingPointShortest));
        else
            printed.append(args.texts.last());
    }
    if (shown)
        *shown = printed;
    return entry->call(catalogue, args);
}

// The order is part of the test, as supportedLocales compares positions in this list. It may name
// languages that are not supported yet; the supported ones have to be a subset.
const QStringList allLanguages{u"en"_qs, u"ar"_qs, u"de"_qs, u"fr"_qs, u"ja"_qs,
                               u"ko"_qs, u"ru"_qs, u"tr"_qs, u"uz"_qs, u"zh"_qs};

} // namespace

// The English catalogue is looked up when the object is constructed, and the slots share it. Rows
// built in the data slots rely on it being there already.
class TestAppLocalizations : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(u"en");

private slots:
    // Qt Test calls this before the other slots and skips them if it fails. Without it an empty
    // map would leave the key-driven tests with no rows to check.
    void initTestCase()
    {
        QVERIFY2(!englishData().isEmpty(), "messages_en.json not found below VELMORA_SOURCE_DIR");
    }

    // Fixes the exact totals of the data file, so adding, removing or retyping a key means
    // updating the numbers here.
    void dataFileHasTheKeysAndKinds()
    {
        const auto &data = englishData();
        QCOMPARE(data.size(), 716);
        int plain = 0, withParams = 0, plural = 0, textParams = 0, withText = 0, withCount = 0;
        QStringList withNumber, withValue;
        for (auto it = data.begin(); it != data.end(); ++it) {
            const QStringList &kinds = it->kinds;
            // Each key falls on exactly one side, so the two totals must add up to the size: 598 +
            // 118 = 716.
            kinds.isEmpty() ? ++plain : ++withParams;
            plural += it->plural;
            // This adds up parameters, while withText below counts keys: 112 text parameters in 96
            // keys means that some keys have more than one.
            textParams += kinds.count(u"text"_qs);
            withText += kinds.contains(u"text"_qs);
            withCount += kinds.contains(u"count"_qs);
            if (kinds.contains(u"number"_qs))
                withNumber.append(it.key());
            if (kinds.contains(u"value"_qs))
                withValue.append(it.key());
            // A key has plural forms exactly when it has a count or number parameter. The totals
            // fit: 18 keys with a count and 1 with a number make 19 plurals, so no key has both.
            const bool selects = kinds.contains(u"count"_qs) || kinds.contains(u"number"_qs);
            QVERIFY2(selects == it->plural, qPrintable(it.key()));
            if (it->plural)
                QVERIFY2(it->forms.contains(u"other"_qs), qPrintable(it.key()));
        }
        QCOMPARE(plain, 598);
        QCOMPARE(withParams, 118);
        QCOMPARE(plural, 19);
        QCOMPARE(textParams, 112);
        QCOMPARE(withText, 96);
        QCOMPARE(withCount, 18);
        QCOMPARE(withNumber, QStringList{u"portAnalyticsOpenCount"_qs});
        // Sorted before comparing, so the expected list has to stay in alphabetical order.
        withValue.sort();
        QCOMPARE(withValue, (QStringList{u"chatMemberYou"_qs, u"deleteNamedTitle"_qs, u"settingsSignOutDeviceTitle"_qs,
                                         u"taskDeleteTitle"_qs}));
    }

    // Equal sizes, no key twice and every index key present in the data together prove that both
    // hold the same set of keys. A size check alone would miss a duplicate that hides an absent
    // key.
    void catalogueMatchesDataFile()
    {
        const auto &data = englishData();
        QCOMPARE(qsizetype(l10n_index::entryCount), data.size());
        QSet<QString> seen;
        for (const l10n_index::Entry &entry : l10n_index::entries) {
            const QString key = QLatin1String(entry.key);
            QVERIFY2(data.contains(key), qPrintable(key));
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
            // The index keeps the kinds as one comma-separated string, so a text followed by a
            // count must read "text,count", in parameter order.
            QCOMPARE(QString::fromLatin1(entry.kinds), data[key].kinds.join(u','));
        }
    }

    // Every English text is the data file's, typographic characters included.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("key");
        // The key doubles as the row name, so a failure names the message at once.
        for (auto it = englishData().begin(); it != englishData().end(); ++it)
            QTest::addRow("%s", qPrintable(it.key())) << it.key();
    }

    void englishTexts()
    {
        QFETCH(QString, key);
        const DataEntry entry = englishData().value(key);
        QStringList shown;
        // 7.5 is not 1, so plural keys give their other form. It also tells the kinds apart: a
        // count shows 7, a number 7.5.
        const QString text = callWith(*en, key, 7.5, &shown);
        QCOMPARE(text, fill(entry.forms.value(entry.plural ? u"other"_qs : u"text"_qs), shown));
    }

    // English takes the one form only for exactly 1; 0, 2 and large counts take the other form.
    void englishPlurals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("count");
        for (auto it = englishData().begin(); it != englishData().end(); ++it) {
            if (!it->plural)
                continue;
            // The list holds doubles because the column is a double. 1200 would also reveal a
            // thousands separator.
            for (double count : {0.0, 1.0, 2.0, 1200.0})
                QTest::addRow("%s %g", qPrintable(it.key()), count) << it.key() << count;
        }
    }

    void englishPlurals()
    {
        QFETCH(QString, key);
        QFETCH(double, count);
        const DataEntry entry = englishData().value(key);
        // A key without a one form uses other even for 1, so the expected form depends on the data
        // file as well as on the count.
        const QString form = count == 1 && entry.forms.contains(u"one"_qs) ? u"one"_qs : u"other"_qs;
        QStringList shown;
        const QString text = callWith(*en, key, count, &shown);
        QCOMPARE(text, fill(entry.forms.value(form), shown));
    }

    // The expected texts are written out by hand, so a mistake shared by fill and the data file
    // can still be caught here.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("people 1") << en->commonPeopleCount(1) << u"1 person"_qs;
        QTest::newRow("people 0") << en->commonPeopleCount(0) << u"0 people"_qs;
        QTest::newRow("people 2") << en->commonPeopleCount(2) << u"2 people"_qs;
        QTest::newRow("people 1200, no grouping") << en->commonPeopleCount(1200) << u"1200 people"_qs;
        QTest::newRow("resend 1") << en->settingsResendIn(1) << u"Resend in 1 second"_qs;
        QTest::newRow("resend 30") << en->settingsResendIn(30) << u"Resend in 30 seconds"_qs;
        QTest::newRow("running 1") << en->taskTimersRunningHint(1) << u"timer is running"_qs;
        QTest::newRow("running 3") << en->taskTimersRunningHint(3) << u"timers are running"_qs;
        QTest::newRow("uploading has no one form") << en->portUploading(1) << u"Uploading 1\u2026"_qs;
        QTest::newRow("in 0 days") << en->portInDays(0) << u"In 0 days"_qs;
        // The count 1 selects "task" although the done number is 2; the done number is text and
        // plays no part in the choice.
        QTest::newRow("progress 1") << en->taskProgressHint(u"2"_qs, 1) << u"2 of 1 task completed"_qs;
        QTest::newRow("progress 5") << en->taskProgressHint(u"2"_qs, 5) << u"2 of 5 tasks completed"_qs;
        QTest::newRow("open count fraction") << en->portAnalyticsOpenCount(2.5) << u"2.5 open"_qs;
        // A whole value given as a double prints without a decimal part, and the next row shows
        // that large values do not switch to exponent notation.
        QTest::newRow("open count whole") << en->portAnalyticsOpenCount(3.0) << u"3 open"_qs;
        QTest::newRow("open count large") << en->portAnalyticsOpenCount(1e7) << u"10000000 open"_qs;
        QTest::newRow("sign out others 1") << en->settingsSignOutOthersMessage(1)
                                           << u"1 other device will need to sign in again. You stay signed in here."_qs;

        QTest::newRow("board summary puts open first")
            << en->taskBoardSummary(u"5"_qs, u"7"_qs) << u"7 open \u00b7 5 done"_qs;
        // Replacing the placeholders one after the other would first put "{2}" in for {1} and then
        // replace that too, giving "x done" instead of "{2} done".
        QTest::newRow("argument looking like a placeholder")
            << en->taskBoardSummary(u"{2}"_qs, u"x"_qs) << u"x open \u00b7 {2} done"_qs;
        QTest::newRow("step of") << en->portStepOf(u"2"_qs, u"3"_qs) << u"Step 2 of 3"_qs;
        QTest::newRow("price label") << en->portPriceLabel(u"USD"_qs) << u"Price, USD"_qs;
        QTest::newRow("three parameters") << en->portAcceptMessage(u"Ann"_qs, u"Atlas"_qs, u"Designer"_qs)
                                          << u"Ann will join Atlas as Designer."_qs;
        QTest::newRow("percent after fee")
            << en->portClosePaidFee(u"100 USD"_qs, u"5"_qs, u"5 USD"_qs) << u"Paid 100 USD, Velmora fee 5% = 5 USD"_qs;
        QTest::newRow("at before user name") << en->settingsUsernameConfirmTitle(u"ann"_qs)
                                             << u"Change username to @ann?"_qs;
        QTest::newRow("quotes around search")
            << en->portDocNoMatch(u"budget"_qs) << u"No documents match \u201cbudget\u201d."_qs;

        // The unit messages are handed on as functions bound to their catalogue.
        const std::function<QString(const QString &)> seconds =
            std::bind_front(&AppLocalizations::taskSpentSeconds, en.get());
        // The function holds the raw pointer from en.get() and does not own the catalogue. It is
        // called while the test object still keeps that catalogue alive.
        QTest::newRow("unit as a function value") << seconds(u"42"_qs) << u"42s"_qs;
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        // One column carries both facts: an empty name means the lookup has to throw, any other
        // name is what localeName() must return.
        QTest::addColumn<QString>("localeName"); // empty: unsupported
        QTest::newRow("en") << u"en"_qs << u"en"_qs;
        QTest::newRow("country") << u"en_GB"_qs << u"en"_qs;
        QTest::newRow("tag") << u"en-US"_qs << u"en"_qs;
        QTest::newRow("script and country") << u"en-Latn-US"_qs << u"en"_qs;
        // The encoding after the dot must be ignored along with the country.
        QTest::newRow("posix") << u"en_US.UTF-8"_qs << u"en"_qs;
        QTest::newRow("upper case") << u"EN"_qs << u"en"_qs;
        QTest::newRow("portuguese") << u"pt"_qs << QString();
        QTest::newRow("portuguese with country") << u"pt_BR"_qs << QString();
        QTest::newRow("deprecated hebrew") << u"iw"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
        // Starting with "en" is not enough; the language part has to match as a whole.
        QTest::newRow("not a code") << u"english"_qs << QString();
    }

    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, localeName);
        // isSupported and the lookup have to agree: what one accepts, the other must not throw on.
        QCOMPARE(AppLocalizations::isSupported(locale), !localeName.isEmpty());
        if (!localeName.isEmpty()) {
            QCOMPARE(lookupAppLocalizations(locale)->localeName(), localeName);
            // Leaves before the try block, which is meant for locales that must be refused.
            return;
        }
        try {
            lookupAppLocalizations(locale);
            // Reached just when no exception came; otherwise control is already in the handler.
            QFAIL("an unsupported locale was looked up");
        } catch (const std::invalid_argument &error) {
            const QString expected =
                u"AppLocalizations.delegate failed to load unsupported locale \"%1\"."_qs.arg(locale);
            // Compares the beginning alone, so details may follow it. The locale is quoted as it
            // was passed in, which makes an empty one appear as two quotes with nothing between
            // them.
            QVERIFY2(QString::fromStdString(error.what()).startsWith(expected), error.what());
        }
    }

    // Holds for every language as its data file arrives.
    void supportedLocales()
    {
        const QStringList supported = AppLocalizations::supportedLocales();
        QCOMPARE(supported.value(0), u"en"_qs);
        qsizetype last = -1;
        for (const QString &code : supported) {
            // One comparison covers three rules: an unknown code gives -1 and is not above the
            // starting -1, a repeated code gives the same position again, and a code out of order
            // gives a smaller one.
            const qsizetype at = allLanguages.indexOf(code);
            QVERIFY2(at > last, qPrintable(code)); // one of the ten, in their order
            last = at;
        }
        for (const QString &code : allLanguages) {
            // XX stands in for an arbitrary country, so the result must depend on the language
            // alone. The loop covers unsupported languages as well, which have to throw.
            const QString withCountry = code + u"_XX"_qs;
            QCOMPARE(AppLocalizations::isSupported(withCountry), supported.contains(code));
            if (supported.contains(code))
                QCOMPARE(lookupAppLocalizations(withCountry)->localeName(), code);
            else
                QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppLocalizations(withCountry));
        }
    }

    void sharedTextsInEveryLanguage()
    {
        // Works from the list the catalogue reports, so a newly supported language is covered
        // without a change here.
        for (const QString &code : AppLocalizations::supportedLocales()) {
            const auto l = lookupAppLocalizations(code);
            QCOMPARE(l->continueLabel(), l->portNext());
            QCOMPARE(l->deleteNamedTitle(u"x"_qs), l->taskDeleteTitle(u"x"_qs));
            // The product name has to stay in Latin letters in every translation. The arguments
            // are mere fillers, as the check looks for the name and not for the whole text.
            for (const QString &text : {l->logOutConfirm(), l->noAccount(), l->signupTitle(), l->trayOpen(),
                                        l->desktopStillRunning(), l->updateAvailable(u"2.0.0"_qs),
                                        l->portClosePaidFee(u"1"_qs, u"2"_qs, u"3"_qs), l->settingsDesktopAlertsHint()})
                QVERIFY2(text.contains(u"Velmora"), qPrintable(code + u": "_qs + text));
        }
    }
};

// Called from the shared main, which adds the result to its total: qExec returns the number of
// failed tests, or another nonzero value if the run itself goes wrong. The catalogue lookup in the
// class happens when the object is created here.
int runAppLocalizationsTests(int argc, char **argv)
{
    TestAppLocalizations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_localizations.moc"
