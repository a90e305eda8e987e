#include "core/widgets/paint/control_paint.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace velmora;

namespace {

// The shadow of one box, black and fully opaque, on a transparent image with `margin` around it.
QImage shadowOf(QSizeF box, double radius, double blur, double dpr, int margin = 160)
{
    QImage image((QSizeF(box.width() + 2 * margin, box.height() + 2 * margin) * dpr).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint::shadow(painter, QRectF(QPointF(margin, margin), box), radius, Qt::black, QPointF(0, 0), blur);
    return image;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// How far the alpha of two equally big blocks of pixels differs at most.
int largestDifference(const QImage &a, QPoint atA, const QImage &b, QPoint atB, QSize block)
{
    int largest = 0;
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x)
            largest = std::max(largest, std::abs(alphaAt(a, atA.x() + x, atA.y() + y) - alphaAt(b, atB.x() + x, atB.y() + y)));
    return largest;
}

} // namespace

class TestShadow : public QObject {
    Q_OBJECT

private slots:
    // Across a long edge the shadow falls off as a Gaussian of the blur's deviation does.
    void edgeFallsOffAsAGaussian_data()
    {
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("dpr");
        QTest::newRow("modal") << 64.0 << 1.0;
        QTest::newRow("modal-hidpi") << 64.0 << 2.0;
        QTest::newRow("menu") << 24.0 << 1.0;
        QTest::newRow("thumb") << 2.0 << 1.0;
    }
    void edgeFallsOffAsAGaussian()
    {
        QFETCH(double, blur);
        QFETCH(double, dpr);
        const int margin = 160;
        const QImage image = shadowOf(QSizeF(700, 500), 12, blur, dpr, margin);
        const double sigma = (blur * 0.57735 + 0.5) * dpr;
        const int column = int((margin + 350) * dpr), top = int(margin * dpr);
        const int reach = int(std::ceil(3 * sigma)) + 2;
        int worst = 0;
        for (int y = top - reach; y < top + reach; ++y) {
            // Inside from the pixel's centre, as the part of the Gaussian beyond the edge.
            const double expected = 255 * 0.5 * std::erfc(-(y + 0.5 - top) / (sigma * std::sqrt(2.0)));
            worst = std::max(worst, int(std::abs(alphaAt(image, column, y) - expected)));
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
        QCOMPARE(alphaAt(image, column, top - reach - 1), 0);
        QCOMPARE(alphaAt(image, column, int((margin + 250) * dpr)), 255);
    }

    // A big box's shadow is stretched from a small one: its corners are those of a box too small
    // to stretch, and along each edge it is even, with no seam where the pieces meet.
    void bigBoxesKeepTheirCornersAndEvenEdges_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void bigBoxesKeepTheirCornersAndEvenEdges()
    {
        QFETCH(double, dpr);
        const double radius = 28, blur = 64;
        const int margin = 160;
        const QImage small = shadowOf(QSizeF(250, 250), radius, blur, dpr, margin);
        const QImage big = shadowOf(QSizeF(900.5, 610), radius, blur, dpr, margin);
        // What lies closer to the corner than the far edges of the small box reach.
        const QSize block = (QSizeF(margin + 120, margin + 120) * dpr).toSize();
        QVERIFY(largestDifference(small, QPoint(0, 0), big, QPoint(0, 0), block) <= 1);
        const QPoint farCorner = QPoint(big.width(), big.height()) - QPoint(block.width(), block.height());
        const QPoint smallFar = QPoint(small.width(), small.height()) - QPoint(block.width(), block.height());
        QVERIFY(largestDifference(small, smallFar, big, farCorner, block) <= 1);

        const int from = int((margin + 150) * dpr), to = int((margin + 750) * dpr);
        for (const double y : {margin - 60.0, margin - 10.0, margin + 5.0}) {
            const int row = int(y * dpr);
            const int first = alphaAt(big, from, row);
            QVERIFY(first > 0);
            for (int x = from; x < to; ++x)
                QVERIFY2(std::abs(alphaAt(big, x, row) - first) <= 1, qPrintable(QStringLiteral("%1,%2").arg(x).arg(row)));
        }
        const int column = int((margin + 450) * dpr);
        const int left = int((margin - 40) * dpr), right = big.width() - 1 - left;
        const int down = int((margin + 150) * dpr);
        for (int y = down; y < big.height() - down; ++y) {
            QCOMPARE(alphaAt(big, left, y), alphaAt(big, left, down));
            QCOMPARE(alphaAt(big, right, y), alphaAt(big, right, down));
        }
        QCOMPARE(alphaAt(big, column, int((margin + 300) * dpr)), 255);
    }
};

QTEST_MAIN(TestShadow)
#include "test_shadow.moc"
