#include "core/widgets/overlays/navigator.h"

#include "core/layout/widget_scope.h"

namespace velmora {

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
