#pragma once

// Looks for secrets where a careless program leaves them: the preferences file, the cache
// folder, the program's temporary folders and everything written to the debug log while the
// scan lived.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QtGlobal>

namespace velmora::test {

class SecretScan {
public:
    explicit SecretScan(QStringList files = {}) : m_files(std::move(files))
    {
        m_previous = qInstallMessageHandler(&SecretScan::handle);
        s_current = this;
    }
    ~SecretScan()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    SecretScan(const SecretScan &) = delete;
    SecretScan &operator=(const SecretScan &) = delete;

    // A file to read as well (a preferences file of the test's own).
    void addFile(const QString &path) { m_files << path; }

    // Where each secret was found, as "secret in place"; empty when nowhere.
    QStringList leaks(const QStringList &secrets) const
    {
        QStringList out;
        QStringList places = m_files;
        places << filesUnder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                             + QStringLiteral("/velmora"));
        places << filesUnder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        const QDir temp(QDir::tempPath());
        for (const QString &name : temp.entryList({QStringLiteral("velmora_*")}, QDir::AllEntries | QDir::NoDotAndDotDot))
            places << (QFileInfo(temp.filePath(name)).isDir() ? filesUnder(temp.filePath(name)) : QStringList{temp.filePath(name)});
        for (const QString &path : places) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.read(16 << 20);
            for (const QString &secret : secrets)
                if (!secret.isEmpty() && bytes.contains(secret.toUtf8()))
                    out << secret + QStringLiteral(" in ") + path;
        }
        for (const QString &line : m_log)
            for (const QString &secret : secrets)
                if (!secret.isEmpty() && line.contains(secret))
                    out << secret + QStringLiteral(" in the log: ") + line;
        return out;
    }

    const QStringList &log() const { return m_log; }

private:
    static QStringList filesUnder(const QString &folder)
    {
        QStringList out;
        if (folder.isEmpty())
            return out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current)
            s_current->m_log << message;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    inline static SecretScan *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_files;
    QStringList m_log;
};

} // namespace velmora::test
