#pragma once

#include <QByteArray>

#include <optional>

namespace velmora {

// The font data (TrueType or CFF OpenType) with its character map pointed at the glyphs of
// its "tnum" feature, so digits keep one width without a shaping feature switched on.
// None when the data is not a readable font or has no such feature.
std::optional<QByteArray> withTabularFigures(const QByteArray &font);

} // namespace velmora
