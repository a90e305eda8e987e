/*
 * Draws the SVG logo in two ways: as a fixed-size widget with the name optionally beside it, and
 * as a set of images for the window icon. The images come from drawIconImages() by way of
 * iconImages, and windowIcon() turns them into pixmaps; each widget keeps a renderer of its own.
 * Both ways call initAppAssets() before they open the asset.
 */
#include "core/widgets/views/brand_logo.h"

#include "core/start_once.h"
#include "core/theme/app_assets.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace velmora {

namespace {
const QString productName = QStringLiteral("Velmora");

// Images only: a worker may draw them, pixmaps belong to the UI thread.
QList<QImage> drawIconImages()
{
    initAppAssets();
    QSvgRenderer logo{QString::fromLatin1(BrandLogo::asset)};
    logo.setAspectRatioMode(Qt::KeepAspectRatio);
    QList<QImage> images;
    for (int edge : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which would show wherever the logo does not paint.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        logo.render(&p, QRectF(0, 0, edge, edge));
        p.end();
        images.append(image);
    }
    return images;
}

StartOnce<QList<QImage>> iconImages{drawIconImages};

} // namespace

BrandLogo::BrandLogo(double size, bool showName, QWidget *parent)
    : QWidget(parent), m_size(size), m_showName(showName)
{
    initAppAssets();
    m_logo = std::make_unique<QSvgRenderer>(QString::fromLatin1(asset));
    m_logo->setAspectRatioMode(Qt::KeepAspectRatio);
    setAccessibleName(productName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BrandLogo::prepareWindowIcon()
{
    iconImages.prepare();
}

void BrandLogo::finishWindowIcon()
{
    iconImages.wait();
}

QIcon BrandLogo::windowIcon()
{
    QIcon icon;
    for (const QImage &image : iconImages.get())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// Defined here, where QSvgRenderer is complete: the header only forward declares it, and
// unique_ptr needs the full type to delete it.
BrandLogo::~BrandLogo() = default;

// Shared by sizeHint() and paintEvent(), so the name is measured in the font it is drawn in. A
// logo size of 40 gives a font size of 32.
QFont BrandLogo::nameFont() const
{
    TextStyle style = AppTextStyles::heading;
    style.size = 0.8 * m_size;
    style.weight = 700;
    return style.font();
}

QSize BrandLogo::sizeHint() const
{
    double w = m_size;
    if (m_showName)
        w += 0.35 * m_size + paint::textWidth(nameFont(), productName);
    return QSize(qCeil(w), qCeil(std::max(m_size, m_showName ? QFontMetricsF(nameFont()).height() : 0.0)));
}

void BrandLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double top = (height() - m_size) / 2;
    const QRectF logo(rtl ? width() - m_size : 0, top, m_size, m_size);
    m_logo->render(&p, logo);
    if (!m_showName)
        return;
    // A size of 40 leaves a gap of 14, so x is 54: in a width of 200 the name gets 54 to 200, or 0
    // to 146 right to left, with the logo at 160 to 200.
    const double x = m_size + 0.35 * m_size;
    const double w = width() - x;
    const QRectF name(rtl ? 0 : x, 0, w, height());
    p.setFont(nameFont());
    p.setPen(AppThemeContext::colors(this).textStrong);
    p.drawText(name, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine, productName);
}

} // namespace velmora
