/*
 * Compares two encodable values by held type first and content second, so an int32 5 and an int64
 * 5 differ. Lists and maps fall through to the variant's own comparison, which comes back to this
 * operator for their elements.
 */
#include "velmora/engine/encodable_value.h"

#include <cstring>

namespace velmora::engine {

namespace {
// Doubles compare by bits so that NaN round trips count as equal.
bool sameDouble(double a, double b)
{
    // Bitwise also means that 0.0 and -0.0 are different.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

bool EncodableValue::operator==(const EncodableValue &other) const
{
    if (m_value.index() != other.m_value.index())
        return false;
    if (auto a = std::get_if<double>(&m_value))
        return sameDouble(*a, std::get<double>(other.m_value));
    if (auto a = std::get_if<std::vector<double>>(&m_value)) {
        const auto &b = std::get<std::vector<double>>(other.m_value);
        return a->size() == b.size()
               && (a->empty() || std::memcmp(a->data(), b.data(), a->size() * sizeof(double)) == 0);
    }
    return m_value == other.m_value;
}

} // namespace velmora::engine
