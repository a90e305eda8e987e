/*
 * Draws icons in two cached stages: an asset's SVG text gets the wanted stroke width and is
 * compiled into a shared renderer, then the renderer is drawn at a pixel size, recoloured and kept
 * in QPixmapCache. The widget's paintEvent and custom-painted controls meet in the static paint,
 * which fetches from pixmap, so both reuse the same entries. The renderer cache has no lock and
 * QPixmap belongs to the GUI thread, so the drawing calls must stay there.
 */
#include "core/icons/app_icon.h"

#include "core/debug_log.h"
#include "core/theme/app_assets.h"
#include "core/theme/app_theme.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSvgRenderer>

#include <charconv>
#include <cmath>

namespace velmora {

// Must agree with operator==: Qt hashes 0.0 and -0.0 alike, so strokes that compare equal land in
// the same bucket.
size_t qHash(const StrokeIconKey &key, size_t seed)
{
    return qHashMulti(seed, key.asset, key.stroke);
}

QString StrokeIconLoader::strokeText(double stroke)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code is not read.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, stroke);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // 2 prints as "2" and becomes "2.0"; 1.7 already has its point and 1e+30 its exponent.
    // Infinity and NaN have neither, hence the separate test that leaves them alone.
    if (std::isfinite(stroke) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString StrokeIconLoader::rewriteStroke(const QString &svg, double stroke)
{
    // [^>] also crosses line breaks, so a root tag spread over lines still matches.
    static const QRegularExpression rootStroke(QStringLiteral(R"((<svg[^>]*?)stroke-width="[\d.]+")"));
    const auto match = rootStroke.match(svg);
    if (!match.hasMatch())
        return svg;
    QString result = svg;
    // The match starts at the tag's opening, so the first group is put back to keep the attributes
    // ahead of the width: width="24" stroke-width="2" with 1.7 becomes width="24"
    // stroke-width="1.7".
    result.replace(match.capturedStart(), match.capturedLength(),
                   match.captured(1) + QStringLiteral("stroke-width=\"") + strokeText(stroke) + QLatin1Char('"'));
    return result;
}

std::shared_ptr<QSvgRenderer> StrokeIconLoader::picture(const QString &asset, double stroke)
{
    // Entries are never evicted, so each asset and stroke pair stays compiled until the program
    // ends. Failures are not stored: the next call for that key reads the file and logs again.
    static QHash<StrokeIconKey, std::shared_ptr<QSvgRenderer>> cache;
    const StrokeIconKey key{asset, stroke};
    if (auto it = cache.constFind(key); it != cache.cend())
        return it.value();

    initAppAssets();
    QFile file(QStringLiteral(":/") + asset);
    if (!file.open(QIODevice::ReadOnly)) {
        logFailure("AppIcon", QStringLiteral("cannot open %1").arg(asset));
        return nullptr;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy proxy. Naming the type QString runs the conversion here, so that
    // hasError() below has a result to report.
    const QString text = utf8.decode(file.readAll());
    if (utf8.hasError()) {
        logFailure("AppIcon", QStringLiteral("%1 is not UTF-8").arg(asset));
        return nullptr;
    }
    auto renderer = std::make_shared<QSvgRenderer>(rewriteStroke(text, stroke).toUtf8());
    if (!renderer->isValid()) {
        logFailure("AppIcon", QStringLiteral("cannot read %1").arg(asset));
        return nullptr;
    }
    if (std::isfinite(stroke)) // a NaN key never matches, so it would only pile up
        cache.insert(key, renderer);
    return renderer;
}

AppIcon::AppIcon(AppIcons icon, double size, double stroke, std::optional<QColor> tint, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_stroke(stroke), m_tint(tint)
{
    // Rounded up so a fractional icon fits: 16.5 gives a 17 pixel widget, in which paintEvent
    // centres the 16.5 square.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // Clicks pass to the widget beneath, so an icon lying on a button does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QColor AppIcon::ambientTint(const QWidget *widget)
{
    if (auto *scope = ThemeScope::of(widget))
        return scope->colors().textMuted;
    return Qt::black;
}

QPixmap AppIcon::pixmap(AppIcons icon, double size, double stroke, const QColor &tint, Qt::LayoutDirection direction,
                        qreal dpr)
{
    const bool mirrored = direction == Qt::RightToLeft && AppIconInfo::mirrors(icon);
    // The side is in device pixels: 16.5 at a ratio of 1.5 is 24.75, drawn as 25.
    const int side = int(std::ceil(size * dpr));
    // Size and ratio enter the key only through their product, so 16 at ratio 2 and 32 at ratio 1
    // share one entry. Likewise the key holds the mirrored result, not the direction, so an icon
    // that does not mirror has one entry for both.
    const QString key = QStringLiteral("velmora.icon|%1|%2|%3|%4|%5")
                            .arg(int(icon))
                            .arg(StrokeIconLoader::strokeText(stroke))
                            .arg(side)
                            .arg(tint.rgba(), 8, 16)
                            .arg(mirrored ? 1 : 0);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        // The ratio belongs to the request, not to the shared entry. Setting it detaches this copy
        // and leaves the cached pixmap as it was.
        cached.setDevicePixelRatio(dpr);
        return cached;
    }

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (auto renderer = StrokeIconLoader::picture(AppIconInfo::asset(icon), stroke); renderer && side > 0) {
        // Scaled to fit, centred, nothing drawn outside the view box.
        QSizeF box = renderer->viewBoxF().size();
        if (box.isEmpty())
            box = QSizeF(renderer->defaultSize());
        // A 24 by 12 box in a side of 48 becomes 48 by 24, starting 12 pixels down.
        const QSizeF fitted = box.scaled(side, side, Qt::KeepAspectRatio);
        const QRectF target((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(), fitted.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(target);
        renderer->render(&p, target);
        p.setClipping(false);
        // SourceIn scales the tint by the alpha already drawn, so the drawing's own colours
        // disappear and its coverage stays: a half-covered edge pixel gets half the tint's alpha.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    // The painter has ended with the block above, which leaves the image free to be replaced.
    if (mirrored)
        image = image.mirrored(true, false);
    QPixmap result = QPixmap::fromImage(image);
    QPixmapCache::insert(key, result);
    result.setDevicePixelRatio(dpr);
    return result;
}

void AppIcon::paint(QPainter &painter, const QRectF &rect, AppIcons icon, double stroke, const QColor &tint,
                    Qt::LayoutDirection direction)
{
    // The shorter side decides: a 40 by 16 rect gets a 16 icon, 12 in from the left.
    const double size = std::min(rect.width(), rect.height());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap pm = pixmap(icon, size, stroke, tint, direction, dpr);
    const QPointF topLeft(rect.center().x() - size / 2, rect.center().y() - size / 2);
    painter.drawPixmap(topLeft, pm);
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    // The ambient colour is looked up at each paint and not stored, so a repaint after a theme
    // change shows the new one.
    paint(p, square, m_icon, m_stroke, m_tint.value_or(ambientTint(this)), layoutDirection());
}

} // namespace velmora
