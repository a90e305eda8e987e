/*
 * Holds one message value as a tagged union: null, a scalar, a string, a typed numeric array, or a
 * list or map of further values, so whole trees nest. Constructors choose the alternative from the
 * argument's type, and readers must ask for exactly that type, since nothing is converted between
 * alternatives.
 */
#pragma once

#include "velmora/engine/export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace velmora::engine {

// Declared ahead because the list and map aliases name the class, while its variant in turn
// contains them.
class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Keys keep their order of arrival so a map survives a round trip unchanged.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// One value of the standard message codec.
class VELMORA_ENGINE_API EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                 std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                 std::vector<double>, EncodableList, EncodableMap>;

    EncodableValue() = default;
    EncodableValue(std::monostate) {}
    EncodableValue(bool v) : m_value(v) {}
    EncodableValue(int32_t v) : m_value(v) {}
    EncodableValue(int64_t v) : m_value(v) {}
    EncodableValue(double v) : m_value(v) {}
    // Without this overload a string literal would convert to bool and be stored as true. The
    // pointer must not be null.
    EncodableValue(const char *v) : m_value(std::string(v)) {}
    EncodableValue(std::string v) : m_value(std::move(v)) {}
    EncodableValue(std::vector<uint8_t> v) : m_value(std::move(v)) {}
    EncodableValue(std::vector<int32_t> v) : m_value(std::move(v)) {}
    EncodableValue(std::vector<int64_t> v) : m_value(std::move(v)) {}
    EncodableValue(std::vector<double> v) : m_value(std::move(v)) {}
    EncodableValue(EncodableList v) : m_value(std::move(v)) {}
    EncodableValue(EncodableMap v) : m_value(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_value); }
    // Throws std::bad_variant_access on another type: a value built from int32_t 5 fails
    // get<int64_t>(), while getIf<int64_t>() returns nullptr.
    template <typename T> const T &get() const { return std::get<T>(m_value); }
    template <typename T> const T *getIf() const { return std::get_if<T>(&m_value); }
    const Variant &variant() const { return m_value; }

    bool operator==(const EncodableValue &other) const;

private:
    Variant m_value;
};

} // namespace velmora::engine
