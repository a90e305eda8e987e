/*
 * Decodes a local picture at roughly the size it will be shown and paints it filling a rounded
 * box. A caller gets the image from readCovering and hands it to the widget, which scales it again
 * to the box on each paint, so the two sizes need not match.
 */
#include "core/widgets/images/local_photo.h"

#include "core/theme/app_radius.h"
#include "core/theme/app_theme.h"

#include <QImageReader>
#include <QPainter>

namespace velmora {

LocalPhoto::LocalPhoto(QImage image, double radius, QWidget *parent)
    : QWidget(parent), m_image(std::move(image)), m_radius(radius)
{
}

QImage LocalPhoto::readCovering(const QString &path, const QSize &cover)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // Without a size in the header the reader could only decode the whole picture: not shown.
    if (!size.isValid() || size.isEmpty())
        return {};
    // A header size of 4000 x 3000 with a 200 x 200 cover gives 266 x 200. The lower bound of one
    // pixel matters when the cover has a zero side.
    reader.setScaledSize(size.scaled(cover, Qt::KeepAspectRatioByExpanding).expandedTo(QSize(1, 1)));
    return reader.read();
}

void LocalPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath clip = AppRadius::all(m_radius).path(QRectF(rect()));
    p.fillPath(clip, AppThemeContext::colors(this).surfaceMuted);
    if (m_image.isNull())
        return;
    p.setClipPath(clip);
    // An image of 266 x 200 in a 100 x 100 box becomes 133 x 100 and starts at x = -16.5; the clip
    // cuts the excess on both sides.
    const QSizeF fill = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(QPointF((width() - fill.width()) / 2, (height() - fill.height()) / 2), fill), m_image);
}

} // namespace velmora
