/*
 * Keeps fetched images within bounds at two stages: capReplySize watches a reply while it
 * downloads, and decodeImage checks the pixel count before and after decoding.
 */
#include "core/network/image_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace velmora {

QImage decodeImage(const QByteArray &bytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size comes without decoding the pixels; when the format does not tell it, the check
    // after read() decides.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Four bytes a pixel, in MB.
    reader.setAllocationLimit(int(std::max<qint64>(1, maxPixels * 4 / (1024 * 1024) + 1)));
    // With 48,000,000 pixels the limit just set is 183 + 1 = 184 MB.
    QImage image = reader.read();
    if (image.isNull() || qint64(image.width()) * image.height() > maxPixels)
        return {};
    return image;
}

std::shared_ptr<const bool> capReplySize(QNetworkReply *reply, qint64 limit)
{
    // Both connected lambdas and the caller share this flag.
    auto tooLarge = std::make_shared<bool>(false);
    const auto guard = [reply, limit, tooLarge](qint64 size) {
        // The flag is set before abort(), whose signals may run at once and look at it.
        if (size > limit && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, guard] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            guard(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [guard](qint64 received, qint64) { guard(received); });
    return tooLarge;
}

} // namespace velmora
