#pragma once

// A signed-out program against the in-process stand-in, under the root view nested as the host
// nests it, and one sign-in page on a surface that reaches a recording navigator.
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
        heard = services->auth().addListener([this] { ++notices; });
        // The page reaches a recording navigator; everything else comes from the root view.
        root = app.pageSurface();
        Navigator::provide(root, &navigator);
        app.resize(480, 900);
    }

    ~AuthScreenFixture()
    {
        heard.reset();
        if (root)
            Navigator::withdraw(root, &navigator);
    }

    // Places the page on the surface and shows it, active.
    template <typename Screen> Screen *open() { return app.place(new Screen, 1); }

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
        Toast *t = currentToast(app.root);
        return t ? t->message() : QString();
    }

    // The program as the host builds it, against the stand-in; declared first, so it goes last.
    HostedApp app;
    std::unique_ptr<standin::StandinServer> &server = app.server;
    std::unique_ptr<AppServices> &services = app.services;
    QPointer<QWidget> root;
    FakeNavigator navigator;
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
