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
    const double room = rect.width() + 0.5;
    // Most labels fit: their kept width says so without shaping them twice more. The toolkit
    // compares in 1/64 px, as here.
    QString shown = text;
    double w = textWidth(font, text);
    if (qRound(w * 64) > qRound(room * 64)) {
        shown = metrics.elidedText(text, Qt::ElideRight, room);
        w = metrics.horizontalAdvance(shown);
    }
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    double x = rect.left();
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

// One box of `size` along a line of n values (`stride` apart), `lead` of them before the centre;
// what lies outside the line counts as transparent.
void boxPass(const double *in, double *out, int n, int stride, int size, int lead)
{
    double sum = 0;
    for (int j = 0; j < std::min(size - lead, n); ++j)
        sum += in[size_t(j) * size_t(stride)];
    for (int i = 0; i < n; ++i) {
        out[size_t(i) * size_t(stride)] = sum / size;
        if (const int enter = i + size - lead; enter < n)
            sum += in[size_t(enter) * size_t(stride)];
        if (const int leave = i - lead; leave >= 0)
            sum -= in[size_t(leave) * size_t(stride)];
    }
}

// A Gaussian blur of the alpha along each line: three boxes for a wide one, as browsers draw
// shadows, so that the cost does not grow with the blur; the exact kernel for a narrow one.
void blurLines(std::vector<double> &values, std::vector<double> &spare, int lines, int length, int lineStep,
               int step, double sigma)
{
    if (sigma >= 2) {
        const int d = int(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
        // An even box has no centre pixel: two boxes lean either way and a third one is wider.
        const int sizes[3] = {d, d, d % 2 ? d : d + 1};
        const int leads[3] = {d % 2 ? (d - 1) / 2 : d / 2, d % 2 ? (d - 1) / 2 : d / 2 - 1, d / 2};
        for (int pass = 0; pass < 3; ++pass) {
            for (int line = 0; line < lines; ++line) {
                const size_t at = size_t(line) * size_t(lineStep);
                boxPass(values.data() + at, spare.data() + at, length, step, sizes[pass], leads[pass]);
            }
            values.swap(spare);
        }
        return;
    }
    const int r = int(std::ceil(sigma * 3));
    if (r <= 0)
        return;
    std::vector<double> kernel(size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += kernel[size_t(i + r)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double &k : kernel)
        k /= sum;
    for (int line = 0; line < lines; ++line) {
        const size_t at = size_t(line) * size_t(lineStep);
        for (int x = 0; x < length; ++x) {
            double a = 0;
            for (int i = std::max(-r, -x); i <= std::min(r, length - 1 - x); ++i)
                a += kernel[size_t(i + r)] * values[at + size_t(x + i) * size_t(step)];
            spare[at + size_t(x) * size_t(step)] = a;
        }
    }
    values.swap(spare);
}

void blurAlpha(QImage &image, double sigma)
{
    const int w = image.width(), h = image.height();
    std::vector<double> alpha(size_t(w) * size_t(h)), spare(alpha.size());
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = qAlpha(line[x]);
    }
    blurLines(alpha, spare, h, w, w, 1, sigma);
    blurLines(alpha, spare, w, h, 1, w, sigma);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[size_t(y) * size_t(w) + size_t(x)])), 0, 255));
    }
}

// The tinted shadow of a box of `size` with `margin` around it, in device pixels.
QPixmap shadowMask(QSizeF size, double margin, double radius, const QColor &color, double blur, double sigma, qreal dpr)
{
    const QSize pixels(int(std::ceil((size.width() + 2 * margin) * dpr)), int(std::ceil((size.height() + 2 * margin) * dpr)));
    const QString key = QStringLiteral("velmora.shadow|%1x%2|%3|%4|%5|%6")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 8, 16)
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage mask(pixels, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(AppRadius::all(radius).path(QRectF(margin, margin, size.width(), size.height())));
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
    return pixmap;
}

// How one axis of the mask maps onto the shadow: the part before the middle pixel and the part
// after it keep their size, the middle pixel fills what lies between. Each edge of the three
// pieces, in the mask and on the device.
struct Cuts {
    int mask[4];
    int device[4];
};

Cuts cuts(int maskLength, int deviceLength, bool stretched, double middle)
{
    if (!stretched)
        return {{0, maskLength, maskLength, maskLength}, {0, maskLength, maskLength, maskLength}};
    const int before = int(std::floor(middle)), after = maskLength - before - 1;
    return {{0, before, before + 1, maskLength}, {0, before, deviceLength - after, deviceLength}};
}

} // namespace

void shadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, QPointF offset, double blur)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double sigma = sigmaOf(blur);
    const double margin = std::ceil(sigma * 3) + 1;
    // Away from its corners a shadow is the same all along each edge: the mask of a box just big
    // enough for the corners serves every bigger box, its middle stretched. A modal's shadow then
    // costs the same at any size, and one mask serves them all.
    const double corner = std::ceil(radius + sigma * 3) + 2;
    constexpr double band = 8; // the even stretch in the middle of the small box
    const bool wide = rect.width() > 2 * corner + band, tall = rect.height() > 2 * corner + band;
    const QSizeF size(wide ? 2 * corner + band : rect.width(), tall ? 2 * corner + band : rect.height());
    const QPixmap mask = shadowMask(size, margin, radius, color, blur, sigma, dpr);

    const double middle = (margin + corner + band / 2) * dpr;
    const Cuts x = cuts(mask.width(), int(std::lround((rect.width() + 2 * margin) * dpr)), wide, middle);
    const Cuts y = cuts(mask.height(), int(std::lround((rect.height() + 2 * margin) * dpr)), tall, middle);
    // In whole device pixels, so that the pieces meet without a seam.
    const QPointF origin = (rect.topLeft() + offset - QPointF(margin, margin)) * dpr;
    painter.save();
    painter.scale(1 / dpr, 1 / dpr);
    painter.translate(std::round(origin.x()), std::round(origin.y()));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect source(x.mask[col], y.mask[row], x.mask[col + 1] - x.mask[col], y.mask[row + 1] - y.mask[row]);
            const QRect target(x.device[col], y.device[row], x.device[col + 1] - x.device[col],
                               y.device[row + 1] - y.device[row]);
            if (!source.isEmpty() && !target.isEmpty())
                painter.drawPixmap(target, mask, source);
        }
    painter.restore();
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
