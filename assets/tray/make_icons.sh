#!/usr/bin/env bash
# Draws the tray icons into this folder. Run it again after changing the drawing;
# the PNGs are committed, so the build needs nothing of this.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/draw.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int size = 64;

// The mark: a rounded square with a "V" in it.
void drawMark(QPainter &p, const QColor &frame, const QColor &fill, const QColor &letter)
{
    const QRectF box(6, 6, 52, 52);
    p.setPen(fill.alpha() ? Qt::NoPen : QPen(frame, 5));
    p.setBrush(fill.alpha() ? QBrush(fill) : Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 13, 13);
    QPainterPath v;
    v.moveTo(21, 23);
    v.lineTo(32, 43);
    v.lineTo(43, 23);
    p.setPen(QPen(letter, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
}

// The unread dot at the top right, with a clear ring that parts it from the mark.
void drawDot(QPainter &p, const QColor &colour)
{
    const QPointF centre(50, 14);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 14, 14);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(colour);
    p.drawEllipse(centre, 9.5, 9.5);
}

QImage canvas()
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QColor ink(0, 0, 0);

    QImage plain = canvas();
    {
        QPainter p(&plain);
        p.setRenderHint(QPainter::Antialiasing);
        drawMark(p, ink, Qt::transparent, ink);
    }
    QImage unread = canvas();
    {
        QPainter p(&unread);
        p.setRenderHint(QPainter::Antialiasing);
        drawMark(p, ink, Qt::transparent, ink);
        drawDot(p, ink);
    }
    QImage colour = canvas();
    {
        QPainter p(&colour);
        p.setRenderHint(QPainter::Antialiasing);
        drawMark(p, Qt::transparent, QColor(0x4f, 0x46, 0xe5), Qt::white);
    }
    const bool ok = plain.save(out + "/tray_template.png") && unread.save(out + "/tray_template_unread.png")
                    && colour.save(out + "/tray.png");
    return ok ? 0 : 1;
}
CPP
g++ -std=c++17 -fPIC "$work/draw.cpp" -o "$work/draw" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw" "$here"
