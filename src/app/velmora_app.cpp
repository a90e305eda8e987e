#include "app/velmora_app.h"

#include "app/app_services.h"
#include "app/first_frame_probe.h"
#include "app/router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/images/net_image_cache.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/views/brand_logo.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QShortcut>
#include <QTranslator>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The toolkit's own texts (a text field's context menu and the like); none for a language the
// toolkit has no translation of.
std::unique_ptr<QTranslator> toolkitTexts(const QString &language)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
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

// Shown below view, or about to be: a widget a layout took in is shown only after the first
// frame. Only one that was hidden on purpose (another tab, a closed pane) is not.
bool shownOrShowing(const QWidget *widget, const QWidget *view)
{
    for (; widget && widget != view; widget = widget->parentWidget())
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return widget == view;
}

// The first page's content is in front once every view that was loading it at the first frame has
// settled; false when one of them shows its error instead.
void firstContentShown(QWidget *view, std::function<void(bool loaded)> done)
{
    auto loading = std::make_shared<QList<QPointer<AsyncViewBase>>>();
    for (AsyncViewBase *async : view->findChildren<AsyncViewBase *>())
        if (async->showsSpinner() && shownOrShowing(async, view))
            loading->append(async);
    if (loading->isEmpty()) {
        done(true);
        return;
    }
    auto check = [loading, done = std::move(done)] {
        if (loading->isEmpty())
            return; // told already
        for (const QPointer<AsyncViewBase> &async : *loading)
            if (async && async->errorState()) {
                loading->clear();
                done(false);
                return;
            }
        for (const QPointer<AsyncViewBase> &async : *loading)
            if (async && async->showsSpinner())
                return;
        loading->clear();
        done(true);
    };
    for (const QPointer<AsyncViewBase> &async : *loading)
        QObject::connect(async, &AsyncViewBase::settled, async, check);
}

} // namespace

VelmoraApp::VelmoraApp(AppServices &services, OnRouter onRouter, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("VelmoraApp"));
    setWindowTitle(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(BrandLogo::windowIcon());
    // Pages draw on the theme's background, not on the host window's.
    setAutoFillBackground(true);
    AppServicesScope::provide(this, services);
    AppSettings &settings = services.settings();
    m_theme = std::make_unique<ThemeScope>(this, settings.themeMode());
    m_language = settings.locale();
    m_l10n = catalogueFor(m_language);
    L10nContext::provide(this, m_l10n.get());
    applyLanguage();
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

    // Inside this view from the start: the first page finds the services and the catalogue as it is
    // placed, so its first load goes out before the window is first painted.
    m_router = createRouter(services, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router->view());
    watchFirstFrame(m_router->view(), firstContentShown);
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
    if (m_toolkitTexts)
        QCoreApplication::removeTranslator(m_toolkitTexts.get());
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
    applyLanguage();
    // Every view reads its texts again, the overlays on the window included; screens keep
    // their state. A widget hands the event on to all of its children.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(window(), &change);
}

void VelmoraApp::applyLanguage()
{
    QLocale::setDefault(QLocale(m_language));
    // Views below read dates and first weekdays from their own locale, which they take from here
    // (the host window keeps the system's); each hears a LocaleChange.
    setLocale(QLocale(m_language));
    QGuiApplication::setLayoutDirection(m_language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_toolkitTexts)
        QCoreApplication::removeTranslator(m_toolkitTexts.get());
    m_toolkitTexts = toolkitTexts(m_language);
    if (m_toolkitTexts)
        QCoreApplication::installTranslator(m_toolkitTexts.get());
    // The toolkit posts a language change of its own for a translator; views hear one, below.
    QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace velmora
