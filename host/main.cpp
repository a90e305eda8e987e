#include "main_window.h"
#include "single_instance.h"

#include "velmora/engine/app_loader.h"

#include <QApplication>
#include <cstdio>

using namespace velmora;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The program lives on in the tray with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    host::SingleInstance instance;
    switch (instance.claim()) {
    case host::SingleInstance::Claim::handedOver:
        return 0;
    case host::SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "velmora: another Velmora is running but does not answer\n");
        return 1;
    case host::SingleInstance::Claim::owner:
        break;
    }
    if (!instance.listening())
        std::fprintf(stderr, "velmora: a later launch will not find this one\n");

    engine::Engine engine(QApplication::arguments());
    host::MainWindow window(engine);
    QObject::connect(&instance, &host::SingleInstance::showRequested, &window, &host::MainWindow::reopen);

    engine::AppLoader loader;
    QString error;
    if (!loader.load(engine::AppLoader::defaultLibraryPath(), &error)) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(error));
        return 1;
    }
    int status = loader.run(engine);
    if (status == 0)
        status = QApplication::exec();
    // A launch from here on waits until this one is gone. The application's objects go
    // while the window and the plug-ins still stand; the plug-ins then flush the preferences.
    instance.close();
    engine.shutDown();
    return status;
}
