#pragma once

#include "velmora/engine/messenger.h"
#include "velmora/engine/plugin_registry.h"

#include <QStringList>
#include <QWidget>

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
class VELMORA_ENGINE_API Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QStringList arguments, QObject *parent = nullptr);
    ~Engine() override;

    BinaryMessenger &messenger() { return m_messenger; }
    PluginRegistry &registry() { return m_registry; }
    EngineView *view() const { return m_view; }
    const QStringList &arguments() const { return m_arguments; }

private:
    BinaryMessenger m_messenger;
    PluginRegistry m_registry;
    EngineView *m_view;
    QStringList m_arguments;
};

} // namespace velmora::engine
