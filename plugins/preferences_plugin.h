#pragma once

#include "velmora/engine/plugins.h"

#include <QObject>
#include <QSettings>
#include <memory>
#include <vector>

namespace velmora::plugins {

// Preferences in an INI file under the user's config folder. Writes are
// batched into one sync on the next turn of the event loop.
class PreferencesPlugin : public QObject, public engine::Preferences {
    Q_OBJECT
public:
    // The default file is $XDG_CONFIG_HOME/velmora/preferences.ini.
    explicit PreferencesPlugin(const QString &file = {});
    // Pending writes reach the file before the plug-in goes.
    ~PreferencesPlugin() override;

    bool load(QMap<QString, QString> *values) override;
    void setString(const QString &key, const QString &value, Done done) override;
    void remove(const QString &key, Done done) override;

private:
    void scheduleSync(Done done);
    void syncNow();
    std::unique_ptr<QSettings> m_settings;
    std::vector<Done> m_waiting;
    bool m_syncScheduled = false;
};

} // namespace velmora::plugins
