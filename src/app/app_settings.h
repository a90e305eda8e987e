#pragma once

#include "core/observable.h"
#include "core/storage/prefs_key_value_store.h"
#include "core/theme/app_theme.h"

#include <QString>
#include <utility>
#include <vector>

namespace velmora {

// The ten supported languages with their own names, in menu order.
const std::vector<std::pair<QString, QString>> &languageNames();
bool isSupportedLanguage(const QString &code);

// The user's choices on this device, saved whole under "velmora.settings" on every change.
class AppSettings : public ChangeNotifier {
public:
    static inline const QString storeKey = QStringLiteral("velmora.settings");

    // systemLanguages: the system's preferred languages, first one first.
    static std::unique_ptr<AppSettings> restore(PrefsKeyValueStore &store, const QStringList &systemLanguages);
    static std::unique_ptr<AppSettings> restore(PrefsKeyValueStore &store);

    ThemeMode themeMode() const { return m_themeMode; }
    // A language code alone, such as "en".
    const QString &locale() const { return m_locale; }
    bool localeChosen() const { return m_localeChosen; }
    bool fullscreen() const { return m_fullscreen; }
    bool systemNotifications() const { return m_systemNotifications; }
    bool keepInTray() const { return m_keepInTray; }

    void setThemeMode(ThemeMode mode);
    // A language picked on this device; marks the choice for the account.
    void setLocale(const QString &code);
    void setFullscreen(bool value);
    void setSystemNotifications(bool value);
    void setKeepInTray(bool value);

    bool toggleFullscreen();
    ThemeMode toggleTheme(Brightness drawnIn);
    // The account's language; the device choice flag stays as it is.
    void applyAccountLocale(const QString &code);
    void clearLocaleChoice();

    static QString themeName(ThemeMode mode);

private:
    explicit AppSettings(PrefsKeyValueStore &store) : m_store(store) {}
    template <typename T> void change(T &field, T value);
    void save();

    PrefsKeyValueStore &m_store;
    ThemeMode m_themeMode = ThemeMode::system;
    QString m_locale = QStringLiteral("en");
    bool m_localeChosen = false;
    bool m_fullscreen = false;
    bool m_systemNotifications = true;
    bool m_keepInTray = true;
};

} // namespace velmora
