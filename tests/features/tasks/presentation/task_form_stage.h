#pragma once

// The task forms against the stand-in, signed in as the first demo user, under the program's
// own root view: her team ports, and what the service was sent.
#include "core/format/bidi.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "features/tasks/data/tasks_api.h"
#include "support/app_fixture.h"

#include <QStringList>

#include <vector>

namespace velmora::test {

// The tile of the sheet in front that names label (sheets isolate names in their own direction).
inline SelectTile *sheetTile(const QString &label)
{
    ModalOverlay *top = ModalOverlay::top();
    if (!top)
        return nullptr;
    for (SelectTile *tile : top->findChildren<SelectTile *>())
        if (tile->title() == isolated(label))
            return tile;
    return nullptr;
}

// The display name of a member of the port's team.
inline QString nameOf(const PortRef &port, qint64 user)
{
    return port.member(user)->user.displayName();
}

struct TaskFormStage {
    explicit TaskFormStage(int width = 1100, int height = 760) : app(width, height)
    {
        app.signIn();
        ports = await(api.teamPorts());
    }

    const PortRef &port(qint64 id) const
    {
        for (const PortRef &p : ports)
            if (p.id == id)
                return p;
        qFatal("no demo port %lld", id);
    }
    // The requests of one method whose path starts with prefix, in order.
    std::vector<standin::Json> sent(const std::string &method, const std::string &prefix = "/ports/tasks/") const
    {
        std::vector<standin::Json> out;
        for (const auto &entry : app.server->requests())
            if (entry["method"] == method && entry["path"].get<std::string>().rfind(prefix, 0) == 0)
                out.push_back(entry);
        return out;
    }
    // "METHOD path" of every task write, in order.
    QStringList writes() const
    {
        QStringList out;
        for (const auto &entry : app.server->requests()) {
            const std::string method = entry["method"];
            if (method != "GET" && entry["path"].get<std::string>().rfind("/ports/tasks/", 0) == 0)
                out << QString::fromStdString(method + " " + entry["path"].get<std::string>());
        }
        return out;
    }
    static standin::Json bodyOf(const standin::Json &entry)
    {
        return standin::Json::parse(entry["body"].get<std::string>());
    }

    HostedApp app;
    TasksApi api{app.services->api()};
    QList<PortRef> ports;
    static constexpr qint64 harbor = 101;
    static constexpr qint64 atlas = 102;
    static constexpr qint64 orchard = 103; // closed
    static constexpr qint64 me = 1;
};

} // namespace velmora::test
