#pragma once

#include <QString>

#include <optional>

namespace velmora {

// `value` as one percent-encoded path segment: "/", "?", "#" and "%" cannot end
// it early or add to it. None for "", "." and "..", which a server reads as no
// segment or as a step up however they are written.
std::optional<QString> pathSegment(const QString &value);

// The segment, or ApiException 404 "not_found" before anything is sent.
QString pathSegmentOrNotFound(const QString &value);

} // namespace velmora
