/*
 * Serves the autostart channel by passing its calls to a login item service. The handler holds its
 * own share of the service, so the service stays alive as long as the handler does. Failed changes
 * go to the system log and to Qt's log, not to the caller.
 */
#include "autostart.h"

#include "velmora/engine/method_channel.h"

#include <QDebug>
#include <syslog.h>

namespace velmora::host {

namespace {

void logFailure(const QString &description)
{
    const QByteArray line = ("Autostart: " + description).toUtf8();
    syslog(LOG_WARNING, "%s", line.constData());
    qWarning().noquote() << line;
}

} // namespace

void registerAutostart(engine::BinaryMessenger &messenger, std::shared_ptr<LoginItemService> service)
{
    engine::MethodChannel channel(messenger, autostartChannel);
    channel.setMethodCallHandler([service](const engine::MethodCall &call, const engine::MethodResponder &reply) {
        // Where starting at login cannot work, every call answers null.
        if (!service->available()) {
            reply.success();
            return;
        }
        if (call.method == "isEnabled") {
            reply.success(service->isEnabled());
        } else if (call.method == "setEnabled") {
            const auto *flag = call.arguments.getIf<bool>();
            QString error;
            // A null flag takes the same path as false and removes the entry.
            const bool done = flag && *flag ? service->registerItem(&error) : service->unregisterItem(&error);
            if (!done)
                logFailure(error);
            // The answer is the state read back after the attempt, not the value asked for, so the
            // caller can notice a change that failed.
            reply.success(service->isEnabled());
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace velmora::host
