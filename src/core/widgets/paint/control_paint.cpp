#include "core/widgets/paint/control_paint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::paint {

QColor mix(const QColor &a, const QColor &b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    const auto channel = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlpha(int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
    return color;
}

QRectF visual(Qt::LayoutDirection direction, const QRectF &bounds, const QRectF &r)
{
    if (direction != Qt::RightToLeft)
        return r;
    return {bounds.left() + bounds.right() - r.right(), r.top(), r.width(), r.height()};
}

QFont font(const TextStyle &style, double size, int weight)
{
    TextStyle s = style;
    s.size = size;
    s.weight = weight;
    return s.font();
}

double textWidth(const QFont &font, const QString &text)
{
    // Labels, names and chips are measured again and again with the same few faces; shaping is the
    // dear part of measuring, and the answer depends on nothing but the font and the text.
    thread_local QHash<QString, double> widths;
    QString key = font.key();
    key += QChar(0x1f) + font.families().join(QLatin1Char(',')) + QChar(0x1e) + text;
    if (const auto found = widths.constFind(key); found != widths.constEnd())
        return *found;
    if (widths.size() >= 4096)
        widths.clear();
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    widths.insert(std::move(key), width);
    return width;
}

void elidedLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment horizontal)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    double x = rect.left();
    const double w = metrics.horizontalAdvance(shown);
    if (horizontal & Qt::AlignHCenter)
        x = rect.center().x() - w / 2;
    else if (horizontal & Qt::AlignRight)
        x = rect.right() - w;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), shown);
    painter.restore();
}

void box(QPainter &painter, const QRectF &rect, double radius, const QColor &fill, const QColor &border,
         double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (fill.alpha() > 0) {
        painter.setBrush(fill);
        painter.drawPath(AppRadius::all(radius).path(rect));
    }
    if (borderWidth > 0 && border.isValid() && border.alpha() > 0) {
        const double half = borderWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, borderWidth));
        painter.drawPath(AppRadius::all(std::max(0.0, radius - half)).path(rect.adjusted(half, half, -half, -half)));
    }
    painter.restore();
}

namespace {

// The blur radius of a box shadow as a Gaussian's standard deviation.
double sigmaOf(double blur)
{
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

void blurAlpha(QImage &image, double sigma)
{
    const int r = int(std::ceil(sigma * 3));
    if (r <= 0)
        return;
    std::vector<double> kernel(size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += kernel[size_t(i + r)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double &k : kernel)
        k /= sum;

    const int w = image.width(), h = image.height();
    std::vector<double> alpha(size_t(w * h)), tmp(size_t(w * h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = qAlpha(line[x]);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double a = 0;
            for (int i = -r; i <= r; ++i)
                a += kernel[size_t(i + r)] * alpha[size_t(y * w + std::clamp(x + i, 0, w - 1))];
            tmp[size_t(y * w + x)] = a;
        }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double a = 0;
            for (int i = -r; i <= r; ++i)
                a += kernel[size_t(i + r)] * tmp[size_t(std::clamp(y + i, 0, h - 1) * w + x)];
            const int v = std::clamp(int(std::lround(a)), 0, 255);
            line[x] = qRgba(0, 0, 0, v);
        }
    }
}

} // namespace

void shadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, QPointF offset, double blur)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double sigma = sigmaOf(blur);
    const double margin = std::ceil(sigma * 3) + 1;
    const QSize pixels(int(std::ceil((rect.width() + 2 * margin) * dpr)), int(std::ceil((rect.height() + 2 * margin) * dpr)));
    const QString key = QStringLiteral("velmora.shadow|%1x%2|%3|%4|%5|%6")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 8, 16)
                            .arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage mask(pixels, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPath(AppRadius::all(radius).path(QRectF(margin, margin, rect.width(), rect.height())));
        }
        blurAlpha(mask, sigma * dpr);
        QImage tinted = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&tinted);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(tinted.rect(), color);
        }
        pixmap = QPixmap::fromImage(tinted);
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(dpr);
    painter.drawPixmap(rect.topLeft() + offset - QPointF(margin, margin), pixmap);
}

void spinner(QPainter &painter, const QRectF &rect, const QColor &color, double stroke, qint64 t)
{
    // The arc grows and shrinks while the whole turns, one cycle in 1333 ms.
    constexpr double cycle = 1333;
    t += 450; // the first frame already shows a good part of the arc
    const double phase = std::fmod(double(t), cycle) / cycle;
    const double grow = phase < 0.5 ? phase * 2 : 2 - phase * 2;
    const double eased = 0.5 - std::cos(grow * M_PI) / 2;
    const double span = 20 + 250 * eased;
    const double start = std::fmod(double(t) * 0.3 + (phase >= 0.5 ? 270 * (phase * 2 - 1) : 0), 360.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double half = stroke / 2;
    painter.drawArc(rect.adjusted(half, half, -half, -half), int(-start * 16), int(-span * 16));
    painter.restore();
}

} // namespace velmora::paint
