#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The largest data URI whose SVG is read.
inline constexpr qsizetype maxSvgDataUri = 256 * 1024;

// The SVG text of a data URI (base64 or percent-encoded, in its "charset",
// US-ASCII by default), only when it is plain drawing: no DOCTYPE, entity or
// processing instruction, shape elements only, nothing that names a resource
// outside the document (Qt's SVG reader would load local files named by
// <image> or href). None for anything else; never fails.
std::optional<QString> svgOfDataUri(const QString &uri);

// Whether SVG text passes that check.
bool isPlainSvg(const QString &svg);

} // namespace velmora
