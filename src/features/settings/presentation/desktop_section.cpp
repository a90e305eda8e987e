/*
 * Shows the desktop-only settings and keeps them in step with their sources. Alerts and tray rows
 * write straight to the settings store, and listeners on the settings, the tray and the installed
 * version all lead to refresh(), which copies the current state into the rows. The start-at-login
 * row works through coroutines instead: m_startsAtLogin caches the host's last answer, or the
 * value just chosen, and the row stays hidden while it is empty. Those coroutines check that the
 * section still exists after each wait before touching it.
 */
#include "features/settings/presentation/desktop_section.h"

#include "app/app_services.h"
#include "app/desktop_integration.h"
#include "core/debug_log.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/toggle_row.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Runs an operation nobody waits for; its failure goes to the log.
QCoro::Task<void> detached(QCoro::Task<void> task)
{
    // The task is a by-value parameter, so this frame keeps it until it ends. With no awaiter, an
    // exception let through here would reach nobody.
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logFailure("DesktopSection", error);
    }
}

} // namespace

// The order matters: refresh() and retext() use every row, so all widgets are built before the
// listeners are attached and the first refresh runs. The host is asked about autostart last, and
// its answer arrives through another refresh().
DesktopSection::DesktopSection(std::optional<Autostart> autostart, QWidget *parent)
    : QWidget(parent), m_services(AppServicesScope::of(parent)), m_autostartService(std::move(autostart))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading = new DisplayText(QString(), AppTextStyles::heading, &AppColors::text);
    column->addWidget(m_heading);
    column->addSpacing(8);
    AppSettings &settings = m_services.settings();
    m_alerts = new ToggleRow(QStringLiteral(" "), QStringLiteral(" "), settings.systemNotifications(),
                             [this](bool on) { m_services.settings().setSystemNotifications(on); });
    column->addWidget(m_alerts);
    m_tray = new ToggleRow(QStringLiteral(" "), QStringLiteral(" "), settings.keepInTray(),
                           [this](bool on) { m_services.settings().setKeepInTray(on); });
    m_tray->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_tray);
    // Starts as off but is not seen that way: refresh() hides the row until m_startsAtLogin has a
    // value.
    m_autostart = new ToggleRow(QStringLiteral(" "), QString(), false,
                                [this](bool on) { detached(_setAutostart(on)); });
    m_autostart->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_autostart);
    m_version = new DisplayText(QString(), AppTextStyles::caption, &AppColors::textFaint);
    m_version->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_version);

    m_settingsHeard = settings.addListener([this] { refresh(); });
    m_versionHeard = m_services.updates().current().listen([this] { refresh(); });
    followTray();
    retext();
    refresh();
    detached(_loadAutostart());
}

// Without a desktop integration there is no tray to follow, and refresh() then keeps the tray row
// hidden.
void DesktopSection::followTray()
{
    if (DesktopIntegration *desktop = m_services.desktop)
        m_trayHeard = desktop->tray().active().listen([this] { refresh(); });
}

void DesktopSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retext();
    QWidget::changeEvent(event);
}

// Sets texts alone, so a language change can call it without reading any setting again. The
// autostart row gets no subtitle here, as it is made without one.
void DesktopSection::retext()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_heading->setText(l10n.settingsDesktop());
    m_alerts->title()->setText(l10n.settingsDesktopAlerts());
    m_alerts->subtitle()->setText(l10n.settingsDesktopAlertsHint());
    m_tray->title()->setText(l10n.settingsDesktopTray());
    m_tray->subtitle()->setText(l10n.settingsDesktopTrayHint());
    m_autostart->title()->setText(l10n.settingsDesktopAutostart());
    const QString version = m_services.updates().current().value();
    m_version->setText(version.isEmpty() ? QString() : l10n.settingsDesktopVersion(version));
}

void DesktopSection::refresh()
{
    const AppSettings &settings = m_services.settings();
    m_alerts->setValue(settings.systemNotifications());
    m_tray->setValue(settings.keepInTray());
    DesktopIntegration *desktop = m_services.desktop;
    m_tray->setVisible(desktop && desktop->tray().active().value());
    m_autostart->setVisible(m_startsAtLogin.has_value());
    if (m_startsAtLogin)
        m_autostart->setValue(*m_startsAtLogin);
    const QString version = m_services.updates().current().value();
    m_version->setVisible(!version.isEmpty());
    // The version line holds the version inside a translated sentence, so a new version needs its
    // text built again, not just its visibility.
    retext();
}

// An empty answer from the host is stored as well, which hides the row again.
QCoro::Task<void> DesktopSection::_loadAutostart()
{
    if (!m_autostartService)
        co_return;
    QPointer<DesktopSection> self(this);
    auto asking = m_autostartService->isEnabled();
    const std::optional<bool> answer = co_await std::move(asking);
    // The section can be destroyed during the wait; from here on its members may be used only if
    // the guard still holds.
    if (!self)
        co_return;
    m_startsAtLogin = answer;
    refresh();
}

// Shows the chosen value at once, asks the host to apply it, then reads the state back. If the
// user turns it on and the host still reports off, the row returns to off.
QCoro::Task<void> DesktopSection::_setAutostart(bool value)
{
    if (!m_autostartService)
        co_return;
    QPointer<DesktopSection> self(this);
    m_startsAtLogin = value;
    refresh();
    // A copy: the section may be gone when the host answers.
    const Autostart service = *m_autostartService;
    auto setting = service.setEnabled(value);
    co_await std::move(setting);
    if (!self)
        co_return;
    auto reading = _loadAutostart();
    co_await std::move(reading);
}

} // namespace velmora
