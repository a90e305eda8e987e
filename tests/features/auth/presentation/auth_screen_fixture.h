#pragma once

// A signed-out program against the in-process stand-in: the services, a themed window with the
// catalogue, the services scope and a recording navigator, and one sign-in page in it.
#include "app/app_services.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/overlays/toast.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"
#include "support/fake_navigator.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace velmora::test {

class AuthScreenFixture {
public:
    AuthScreenFixture()
    {
        AppMotion::setEnabled(false);
        heard = services->auth().addListener([this] { ++notices; });

        root = std::make_unique<QWidget>();
        theme = std::make_unique<ThemeScope>(root.get(), ThemeMode::light);
        l10n = lookupAppLocalizations(u"en");
        L10nContext::provide(root.get(), l10n.get());
        AppServicesScope::provide(root.get(), *services);
        Navigator::provide(root.get(), &navigator);
        layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root->resize(480, 900);
    }

    ~AuthScreenFixture()
    {
        heard.reset();
        L10nContext::withdraw(root.get(), l10n.get());
        Navigator::withdraw(root.get(), &navigator);
        theme.reset();
        root.reset();
    }

    // Places the page in the window and shows it, active.
    template <typename Screen> Screen *open()
    {
        auto *screen = new Screen;
        layout->addWidget(screen);
        root->show();
        root->activateWindow();
        if (!QTest::qWaitForWindowActive(root.get()))
            qWarning("the test window did not become active");
        QApplication::processEvents();
        return screen;
    }

    AuthStatus status() const { return services->auth().status(); }
    // Signed in, and the session controller has finished with it (stored, listeners told).
    bool signedIn() const { return status() == AuthStatus::signedIn && notices > 0; }

    size_t sent(const std::string &path) const { return server->requestCount("POST", path); }
    // The body of the last request to path, decoded.
    standin::Json lastBody(const std::string &path) const
    {
        const auto request = server->lastRequest("POST", path);
        if (!request)
            return standin::Json();
        return standin::Json::parse((*request)["body"].get<std::string>());
    }
    QString lastText(const std::string &path, const char *key) const
    {
        const standin::Json body = lastBody(path);
        return body.contains(key) ? QString::fromStdString(body[key].get<std::string>()) : QString();
    }
    // Holds the answers to path back for a while, so that a second press lands while the first runs.
    void slowDown(const std::string &path, int times = 0)
    {
        standin::Fault fault;
        fault.method = "POST";
        fault.path = path;
        fault.headDelay = std::chrono::milliseconds(300);
        fault.times = times;
        server->addFault(fault);
    }
    // Answers path with this status and body once.
    void failWith(const std::string &path, int status, std::string body)
    {
        standin::Fault fault;
        fault.method = "POST";
        fault.path = path;
        fault.status = status;
        fault.body = std::move(body);
        server->addFault(fault);
    }

    QString toast() const
    {
        Toast *t = currentToast(root.get());
        return t ? t->message() : QString();
    }

    // The services against the stand-in; declared first, so it goes last.
    AppFixture app;
    std::unique_ptr<standin::StandinServer> &server = app.server;
    std::unique_ptr<AppServices> &services = app.services;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<ThemeScope> theme;
    std::unique_ptr<AppLocalizations> l10n;
    FakeNavigator navigator;
    QVBoxLayout *layout = nullptr;
    Subscription heard;
    int notices = 0;
};

// Types text into a field as the user would, replacing what it held.
inline void typeInto(QWidget *input, const QString &text)
{
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

} // namespace velmora::test
