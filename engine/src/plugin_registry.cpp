/*
 * Keeps the plug-ins in a vector of name and pointer pairs, searched from the front, so that
 * names() reports registration order. A registrar carries one name and passes what it publishes on
 * to add.
 */
#include "velmora/engine/plugin_registry.h"

namespace velmora::engine {

// Defined here so that the class's virtual table has one home, in this library.
Plugin::~Plugin() = default;

BinaryMessenger &PluginRegistrar::messenger()
{
    return m_registry.messenger();
}

void PluginRegistrar::publish(std::shared_ptr<Plugin> plugin)
{
    m_registry.add(m_name, std::move(plugin));
}

void PluginRegistry::add(const std::string &name, std::shared_ptr<Plugin> plugin)
{
    for (auto &entry : m_plugins) {
        if (entry.first == name) {
            entry.second = std::move(plugin);
            return;
        }
    }
    m_plugins.emplace_back(name, std::move(plugin));
}

std::shared_ptr<Plugin> PluginRegistry::find(const std::string &name) const
{
    for (const auto &entry : m_plugins)
        if (entry.first == name)
            return entry.second;
    // A null plug-in stored under a name gives the same answer, though names() still lists it.
    return nullptr;
}

std::vector<std::string> PluginRegistry::names() const
{
    std::vector<std::string> out;
    for (const auto &entry : m_plugins)
        out.push_back(entry.first);
    return out;
}

} // namespace velmora::engine
