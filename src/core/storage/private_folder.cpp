/*
 * Makes temporary folders for the current user, writes new files into them and deletes them on
 * request or when the application quits. Each folder made is entered in one process-wide list
 * under a mutex, and the removal functions delete just what is on that list, so a foreign path is
 * left alone.
 */
#include "core/storage/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <stdexcept>

namespace velmora {

namespace {

struct RunFolders {
    std::mutex mutex;
    QStringList paths;
    bool hooked = false;
};

RunFolders &runFolders()
{
    static RunFolders folders;
    return folders;
}

void remember(const QString &path)
{
    RunFolders &folders = runFolders();
    std::lock_guard lock(folders.mutex);
    folders.paths << path;
    // Connects once, and not before an application object exists. Folders remembered earlier share
    // the list, so the hook covers them too once a later call sets it.
    if (!folders.hooked && QCoreApplication::instance()) {
        folders.hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { removePrivateFolders(); });
    }
}

} // namespace

QString makePrivateFolder()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velmora_XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error("cannot create a private folder: " + folder.errorString().toStdString());
    // Otherwise the folder would be deleted when the local object goes out of scope.
    folder.setAutoRemove(false);
    // Cleaned the same way as in removePrivateFolderOf, which finds entries by comparing text.
    const QString path = QDir::cleanPath(folder.path());
    remember(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString writePrivateFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // NewOnly makes an existing file an error instead of overwriting it. The flush brings out
    // errors of buffered writes while they can still be thrown.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.close();
    return path;
}

bool removePrivateFolderOf(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString asFolder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString parent = QFileInfo(asFolder).absolutePath();
    RunFolders &folders = runFolders();
    std::lock_guard lock(folders.mutex);
    // Accepts the folder itself or a file directly inside it: for /tmp/velmora_Ab12Cd/a.txt the
    // first candidate is not listed, but the parent is. A file one level deeper matches neither
    // and gives false.
    for (const QString candidate : {asFolder, parent}) {
        if (folders.paths.removeOne(candidate))
            return QDir(candidate).removeRecursively();
    }
    return false;
}

void removePrivateFolders()
{
    RunFolders &folders = runFolders();
    std::lock_guard lock(folders.mutex);
    for (const QString &path : std::as_const(folders.paths))
        QDir(path).removeRecursively();
    // Makes a second call find nothing to do.
    folders.paths.clear();
}

} // namespace velmora
