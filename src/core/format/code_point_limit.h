#pragma once

#include "core/format/input_formatter.h"

namespace velmora {

// The number of characters as a person counts them: a surrogate pair is one.
int codePointCount(const QString &text);

// At most `limit` code points: what an edit adds beyond them is dropped from the end of the
// insertion, never splitting a surrogate pair.
class CodePointLimit : public InputFormatter {
public:
    explicit CodePointLimit(int limit) : m_limit(limit) {}
    TextEditValue formatEdit(const TextEditValue &oldValue, const TextEditValue &newValue) const override;

private:
    int m_limit;
};

} // namespace velmora
