/*
 * Holds the user's choices in memory and keeps them in step with one JSON record in the
 * preferences store. restore() reads the record field by field and falls back to defaults, without
 * writing anything. A setter that changes a value ends in save(), which writes the whole record
 * and then notifies the listeners. Listeners are not told which field changed, so they have to
 * compare what they care about.
 */
#include "app/app_settings.h"

#include <QLocale>

namespace velmora {

const std::vector<std::pair<QString, QString>> &languageNames()
{
    static const std::vector<std::pair<QString, QString>> names{
        {"en", "English"}, {"uz", "O'zbekcha"}, {"ru", "Русский"}, {"tr", "Türkçe"}, {"de", "Deutsch"},
        {"fr", "Français"}, {"ar", "العربية"}, {"zh", "中文"}, {"ja", "日本語"}, {"ko", "한국어"},
    };
    return names;
}

// Compares the exact code, so "de" is supported while "de-AT" and "DE" are not; callers cut off
// the region first.
bool isSupportedLanguage(const QString &code)
{
    for (const auto &entry : languageNames())
        if (entry.first == code)
            return true;
    return false;
}

// These names are also the stored format that restore() looks for. After a renaming, a saved theme
// would no longer match and would come back as system.
QString AppSettings::themeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

std::unique_ptr<AppSettings> AppSettings::restore(PrefsKeyValueStore &store)
{
    return restore(store, QLocale::system().uiLanguages());
}

std::unique_ptr<AppSettings> AppSettings::restore(PrefsKeyValueStore &store, const QStringList &systemLanguages)
{
    std::unique_ptr<AppSettings> s(new AppSettings(store));
    const auto record = store.readJson(storeKey).value_or(PrefsKeyValueStore::Object::object());
    // A missing field and one of the wrong type both give none, so a damaged record costs that
    // field alone.
    auto text = [&record](const char *key) -> std::optional<QString> {
        auto it = record.find(key);
        if (it == record.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    // True only for a stored boolean equal to the given value. Asking for the opposite of the
    // default makes a missing field fall back to the default.
    auto isBool = [&record](const char *key, bool value) {
        auto it = record.find(key);
        return it != record.end() && it->is_boolean() && it->get<bool>() == value;
    };

    // With no match, or no stored theme, the member keeps its initial value, system.
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
        if (text("theme") == themeName(mode))
            s->m_themeMode = mode;

    // A system language such as "de-AT" counts by its language alone.
    const QString system = systemLanguages.isEmpty() ? QString()
                                                     : QLocale(systemLanguages.first()).name().section('_', 0, 0);
    // The stored language wins, then the first system language, then the initial "en". With
    // nothing stored and "pt-BR" first, the code is cut to "pt", which is not in the list, so "en"
    // stays.
    if (auto stored = text("locale"); stored && isSupportedLanguage(*stored))
        s->m_locale = *stored;
    else if (isSupportedLanguage(system))
        s->m_locale = system;

    s->m_localeChosen = isBool("localeChosen", true);
    s->m_fullscreen = isBool("fullscreen", true);
    // On unless a stored false says otherwise; the two flags above are off unless a stored true
    // says otherwise.
    s->m_systemNotifications = !isBool("systemNotifications", false);
    s->m_keepInTray = !isBool("keepInTray", false);
    return s;
}

// An equal value neither writes nor notifies. The two-way full-screen binding in AppServices
// relies on this to come to rest.
template <typename T> void AppSettings::change(T &field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    save();
}

void AppSettings::save()
{
    // The record is built afresh, not merged with the stored one, so a new setting must be added
    // both here and in restore() to survive a restart.
    PrefsKeyValueStore::Object record = PrefsKeyValueStore::Object::object();
    record["theme"] = themeName(m_themeMode).toStdString();
    record["locale"] = m_locale.toStdString();
    record["localeChosen"] = m_localeChosen;
    record["fullscreen"] = m_fullscreen;
    record["systemNotifications"] = m_systemNotifications;
    record["keepInTray"] = m_keepInTray;
    // The write goes on in the background; listeners do not wait for it.
    m_store.writeJson(storeKey, record);
    notifyListeners();
}

void AppSettings::setThemeMode(ThemeMode mode)
{
    change(m_themeMode, mode);
}

void AppSettings::setLocale(const QString &code)
{
    if (code == m_locale)
        return;
    m_locale = code;
    // Set together with the language before the one save, so listeners see both at once. Going
    // through change() would notify them before the flag is set.
    m_localeChosen = true;
    save();
}

void AppSettings::setFullscreen(bool value)
{
    change(m_fullscreen, value);
}

void AppSettings::setSystemNotifications(bool value)
{
    change(m_systemNotifications, value);
}

void AppSettings::setKeepInTray(bool value)
{
    change(m_keepInTray, value);
}

bool AppSettings::toggleFullscreen()
{
    m_fullscreen = !m_fullscreen;
    save();
    return m_fullscreen;
}

ThemeMode AppSettings::toggleTheme(Brightness drawnIn)
{
    // Goes by what is on screen, not by the stored mode: system drawn dark becomes light. The
    // result is light or dark, so toggling does not lead back to system.
    change(m_themeMode, drawnIn == Brightness::dark ? ThemeMode::light : ThemeMode::dark);
    return m_themeMode;
}

void AppSettings::applyAccountLocale(const QString &code)
{
    // An account language outside the list leaves the device's language alone.
    if (!isSupportedLanguage(code) || code == m_locale)
        return;
    m_locale = code;
    save();
}

void AppSettings::clearLocaleChoice()
{
    // Notifies only if the flag was set, so clearing it twice is harmless.
    change(m_localeChosen, false);
}

} // namespace velmora
