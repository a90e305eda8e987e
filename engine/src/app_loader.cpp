/*
 * Finds the application's shared library on disk, loads it and calls its entry point with the
 * engine. load has to succeed before run can reach the application; it commits the library and the
 * entry together, so a failed load leaves whatever was held before.
 */
#include "velmora/engine/app_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora::engine {

QString AppLoader::defaultLibraryPath()
{
    // The ".." stays in this path; load resolves it, with any symbolic links, through
    // canonicalFilePath.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/libvelmora_app.so"));
}

bool AppLoader::load(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A bare name would make the dynamic loader search its own paths.
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return fail(QStringLiteral("no application library at %1").arg(path));

    auto library = std::make_unique<QLibrary>(info.canonicalFilePath());
    // An unresolved symbol then fails here, with an error text, and not at the first call that
    // needs it.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load())
        return fail(library->errorString());
    auto entry = reinterpret_cast<AppEntry>(library->resolve(appEntryName));
    if (!entry) {
        library->unload();
        return fail(QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(appEntryName)));
    }
    m_library = std::move(library);
    m_entry = entry;
    return true;
}

int AppLoader::run(Engine &engine) const
{
    // Gives -1 when no load has succeeded.
    return m_entry ? m_entry(&engine) : -1;
}

} // namespace velmora::engine
