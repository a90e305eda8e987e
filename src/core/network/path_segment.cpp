#include "core/network/path_segment.h"

#include "core/network/api_exception.h"

#include <QUrl>

namespace velmora {

std::optional<QString> pathSegment(const QString &value)
{
    if (value.isEmpty() || value == u"." || value == u"..")
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString pathSegmentOrNotFound(const QString &value)
{
    if (auto segment = pathSegment(value))
        return *std::move(segment);
    throw ApiException(404, ApiException::codeOfStatus(404));
}

} // namespace velmora
