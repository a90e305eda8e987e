/*
 * Finds the navigator through the widget scope and lets a coroutine wait for a page's destruction.
 */
#include "core/widgets/overlays/navigator.h"

#include "core/layout/widget_scope.h"
#include "core/platform/platform_call.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

QCoro::Task<void> Navigator::untilGone(QWidget *page)
{
    QPointer<QWidget> watched(page);
    if (!watched)
        co_return;
    PlatformCall<bool> gone([watched](PlatformCall<bool>::Answer answer) {
        // Checked again before connecting: a page that is already destroyed can no longer emit the
        // signal that gives the answer.
        if (!watched) {
            answer(true);
            return;
        }
        QObject::connect(watched.data(), &QObject::destroyed, [answer] { answer(true); });
    });
    co_await gone;
}

QCoro::Task<void> Navigator::pushAndWait(const QString &route)
{
    // This default completes as soon as push returns; it does not follow the page.
    push(route);
    co_return;
}

void Navigator::provide(const QWidget *host, Navigator *navigator)
{
    WidgetScope<Navigator>::provide(host, navigator);
}

void Navigator::withdraw(const QWidget *host, const Navigator *navigator)
{
    WidgetScope<Navigator>::withdraw(host, navigator);
}

Navigator *Navigator::of(const QWidget *view)
{
    return WidgetScope<Navigator>::find(view);
}

} // namespace velmora
