#pragma once

#include <QString>

namespace velmora {

// text as one segment of a URL path: everything but the unreserved characters is
// percent-encoded, so a "/", "?" or "#" inside it cannot add a segment, a query or a fragment.
QString pathSegment(const QString &text);

} // namespace velmora
