/*
 * Checks how the app settings are restored from one stored JSON record and how they are written
 * back. Before a test function or table row runs, init() deletes the preferences file and builds a
 * new plugin and store over that path, so no row sees what an earlier one saved. The two-argument
 * restore() puts a record into the store and reads the settings from it. The change tests then
 * drive the setters and watch three things: the getters, the listener count and the raw record.
 */
#include "app/app_settings.h"
#include "preferences_plugin.h"
#include "support/coro.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

// Lets the enum travel through the QVariant-based test table; the macro specializes a Qt template,
// so it has to stand outside any namespace.
Q_DECLARE_METATYPE(velmora::ThemeMode)

class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<plugins::PreferencesPlugin> m_platform;
    // Declared after m_platform and m_dir, so it is destroyed before the plugin and the folder.
    std::unique_ptr<PrefsKeyValueStore> m_store;

    // Stands outside the slots section, so the test runner does not take it for a test, although
    // it shares its name with one.
    std::unique_ptr<AppSettings> restore(const QString &record, const QString &systemLanguage)
    {
        // A null record means that nothing was ever stored; an empty but non-null string would be
        // written.
        if (!record.isNull())
            m_store->writeString(AppSettings::storeKey, record);
        return AppSettings::restore(*m_store, {systemLanguage});
    }

private slots:
    void init()
    {
        // Has to come before the plugin is built on this path, or a row such as "nothing, German
        // system" could find the record of an earlier row.
        QFile::remove(m_dir.filePath("p.ini"));
        m_platform = std::make_shared<plugins::PreferencesPlugin>(m_dir.filePath("p.ini"));
        m_store = test::await(PrefsKeyValueStore::create(m_platform));
    }

    void restore_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("system");
        QTest::addColumn<ThemeMode>("theme");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<bool>("keepInTray");
        QTest::addColumn<bool>("localeChosen");
        QTest::newRow("nothing, German system") << QString() << "de-DE" << ThemeMode::system << "de" << false << true << true << false;
        // Spanish is not supported, so the language falls back to "en", while "de-DE" above is cut
        // down to "de".
        QTest::newRow("nothing, Spanish system") << QString() << "es-ES" << ThemeMode::system << "en" << false << true << true << false;
        QTest::newRow("unsupported stored locale") << "{\"locale\":\"es\"}" << "de" << ThemeMode::system << "de" << false << true << true << false;
        QTest::newRow("stored uz wins") << "{\"locale\":\"uz\"}" << "ja" << ThemeMode::system << "uz" << false << true << true << false;
        QTest::newRow("theme in capitals") << "{\"theme\":\"DARK\"}" << "en" << ThemeMode::system << "en" << false << true << true << false;
        QTest::newRow("dark theme") << "{\"theme\":\"dark\"}" << "en" << ThemeMode::dark << "en" << false << true << true << false;
        // Each value has a type that a lenient reader would turn into the opposite of the default:
        // 0 into false, "true" into true, null into false, 1 into true. The expected columns are
        // the plain defaults.
        QTest::newRow("wrong types") << "{\"systemNotifications\":0,\"fullscreen\":\"true\",\"keepInTray\":null,\"localeChosen\":1}"
                                     << "en" << ThemeMode::system << "en" << false << true << true << false;
        // All four booleans are the reverse of their defaults, so a field that is not read shows
        // up.
        QTest::newRow("booleans") << "{\"fullscreen\":true,\"systemNotifications\":false,\"keepInTray\":false,\"localeChosen\":true}"
                                  << "en" << ThemeMode::system << "en" << true << false << false << true;
        QTest::newRow("locale of another type") << "{\"locale\":5}" << "fr" << ThemeMode::system << "fr" << false << true << true << false;
        QTest::newRow("not an object") << "[1,2]" << "ko" << ThemeMode::system << "ko" << false << true << true << false;
    }
    void restore()
    {
        QFETCH(QString, record);
        QFETCH(QString, system);
        auto s = restore(record, system);
        QTEST(s->themeMode(), "theme");
        QTEST(s->locale(), "locale");
        QTEST(s->fullscreen(), "fullscreen");
        QTEST(s->systemNotifications(), "notifications");
        QTEST(s->keepInTray(), "keepInTray");
        QTEST(s->localeChosen(), "localeChosen");
        // Restoring writes nothing back.
        QCOMPARE(m_store->readString(AppSettings::storeKey), record.isNull() ? std::nullopt : std::optional<QString>(record));
    }

    void everyChangeWritesTheWholeRecordInOrder()
    {
        auto s = restore(QString(), "en");
        int notified = 0;
        auto sub = s->addListener([&] { ++notified; });
        s->setKeepInTray(false);
        QCOMPARE(notified, 1);
        // Compared as text, so the key order counts too. Changing one field stores all six, with
        // the system language "en" written out while localeChosen stays false.
        QCOMPARE(*m_store->readString(AppSettings::storeKey),
                 QString("{\"theme\":\"system\",\"locale\":\"en\",\"localeChosen\":false,\"fullscreen\":false,"
                         "\"systemNotifications\":true,\"keepInTray\":false}"));
        // Setting the value it already has must not notify again.
        s->setKeepInTray(false);
        QCOMPARE(notified, 1);
        // And it reaches the file.
        QTRY_VERIFY(QFile(m_dir.filePath("p.ini")).size() > 0);
        // A second plugin and store are built over the same path, so the value has to come through
        // the file and not from m_store.
        auto again = AppSettings::restore(*test::await(PrefsKeyValueStore::create(
                                              std::make_shared<plugins::PreferencesPlugin>(m_dir.filePath("p.ini")))),
                                          {"en"});
        QCOMPARE(again->keepInTray(), false);
    }

    void languageChoice()
    {
        auto s = restore(QString(), "en");
        int notified = 0;
        auto sub = s->addListener([&] { ++notified; });
        // Choosing the language already in use is no change: no notification, no choice recorded,
        // nothing stored.
        s->setLocale("en");
        QCOMPARE(notified, 0);
        QVERIFY(!s->localeChosen());
        QVERIFY(!m_store->readString(AppSettings::storeKey));
        s->setLocale("ja");
        QCOMPARE(notified, 1);
        QVERIFY(s->localeChosen());

        // "pt" is not among the supported languages, so it is ignored and the count stays at 1.
        s->applyAccountLocale("pt");
        QCOMPARE(notified, 1);
        s->applyAccountLocale("de");
        QCOMPARE(s->locale(), QString("de"));
        QVERIFY(s->localeChosen());
        s->clearLocaleChoice();
        QVERIFY(!s->localeChosen());
        // The three are "ja", the account's "de" and the cleared choice; clearing once more adds
        // none.
        QCOMPARE(notified, 3);
        s->clearLocaleChoice();
        QCOMPARE(notified, 3);
    }

    void toggles()
    {
        auto s = restore(QString(), "en");
        // The theme is still "system" here, so the brightness passed in decides: dark on screen
        // switches to light.
        QCOMPARE(s->toggleTheme(Brightness::dark), ThemeMode::light);
        QCOMPARE(s->toggleTheme(Brightness::light), ThemeMode::dark);
        QCOMPARE(s->toggleFullscreen(), true);
        QCOMPARE(s->toggleFullscreen(), false);
    }

    void languageNamesOrder()
    {
        QStringList codes;
        for (const auto &[code, name] : languageNames())
            codes << code;
        QCOMPARE(codes, (QStringList{"en", "uz", "ru", "tr", "de", "fr", "ar", "zh", "ja", "ko"}));
        QCOMPARE(languageNames()[1].second, QString("O'zbekcha"));
        // Codes are matched with their case, as theme names are in the "DARK" row.
        QVERIFY(!isSupportedLanguage("EN"));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
