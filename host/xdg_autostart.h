#pragma once

#include <QString>

namespace velmora::host {

// The system's login-item service as the autostart channel uses it.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // False where starting at login cannot work at all.
    virtual bool available() const = 0;
    virtual bool isEnabled() const = 0;
    virtual bool registerItem(QString *error) = 0;
    virtual bool unregisterItem(QString *error) = 0;
};

// Start at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/velmora.desktop.
class XdgAutostart : public LoginItemService {
public:
    // An empty config folder means there is none.
    XdgAutostart(QString configHome, QString executable);
    // The current user's config folder and this program.
    static XdgAutostart forCurrentUser();

    QString entryPath() const;
    bool available() const override { return !m_configHome.isEmpty(); }
    bool isEnabled() const override;
    bool registerItem(QString *error) override;
    bool unregisterItem(QString *error) override;

    // The marker key that tells our entries from anyone else's.
    static constexpr char ownerKey[] = "X-Velmora-Autostart";

private:
    enum class Entry { Missing, Ours, Foreign };
    Entry inspect(QMap<QString, QString> *keys = nullptr) const;

    QString m_configHome;
    QString m_executable;
};

} // namespace velmora::host
