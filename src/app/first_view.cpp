/*
 * Puts a centred plain-text label into the engine's view and, unless "--hidden" was given or the
 * registry yields no window controller, shows and focuses the window; the result is 0 either way.
 */
#include "app/first_view.h"

#include "velmora/engine/engine.h"
#include "velmora/engine/plugins.h"

#include <QLabel>

namespace velmora {

int runApp(engine::Engine &engine)
{
    auto *label = new QLabel(QStringLiteral("Velmora"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    engine.view()->setContent(label);

    const bool hidden = engine.arguments().contains(QStringLiteral("--hidden"));
    auto window = engine.registry().get<engine::WindowController>(engine::plugin_names::windowManager);
    if (window && !hidden) {
        window->show();
        window->focus();
    }
    return 0;
}

} // namespace velmora
