/*
 * Checks that measuring and eliding a line of text through the paint functions give what Qt's own
 * font classes give. One test measures pairs of similar fonts with paint::textWidth and compares
 * each result with a fresh QFontMetricsF. The other paints a label once with paint::elidedLine and
 * once by hand, then compares the two images pixel by pixel.
 */
#include "core/theme/app_text_styles.h"
#include "core/widgets/paint/control_paint.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace velmora;

namespace {

QFont styled(int size, int weight, const QStringList &families, double spacing = 0)
{
    QFont font = TextStyle{double(size), weight}.font();
    font.setFamilies(families);
    // Zero means leaving alone whatever spacing the text style has set, not forcing it to zero.
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

// Widths are kept per font and text: a font that differs in anything that changes the width
// must never be answered from another one's measurement.
class TestTextWidth : public QObject {
    Q_OBJECT

private slots:
    void eachFontGetsItsOwnWidth_data()
    {
        QTest::addColumn<QFont>("first");
        QTest::addColumn<QFont>("second");
        QTest::addColumn<QString>("text");
        const QStringList latin{QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans CJK SC")};
        const QStringList japanese{QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans CJK JP")};
        const QStringList noArabic{QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK SC")};
        const QString words = QStringLiteral("Berth map loads slowly");
        QTest::newRow("size") << styled(13, 400, latin) << styled(14, 400, latin) << words;
        QTest::newRow("weight") << styled(14, 400, latin) << styled(14, 700, latin) << words;
        QTest::newRow("letter spacing") << styled(12, 600, latin) << styled(12, 600, latin, 0.6) << words;
        // The fonts differ only in their fallback lists. Each is checked against its own metrics,
        // so the row also holds where these faces are not installed and both widths come out
        // equal.
        QTest::newRow("fallback faces, Arabic")
            << styled(14, 400, latin) << styled(14, 400, noArabic) << QStringLiteral("مرفأ الأطلس");
        QTest::newRow("fallback faces, CJK") << styled(14, 400, latin) << styled(14, 400, japanese)
                                             << QStringLiteral("港の地図 直");
    }
    void eachFontGetsItsOwnWidth()
    {
        QFETCH(QFont, first);
        QFETCH(QFont, second);
        QFETCH(QString, text);
        // The first round shows whether the second font is answered with the first one's width.
        // The second round asks again once both are known, so a measurement of one that replaced
        // the other's would show too.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(paint::textWidth(first, text), QFontMetricsF(first).horizontalAdvance(text));
            QCOMPARE(paint::textWidth(second, text), QFontMetricsF(second).horizontalAdvance(text));
        }
    }

    // A label is elided exactly where the toolkit would: the kept width decides only whether it fits.
    void anElidedLineCutsWhereTheToolkitWould_data()
    {
        QTest::addColumn<double>("room");
        const QFont font = styled(14, 600, {QStringLiteral("Inter")});
        const double natural = QFontMetricsF(font).horizontalAdvance(label());
        // The line may use half a pixel more than its box.
        QTest::newRow("fits with room") << natural + 10;
        // Half a pixel less than the text needs is made up exactly by the allowance, so nothing is
        // cut. The next row is 1/64 narrower, the smallest step of Qt's fixed-point text widths,
        // and must be elided.
        QTest::newRow("fits exactly") << natural - 0.5;
        QTest::newRow("a 64th too narrow") << natural - 0.5 - 1.0 / 64;
        QTest::newRow("much too narrow") << 40.0;
    }
    void anElidedLineCutsWhereTheToolkitWould()
    {
        QFETCH(double, room);
        const QFont font = styled(14, 600, {QStringLiteral("Inter")});
        const QRectF box(2, 0, room, 24);
        QImage painted(240, 24, QImage::Format_ARGB32_Premultiplied), expected = painted;
        painted.fill(Qt::white);
        expected.fill(Qt::white);
        {
            // Each painter has its own scope so that it has finished before the images are
            // compared.
            QPainter p(&painted);
            paint::elidedLine(p, box, label(), font, Qt::black, Qt::AlignLeft);
        }
        {
            const QFontMetricsF metrics(font);
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::black);
            // drawText takes the baseline, so it is set to centre the line. With an ascent of 14
            // and a descent of 4 in this box of height 24, the baseline is 12 + 5 = 17 and the
            // text spans 3 to 21.
            p.drawText(QPointF(box.left(), box.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                       metrics.elidedText(label(), Qt::ElideRight, room + 0.5));
        }
        QCOMPARE(painted, expected);
    }

private:
    static QString label() { return QStringLiteral("Retry partner feed downloads"); }
};

QTEST_MAIN(TestTextWidth)
#include "test_text_width.moc"
