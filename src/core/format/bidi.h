#pragma once

#include <QString>

namespace velmora {

// Text of its own direction set inside text of another (a user name, a handle, a number, Latin
// text in a right-to-left layout): wrapped in a first-strong isolate, so that its neutral
// characters ("@", "#", punctuation) stay on its side and it does not reorder what surrounds it.
inline QString isolated(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace velmora
