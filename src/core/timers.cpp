#include "core/timers.h"

#include <QObject>
#include <QTimer>

namespace velmora {

// The timer goes with its context object; deleting it even from inside the call is safe.
Subscription startQtTimer(std::chrono::milliseconds delay, std::function<void()> fire)
{
    auto *context = new QObject;
    QTimer::singleShot(delay, context, std::move(fire));
    return Subscription([context] { delete context; });
}

} // namespace velmora
