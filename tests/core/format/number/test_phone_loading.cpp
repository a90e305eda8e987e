/*
 * Checks that the phone-number parser and the libraries behind it enter the process only when a
 * number first has to be parsed. The test lists the shared objects loaded at that moment, before
 * and after the first normalize(). A loaded library cannot be counted on to go away again, so the
 * order of the steps matters and all of them stay in one test function.
 */
#include "core/format/phone_number.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <link.h>

#include <algorithm>

using namespace velmora;

namespace {

QStringList loadedFiles()
{
    QStringList files;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            // The main program is reported with an empty name and is skipped.
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<QStringList *>(data)->append(QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalFilePath());
            // Any value other than 0 would end the walk at this object.
            return 0;
        },
        &files);
    return files;
}

bool anyNamed(const QStringList &files, const QString &part)
{
    // Looks for a part of the bare file name, so version suffixes match and folder names do not
    // count.
    return std::any_of(files.begin(), files.end(), [&](const QString &f) { return QFileInfo(f).fileName().contains(part); });
}

} // namespace

class TestPhoneLoading : public QObject {
    Q_OBJECT

private slots:
    void libphonenumberLoadsAtTheFirstNumber();
};

void TestPhoneLoading::libphonenumberLoadsAtTheFirstNumber()
{
    for (const char *name : {"libphonenumber", "libprotobuf", "velmora_phone"})
        QVERIFY2(!anyNamed(loadedFiles(), QLatin1String(name)), name);

    // What needs no parser does not load it.
    QCOMPARE(PhoneNumber::digits(QStringLiteral("+998 90")), QStringLiteral("99890"));
    QCOMPARE(PhoneNumber::formatInput(QString()), QStringLiteral("+"));
    // The fourth digit is the 9 behind the space, which ends at 6.
    QCOMPARE(PhoneNumber::caretAfterDigits(QStringLiteral("+998 90"), 4), 6);
    QVERIFY(!anyNamed(loadedFiles(), QStringLiteral("libphonenumber")));

    QCOMPARE(PhoneNumber::normalize(QStringLiteral("+998 90 123 45 67")), QStringLiteral("+998901234567"));
    const QStringList after = loadedFiles();
    QVERIFY(anyNamed(after, QStringLiteral("libphonenumber")));
    // From the build's own library folder, beside the other libraries.
    const QString module = QDir(QStringLiteral(VELMORA_BUILD_DIR "/lib")).canonicalPath() + QStringLiteral("/libvelmora_phone.so");
    QVERIFY2(after.contains(module), qPrintable(after.join(u'\n')));
}

QTEST_APPLESS_MAIN(TestPhoneLoading)
#include "test_phone_loading.moc"
