#pragma once

#include "velmora/engine/plugins.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace velmora {

// Small local records under "velmora." keys, loaded once; reads are immediate,
// writes change memory at once and reach the platform afterwards.
class PrefsKeyValueStore {
public:
    using Object = nlohmann::ordered_json;

    // Throws std::runtime_error when the platform's preferences cannot be loaded.
    static QCoro::Task<std::unique_ptr<PrefsKeyValueStore>> create(std::shared_ptr<engine::Preferences> platform);

    std::optional<QString> readString(const QString &key) const;
    // Completes once the platform holds the text.
    QCoro::Task<void> writeString(const QString &key, const QString &value);
    // None when absent, not JSON, or not a JSON object.
    std::optional<Object> readJson(const QString &key) const;
    // No object removes the key.
    QCoro::Task<void> writeJson(const QString &key, const std::optional<Object> &object);
    QCoro::Task<void> remove(const QString &key);

private:
    explicit PrefsKeyValueStore(std::shared_ptr<engine::Preferences> platform) : m_platform(std::move(platform)) {}

    std::shared_ptr<engine::Preferences> m_platform;
    QMap<QString, QString> m_values;
};

} // namespace velmora
