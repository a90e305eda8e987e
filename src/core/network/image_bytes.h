#pragma once

// The limits every fetched image is held to, and the decoding that keeps them.
#include <QByteArray>
#include <QImage>

#include <memory>

class QNetworkReply;

namespace velmora {

namespace ImageLimits {
// A larger download is not an image we take.
inline constexpr qint64 maxBytes = 25ll * 1024 * 1024;
// Nor is an image of more pixels than this.
inline constexpr qint64 maxPixels = 48ll * 1000 * 1000;
} // namespace ImageLimits

// The first frame of the bytes, turned as its metadata says; null when they are no image or it
// has more than maxPixels pixels (a file that lies about its size cannot allocate more either).
QImage decodeImage(const QByteArray &bytes, qint64 maxPixels = ImageLimits::maxPixels);

// Aborts the reply as soon as its announced or received body passes limit bytes; the flag
// tells afterwards whether it did.
std::shared_ptr<const bool> capReplySize(QNetworkReply *reply, qint64 limit);

} // namespace velmora
