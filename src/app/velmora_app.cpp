#include "app/velmora_app.h"

#include "app/app_services.h"
#include "app/first_frame_probe.h"
#include "app/router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/images/net_image_cache.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The toolkit's own texts and the one window with its overlays follow the language.
void applyLanguage(const QString &language)
{
    QLocale::setDefault(QLocale(language));
    QGuiApplication::setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

// A language whose catalogue has not arrived yet shows the English one.
std::unique_ptr<AppLocalizations> catalogueFor(const QString &language)
{
    return lookupAppLocalizations(AppLocalizations::isSupported(language) ? QStringView(language) : QStringView(u"en"));
}

// The account whose images the cache keeps on disk; none unless signed in.
std::optional<QString> imageAccountOf(const AuthController &auth)
{
    if (auth.status() != AuthStatus::signedIn || !auth.account())
        return std::nullopt;
    return QString::number(auth.account()->id());
}

} // namespace

VelmoraApp::VelmoraApp(AppServices &services, OnRouter onRouter, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("VelmoraApp"));
    setWindowTitle(QStringLiteral("Velmora"));
    AppServicesScope::provide(this, services);
    AppSettings &settings = services.settings();
    m_theme = std::make_unique<ThemeScope>(this, settings.themeMode());
    m_language = settings.locale();
    m_l10n = catalogueFor(m_language);
    L10nContext::provide(this, m_l10n.get());
    applyLanguage(m_language);
    NetImageCacheOptions images;
    images.apiOrigin = services.api().origin();
    images.account = imageAccountOf(services.auth());
    AuthController &auth = services.auth();
    images.credentials = [&auth]() -> std::optional<QByteArray> {
        if (const auto token = auth.accessToken())
            return "Bearer " + token->toUtf8();
        return std::nullopt;
    };
    m_images = std::make_unique<NetImageCache>(images);
    NetImageCache::provide(this, m_images.get());
    // Each account keeps its images apart; sign-out empties the cache, it holds private chat images.
    m_session = auth.addListener([this] { m_images->setAccount(imageAccountOf(m_services.auth())); });

    if (services.windowMode().isDesktop()) {
        auto *fullscreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
        fullscreen->setContext(Qt::WindowShortcut);
        QObject::connect(fullscreen, &QShortcut::activated, this, [this] { m_services.settings().toggleFullscreen(); });
    }

    m_router = createRouter(services);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router->view());
    watchFirstFrame(m_router->view());
    m_settings = settings.addListener([this] { applySettings(); });
    if (onRouter)
        onRouter(*m_router);
}

VelmoraApp::~VelmoraApp()
{
    m_settings.reset();
    m_session.reset();
    // Pages go before the scopes they read.
    m_router.reset();
    NetImageCache::withdraw(this, m_images.get());
    L10nContext::withdraw(this, m_l10n.get());
}

void VelmoraApp::applySettings()
{
    const AppSettings &settings = m_services.settings();
    m_theme->setMode(settings.themeMode());
    if (settings.locale() == m_language)
        return;
    m_language = settings.locale();
    auto next = catalogueFor(m_language);
    L10nContext::withdraw(this, m_l10n.get());
    L10nContext::provide(this, next.get());
    std::swap(m_l10n, next);
    applyLanguage(m_language);
    // Every view reads its texts again, the overlays on the window included; screens keep
    // their state. A widget hands the event on to all of its children.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(window(), &change);
}

} // namespace velmora
