#include "core/theme/app_text_styles.h"
#include "core/widgets/paint/control_paint.h"

#include <QFontMetricsF>
#include <QTest>

using namespace velmora;

namespace {

QFont styled(int size, int weight, const QStringList &families, double spacing = 0)
{
    QFont font = TextStyle{double(size), weight}.font();
    font.setFamilies(families);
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
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(paint::textWidth(first, text), QFontMetricsF(first).horizontalAdvance(text));
            QCOMPARE(paint::textWidth(second, text), QFontMetricsF(second).horizontalAdvance(text));
        }
    }
};

QTEST_MAIN(TestTextWidth)
#include "test_text_width.moc"
