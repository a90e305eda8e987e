/*
 * Turns starting at login on and off by writing or removing one desktop entry in the user's
 * autostart folder. The file is the only state: each query and change reads it again through
 * inspect(), which sorts it into missing, ours or foreign by the marker key. Foreign entries are
 * neither overwritten nor removed.
 */
#include "xdg_autostart.h"

#include "desktop_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora::host {

namespace de = desktop_entry;

XdgAutostart::XdgAutostart(QString configHome, QString executable)
    : m_configHome(std::move(configHome)), m_executable(std::move(executable))
{
}

XdgAutostart XdgAutostart::forCurrentUser()
{
    // The base directory rules: a relative XDG_CONFIG_HOME is invalid and ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        const QString home = qEnvironmentVariable("HOME");
        // Without an absolute HOME either, the folder stays empty, which available() reports as
        // unavailable.
        config = QDir::isAbsolutePath(home) ? home + QStringLiteral("/.config") : QString();
    }
    return XdgAutostart(config, QCoreApplication::applicationFilePath());
}

QString XdgAutostart::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/velmora.desktop");
}

XdgAutostart::Entry XdgAutostart::inspect(QMap<QString, QString> *keysOut) const
{
    QFile file(entryPath());
    if (!file.exists())
        return Entry::Missing;
    // A file that cannot be read cannot show the marker, so it counts as foreign and is left
    // untouched.
    if (!file.open(QIODevice::ReadOnly))
        return Entry::Foreign;
    const auto keys = de::readMainGroup(file.read(64 * 1024));
    if (keysOut)
        *keysOut = keys;
    return keys.value(QLatin1String(ownerKey)) == QLatin1String("true") ? Entry::Ours : Entry::Foreign;
}

bool XdgAutostart::isEnabled() const
{
    QMap<QString, QString> keys;
    // The availability check comes first because an empty config folder would turn entryPath()
    // into a path directly under the root.
    if (!available() || inspect(&keys) != Entry::Ours)
        return false;
    // An entry can be switched off by either key while its file stays in place.
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    const QStringList args = de::parseExecLine(keys.value(QStringLiteral("Exec")));
    if (args.isEmpty())
        return false;
    // Canonical paths make a symbolic link and its target compare equal. They are empty for
    // missing files, so without the exists() test two missing programs would match.
    const QFileInfo started(args.first()), self(m_executable);
    return started.exists() && started.canonicalFilePath() == self.canonicalFilePath();
}

bool XdgAutostart::registerItem(QString *error)
{
    // Missing and Ours both continue, so registering again rewrites our entry and drops keys that
    // had disabled it.
    if (inspect() == Entry::Foreign) {
        *error = QStringLiteral("%1 belongs to someone else; leaving it alone").arg(entryPath());
        return false;
    }
    const QString folder = QFileInfo(entryPath()).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QString exec = de::execLine({m_executable, QStringLiteral("--hidden")});
    // The two-argument arg() fills both places in one pass, so a %2 within the program's path is
    // not taken for the second placeholder.
    const QByteArray contents = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Velmora\n"
        "Icon=velmora\n"
        "Exec=%1\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n"
        "%2=true\n").arg(de::escapeValue(exec), QLatin1String(ownerKey)).toUtf8();
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier entry
    // intact.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(entryPath(), file.errorString());
        return false;
    }
    return true;
}

bool XdgAutostart::unregisterItem(QString *error)
{
    // With no entry of ours there is nothing to undo, which counts as success.
    if (inspect() != Entry::Ours)
        return true;
    QFile file(entryPath());
    if (!file.remove()) {
        *error = QStringLiteral("cannot remove %1: %2").arg(entryPath(), file.errorString());
        return false;
    }
    return true;
}

} // namespace velmora::host
