#pragma once

#include "velmora/engine/messenger.h"
#include "velmora/engine/plugin_registry.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace velmora::engine {

// The view the host puts into its window; the application library fills it.
class VELMORA_ENGINE_API EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);
    // Takes ownership; replaces any earlier content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
};

// What both sides share: the messenger, the plug-in registry, the view and the command line.
// The engine owns its view for its whole life: a host shows it in a window and gives it
// back (QMainWindow::takeCentralWidget) before the window goes.
class VELMORA_ENGINE_API Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QStringList arguments, QObject *parent = nullptr);
    ~Engine() override;

    BinaryMessenger &messenger() { return m_messenger; }
    PluginRegistry &registry() { return m_registry; }
    EngineView *view() const { return m_view.get(); }
    const QStringList &arguments() const { return m_arguments; }

    // Tears down what the application built, while the plug-ins still stand: the view's
    // content first, then the objects it left with the engine, newest first. Runs again
    // harmlessly; the destructor runs it too.
    void shutDown();

private:
    BinaryMessenger m_messenger;
    PluginRegistry m_registry;
    std::unique_ptr<EngineView> m_view;
    QStringList m_arguments;
};

} // namespace velmora::engine
