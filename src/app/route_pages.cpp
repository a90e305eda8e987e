#include "app/router.h"

#include "app/shell/app_shell.h"
#include "app/shell/splash_screen.h"
#include "core/widgets/views/l10n_context.h"
#include "features/auth/presentation/forgot_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "features/settings/presentation/profile_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/storage_screen.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

using Title = QString (AppLocalizations::*)() const;

// The page of a route whose screen is not there yet: its title and nothing else.
class TitlePage : public QWidget {
public:
    explicit TitlePage(Title title) : m_title(title)
    {
        auto *layout = new QVBoxLayout(this);
        m_label = new QLabel;
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retitle();
        QWidget::changeEvent(event);
    }
    void showEvent(QShowEvent *event) override
    {
        retitle();
        QWidget::showEvent(event);
    }

private:
    void retitle() { m_label->setText((L10nContext::l10n(this).*m_title)()); }

    Title m_title;
    QLabel *m_label;
};

QWidget *titlePage(Title title)
{
    return new TitlePage(title);
}

QWidget *buildPage(const RouteMatch &match)
{
    switch (match.screen) {
    case RouteScreen::splash:
        return new SplashScreen;
    case RouteScreen::login:
        return new LoginScreen;
    case RouteScreen::signup:
        return new SignupScreen;
    case RouteScreen::forgot:
        return new ForgotScreen;
    case RouteScreen::settings:
        return new SettingsScreen;
    case RouteScreen::security:
        return titlePage(&AppLocalizations::settingsSecurity);
    case RouteScreen::profileSettings:
        return new ProfileSettingsScreen;
    case RouteScreen::storage:
        return new StorageScreen;
    case RouteScreen::createPort:
        return titlePage(&AppLocalizations::commonNewPort);
    case RouteScreen::tasks:
        return titlePage(&AppLocalizations::navTasks);
    case RouteScreen::ports:
    case RouteScreen::port:
        return titlePage(&AppLocalizations::navPorts);
    case RouteScreen::messages:
        return titlePage(&AppLocalizations::navMessages);
    case RouteScreen::notifications:
        return titlePage(&AppLocalizations::navNotifications);
    case RouteScreen::board:
        return titlePage(&AppLocalizations::taskViewBoard);
    }
    return new QWidget;
}

QWidget *buildShell(ShellNavigation &navigation)
{
    return new AppShell(navigation);
}

} // namespace

RoutePages RoutePages::standard()
{
    return RoutePages{buildPage, buildShell};
}

} // namespace velmora
