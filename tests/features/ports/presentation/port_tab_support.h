#pragma once

// What the tests of the port's tabs share: the demo ports as the service answers them, a port
// record seen by another viewer, and the toasts a window shows.
#include "core/widgets/overlays/toast.h"
#include "features/ports/data/ports_api.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QTest>

namespace velmora::test {

// Text as read: without the isolates around names and numbers, no-break spaces as spaces.
inline QString readable(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069)).replace(QChar(0x00A0), u' ');
}

inline Port portOf(HostedApp &app, const QString &uid)
{
    return await(PortsApi(app.services->api()).get(uid));
}

// The port record with some keys replaced.
inline Port portAs(const Port &port, const Json &changes)
{
    Json json = port.json();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json[it.key()] = it.value();
    return Port(json);
}

// How many requests for one port went to a path: the landing page behind the tab asks the same
// paths without naming a port.
inline size_t portRequests(const HostedApp &app, const std::string &method, const std::string &path, qint64 portId)
{
    size_t n = 0;
    for (const Json &r : app.server->requests())
        if (r["method"] == method && r["path"] == path)
            for (const Json &pair : r["query"])
                n += pair[0] == "port" && pair[1] == std::to_string(portId);
    return n;
}

// A tab of the port on the test's surface, once its first load has ended.
template <typename Tab, typename... Extra> Tab *openTab(HostedApp &app, const Port &port, Extra &&...extra)
{
    auto *tab = app.place(new Tab(port, PortsApi(app.services->api()), std::forward<Extra>(extra)...), 1);
    if (!QTest::qWaitFor([tab] { return !tab->isLoading(); }, 10000))
        qWarning("the tab did not load");
    return tab;
}

// Every toast the window shows, in order.
class ToastLog : public QObject {
public:
    ToastLog() { qApp->installEventFilter(this); }
    ~ToastLog() override { qApp->removeEventFilter(this); }
    QStringList messages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *toast = qobject_cast<Toast *>(watched))
                messages << readable(toast->message());
        return false;
    }
};

} // namespace velmora::test
