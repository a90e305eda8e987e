/*
 * Hosts the engine's view in the main window and, while constructing it, attaches the plug-ins and
 * the autostart channel to the engine.
 */
#include "main_window.h"

#include "autostart.h"
#include "plugin_registrant.h"

namespace velmora::host {

MainWindow::MainWindow(engine::Engine &engine)
{
    setWindowTitle(QStringLiteral("Velmora"));
    resize(1200, 800);
    // Installing the content must not change the size the window was given.
    const QSize size = this->size();
    setCentralWidget(engine.view());
    resize(size);

    plugins::registerPlugins(engine.registry(), this);
    registerAutostart(engine.messenger(), std::make_shared<XdgAutostart>(XdgAutostart::forCurrentUser()));
}

MainWindow::~MainWindow()
{
    // QMainWindow deletes its central widget along with itself, so the view must be detached here
    // first.
    if (QWidget *view = takeCentralWidget())
        view->setParent(nullptr);
}

void MainWindow::reopen()
{
    // Calling show() on a minimized window would leave it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

} // namespace velmora::host
