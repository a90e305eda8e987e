#pragma once

#include "core/icons/app_icons.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {

// One option of a SegmentedControl or ChipGroup: the value it stands for, its label, an optional
// icon and an optional count (a chip shows it after its label).
template <typename T = QVariant> struct ChoiceOption {
    T value;
    QString label;
    std::optional<AppIcons> icon = std::nullopt;
    std::optional<int> count = std::nullopt;
};

// The controls keep values as QVariant and hand the typed value back to their owner.
namespace choice {

template <typename T> QList<ChoiceOption<QVariant>> erase(const QList<ChoiceOption<T>> &options)
{
    QList<ChoiceOption<QVariant>> out;
    out.reserve(options.size());
    for (const auto &o : options)
        out.push_back({QVariant::fromValue(o.value), o.label, o.icon, o.count});
    return out;
}

template <typename T> std::function<void(const QVariant &)> erase(std::function<void(const T &)> onChanged)
{
    if (!onChanged)
        return {};
    return [onChanged = std::move(onChanged)](const QVariant &value) { onChanged(value.value<T>()); };
}

} // namespace choice

} // namespace velmora
