/*
 * Exercises host::XdgAutostart both directly and through its method channel, and judges it by the
 * desktop entry on disk as well as by its answers. Before each test or data row, init() empties
 * the config folder and sets a program path full of awkward characters. The channel tests register
 * a handler on a fresh messenger and go through call(), which turns the asynchronous reply into a
 * returned Answer. Other tests plant or read autostart/velmora.desktop themselves, while quoting()
 * checks the desktop_entry text functions alone.
 */
#include "autostart.h"
#include "desktop_entry.h"

#include "velmora/engine/method_channel.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using engine::EncodableValue;
using engine::MethodResult;

// Lets addColumn and QFETCH carry the value in a QVariant. The macro has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(EncodableValue)

namespace {

struct Answer {
    MethodResult::Kind kind;
    EncodableValue value;
};

// Calls the handler the way the application library does, over the messenger.
Answer call(engine::BinaryMessenger &messenger, const std::string &method, const EncodableValue &argument = {})
{
    // Stays empty until the callback runs, so a reply that holds a null value still counts as a
    // reply.
    std::optional<MethodResult> result;
    engine::MethodChannel(messenger, host::autostartChannel)
        .invokeMethod(method, argument, [&](const MethodResult &r) { result = r; });
    // Runs the event loop while waiting, so a queued reply can be delivered. After 2000 ms the
    // caller gets Error, a kind that no test here expects, so a silent handler fails the check
    // instead of hanging the run.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 2000))
        return {MethodResult::Kind::Error, {}};
    return {result->kind, result->value};
}

// Creates the parent folders first, so an entry can be planted before the autostart folder exists.
// A failed QVERIFY returns from this helper but not from its caller. The file is closed, and so
// flushed, on return.
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// A missing file reads as empty, so comparing with non-empty contents also catches a deleted file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_config;
    QString m_exe;
    QString entry() const { return m_config + "/autostart/velmora.desktop"; }

private slots:
    // Qt Test calls this before each test function and again before each data row. The temporary
    // folder lives as long as the test object, so config is removed here to keep one row's entry
    // from reaching the next.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_config = m_dir.filePath("config");
        QDir(m_config).removeRecursively();
        QDir().mkpath(m_config);
        // A program path that needs every kind of quoting.
        m_exe = m_dir.filePath("my apps/velmora \"$HOME\" 100%`x`\\bin");
        // The backslash is an ordinary character in a Linux file name, so "my apps" is the one
        // folder created for it.
        writeFile(m_exe, "#!/bin/sh\n");
    }

    void handler_data()
    {
        QTest::addColumn<QStringList>("steps");      // method[:argument] in order; the last one is checked
        QTest::addColumn<int>("kind");
        QTest::addColumn<EncodableValue>("answer");
        QTest::addColumn<bool>("entryExists");
        using K = MethodResult::Kind;
        QTest::newRow("isEnabled with nothing") << QStringList{"isEnabled"} << int(K::Success) << EncodableValue(false) << false;
        QTest::newRow("setEnabled true") << QStringList{"setEnabled:true"} << int(K::Success) << EncodableValue(true) << true;
        QTest::newRow("then isEnabled") << QStringList{"setEnabled:true", "isEnabled"} << int(K::Success) << EncodableValue(true) << true;
        QTest::newRow("setEnabled false") << QStringList{"setEnabled:true", "setEnabled:false"} << int(K::Success) << EncodableValue(false) << false;
        // The value is the text true, not the boolean. This row and the next two show that
        // anything but a boolean true turns autostart off; their first step creates an entry so
        // there is something to remove.
        QTest::newRow("true as text unregisters") << QStringList{"setEnabled:true", "setEnabled:\"true\""} << int(K::Success) << EncodableValue(false) << false;
        QTest::newRow("missing argument unregisters") << QStringList{"setEnabled:true", "setEnabled"} << int(K::Success) << EncodableValue(false) << false;
        QTest::newRow("number unregisters") << QStringList{"setEnabled:true", "setEnabled:1"} << int(K::Success) << EncodableValue(false) << false;
        QTest::newRow("false when nothing is there") << QStringList{"setEnabled:false"} << int(K::Success) << EncodableValue(false) << false;
        QTest::newRow("unknown method") << QStringList{"openSettings"} << int(K::NotImplemented) << EncodableValue() << false;
    }
    void handler()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, kind);
        QFETCH(EncodableValue, answer);
        QFETCH(bool, entryExists);

        engine::BinaryMessenger messenger;
        host::registerAutostart(messenger, std::make_shared<host::XdgAutostart>(m_config, m_exe));
        // Earlier steps just prepare the state; each answer overwrites the one before, and the
        // last is compared.
        Answer last{};
        for (const QString &step : steps) {
            const QString method = step.section(':', 0, 0);
            // Takes everything after the first colon, or an empty string when the step has none;
            // value then stays null, which is the missing argument case.
            const QString arg = step.section(':', 1);
            EncodableValue value;
            // Bare true and false become booleans, quoted text a string and the rest an int32_t.
            // For "true" with its quotes, six characters long, mid(1, 4) strips the quotes and
            // leaves a string.
            if (arg == "true" || arg == "false")
                value = arg == "true";
            else if (arg.startsWith('"'))
                value = arg.mid(1, arg.size() - 2).toStdString();
            else if (!arg.isEmpty())
                value = int32_t(arg.toInt());
            last = call(messenger, method.toStdString(), value);
        }
        QCOMPARE(int(last.kind), kind);
        QVERIFY(last.value == answer);
        QCOMPARE(QFile::exists(entry()), entryExists);
    }

    void entryStartsThisProgramHidden()
    {
        host::XdgAutostart autostart(m_config, m_exe);
        QString error;
        QVERIFY(autostart.registerItem(&error));
        const auto keys = host::desktop_entry::readMainGroup(readFile(entry()));
        QCOMPARE(keys.value("Type"), QString("Application"));
        QCOMPARE(keys.value("Icon"), QString("velmora")); // installed into the hicolor theme
        // Compares the parsed arguments rather than the raw line, so the test depends on what
        // would be started and not on how it is quoted.
        QCOMPARE(host::desktop_entry::parseExecLine(keys.value("Exec")), (QStringList{m_exe, "--hidden"}));
        QVERIFY(autostart.isEnabled());
        // Registering again rewrites the same entry.
        QVERIFY(autostart.registerItem(&error));
        QVERIFY(autostart.isEnabled());
        // QDir::Hidden lists dot files too, so a temporary file left over from rewriting would
        // fail this check.
        QCOMPARE(QDir(m_config + "/autostart").entryList(QDir::Files | QDir::Hidden), QStringList{"velmora.desktop"});
    }

    void notEnabled_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("otherProgram");
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false;
        QTest::newRow("disabled") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("starts another program") << QByteArray() << true;
    }
    // Each row spoils one thing in an otherwise matching entry: an added key in the first two, the
    // program in the third.
    void notEnabled()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, otherProgram);
        const QString exec = host::desktop_entry::execLine({otherProgram ? "/bin/true" : m_exe, "--hidden"});
        // Two layers apply in this order: execLine quotes the arguments, then escapeValue escapes
        // the whole line as a file value. Reading has to undo them in reverse.
        writeFile(entry(), "[Desktop Entry]\nType=Application\nExec=" + host::desktop_entry::escapeValue(exec).toUtf8()
                               + "\nX-Velmora-Autostart=true\n" + extra);
        QVERIFY(!host::XdgAutostart(m_config, m_exe).isEnabled());
    }

    // The planted entry lacks the X-Velmora-Autostart line that notEnabled() writes. Both
    // switching on and switching off must leave its bytes unchanged.
    void foreignEntryIsLeftAlone()
    {
        const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=velmora\n";
        writeFile(entry(), foreign);
        engine::BinaryMessenger messenger;
        host::registerAutostart(messenger, std::make_shared<host::XdgAutostart>(m_config, m_exe));
        // Has to be set up before the call that warns. The test fails if no matching message
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Autostart: .*belongs to someone else"));
        QVERIFY(call(messenger, "setEnabled", true).value == EncodableValue(false));
        QVERIFY(call(messenger, "setEnabled", false).value == EncodableValue(false));
        QCOMPARE(readFile(entry()), foreign);
    }

    void failureIsLoggedAndAnswersTheRealState()
    {
        // A file where the autostart folder should be: nothing can be written there.
        writeFile(m_config + "/autostart", "in the way");
        engine::BinaryMessenger messenger;
        host::registerAutostart(messenger, std::make_shared<host::XdgAutostart>(m_config, m_exe));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Autostart: cannot "));
        const Answer a = call(messenger, "setEnabled", true);
        // A failed write is not reported as an Error reply; the value false tells the caller that
        // autostart is still off.
        QCOMPARE(a.kind, MethodResult::Kind::Success);
        QVERIFY(a.value == EncodableValue(false));
    }

    void noConfigFolderAnswersNull()
    {
        engine::BinaryMessenger messenger;
        host::registerAutostart(messenger, std::make_shared<host::XdgAutostart>(QString(), m_exe));
        // Even the unknown method answers Success with null here, whereas with a config folder
        // handler() expects NotImplemented for one.
        for (const char *method : {"isEnabled", "setEnabled", "other"}) {
            const Answer a = call(messenger, method, true);
            QCOMPARE(a.kind, MethodResult::Kind::Success);
            QVERIFY(a.value.isNull());
        }
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/usr/bin/velmora" << "/usr/bin/velmora";
        QTest::newRow("space") << "/opt/my app/velmora" << "\"/opt/my app/velmora\"";
        // The argument a"$b becomes "a\"\$b": wrapped in quotes, with a backslash before the inner
        // quote and the dollar.
        QTest::newRow("quote and dollar") << "a\"$b" << "\"a\\\"\\$b\"";
        QTest::newRow("backslash and backtick") << "a\\`b" << "\"a\\\\\\`b\"";
        // A percent sign is doubled but does not itself call for quotes, so 100% becomes 100%%.
        QTest::newRow("percent") << "100%" << "100%%";
        QTest::newRow("percent quoted") << "a b%" << "\"a b%%\"";
        // Without the quotes an empty argument would vanish from the line.
        QTest::newRow("empty") << "" << "\"\"";
    }
    void quoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        namespace de = host::desktop_entry;
        QCOMPARE(de::quoteExecArgument(argument), quoted);
        const QStringList args{argument, "--hidden"};
        // Passes through both layers and back. The second argument shows that the split falls in
        // the right place, even after an empty or quoted first one.
        QCOMPARE(de::parseExecLine(de::unescapeValue(de::escapeValue(de::execLine(args)))), args);
    }
};

// Provides the QCoreApplication that event handling in call() relies on, without needing a
// display.
QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
