#pragma once

#include "velmora/engine/messenger.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::engine {

// Base of every platform plug-in; the typed interfaces in plugins.h derive from it.
class VELMORA_ENGINE_API Plugin {
public:
    virtual ~Plugin();
};

class PluginRegistry;

// Handed to one plug-in so it can register itself under its own name.
class VELMORA_ENGINE_API PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry &registry, std::string name) : m_registry(registry), m_name(std::move(name)) {}
    BinaryMessenger &messenger();
    void publish(std::shared_ptr<Plugin> plugin);

private:
    PluginRegistry &m_registry;
    std::string m_name;
};

// Plug-ins keyed by name, in the order they registered.
class VELMORA_ENGINE_API PluginRegistry {
public:
    explicit PluginRegistry(BinaryMessenger &messenger) : m_messenger(messenger) {}

    PluginRegistrar registrarForPlugin(const std::string &name) { return PluginRegistrar(*this, name); }
    // A second plug-in under a taken name replaces the first and keeps its place.
    void add(const std::string &name, std::shared_ptr<Plugin> plugin);
    std::shared_ptr<Plugin> find(const std::string &name) const;
    template <typename T> std::shared_ptr<T> get(const std::string &name) const
    {
        return std::dynamic_pointer_cast<T>(find(name));
    }
    std::vector<std::string> names() const;
    BinaryMessenger &messenger() { return m_messenger; }

private:
    BinaryMessenger &m_messenger;
    std::vector<std::pair<std::string, std::shared_ptr<Plugin>>> m_plugins;
};

} // namespace velmora::engine
