#pragma once

#include "core/observable.h"

#include <QWidget>
#include <functional>
#include <memory>

class QTranslator;

namespace velmora {

class AppLocalizations;
class AppRouter;
class AppServices;
class NetImageCache;
class ThemeScope;

// The top of the view tree for the whole run: the services, the theme and the language
// for every view below, and the router's pages.
class VelmoraApp : public QWidget {
public:
    using OnRouter = std::function<void(AppRouter &router)>;

    VelmoraApp(AppServices &services, OnRouter onRouter, QWidget *parent = nullptr);
    ~VelmoraApp() override;

    AppRouter &router() const { return *m_router; }

private:
    void applySettings();
    void applyLanguage();

    AppServices &m_services;
    std::unique_ptr<ThemeScope> m_theme;
    QString m_language;
    std::unique_ptr<AppLocalizations> m_l10n;
    std::unique_ptr<QTranslator> m_toolkitTexts;
    std::unique_ptr<NetImageCache> m_images;
    std::unique_ptr<AppRouter> m_router;
    Subscription m_settings;
    Subscription m_session;
};

} // namespace velmora
