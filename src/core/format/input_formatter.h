#pragma once

#include <QString>

#include <algorithm>

namespace velmora {

// A selection as a field reports it: the end where it started and the end that moves. Both
// negative means the field has no selection.
struct TextSelection {
    int base = -1;
    int extent = -1;

    static TextSelection collapsed(int offset) { return {offset, offset}; }

    bool isValid() const { return base >= 0 && extent >= 0; }
    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }

    bool operator==(const TextSelection &) const = default;
};

// The value of a text field: its text and its selection.
struct TextEditValue {
    QString text;
    TextSelection selection;

    bool operator==(const TextEditValue &) const = default;
};

// Rewrites a field's value after every edit (grouping digits, keeping a prefix, limiting a fraction).
class InputFormatter {
public:
    virtual ~InputFormatter() = default;

    // The value to show after an edit turned oldValue into newValue.
    virtual TextEditValue formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const = 0;
};

} // namespace velmora
