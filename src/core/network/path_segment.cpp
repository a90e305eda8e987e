#include "core/network/path_segment.h"

#include <QUrl>

namespace velmora {

QString pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace velmora
