/*
 * Keeps string preferences in an INI file through QSettings. Writes change the QSettings object at
 * once, while their callbacks wait in a shared list for one sync. Loading reads the same object,
 * so it also sees writes still waiting.
 */
#include "preferences_plugin.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace velmora::plugins {

PreferencesPlugin::PreferencesPlugin(const QString &file)
{
    QString path = file;
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velmora/preferences.ini";
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool PreferencesPlugin::load(QMap<QString, QString> *values)
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return false;
    // Cleared only after a good sync, so a failed load leaves the caller's map as it was.
    values->clear();
    for (const QString &key : m_settings->allKeys()) {
        const QVariant v = m_settings->value(key);
        // Only texts are ever written; anything else is not ours to read.
        if (v.typeId() == QMetaType::QString)
            values->insert(key, v.toString());
    }
    return true;
}

void PreferencesPlugin::setString(const QString &key, const QString &value, Done done)
{
    m_settings->setValue(key, value);
    scheduleSync(std::move(done));
}

void PreferencesPlugin::remove(const QString &key, Done done)
{
    m_settings->remove(key);
    scheduleSync(std::move(done));
}

void PreferencesPlugin::scheduleSync(Done done)
{
    if (done)
        m_waiting.push_back(std::move(done));
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void PreferencesPlugin::syncNow()
{
    // Reset before the callbacks run, so that a write made inside one schedules a new sync.
    m_syncScheduled = false;
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->sync();
    const bool ok = m_settings->status() == QSettings::NoError;
    // Three writes in one turn get one sync and the same result three times. The list is emptied
    // first, because a callback may add to it.
    for (auto &d : std::exchange(m_waiting, {}))
        d(ok);
}

PreferencesPlugin::~PreferencesPlugin()
{
    // The timer dies with this object, so waiting callbacks run here.
    if (m_syncScheduled || !m_waiting.empty())
        syncNow();
}

} // namespace velmora::plugins
