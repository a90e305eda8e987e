#pragma once

#include "core/format/input_formatter.h"

namespace velmora {

// Keeps the ASCII digits of an edit and at most `maxLength` of them (no limit for 0 or less);
// the caret stays behind the same digit.
class DigitsInputFormatter : public InputFormatter {
public:
    explicit DigitsInputFormatter(int maxLength = 0) : m_maxLength(maxLength) {}

    TextEditValue formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const override;

private:
    int m_maxLength;
};

} // namespace velmora
