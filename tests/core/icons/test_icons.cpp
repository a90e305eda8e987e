/*
 * Tests icon drawing at three levels: the tables that tie an icon to its asset, the rewriting and
 * caching of its SVG source, and the pixels that come out. The pixel tests draw through render(),
 * where size, stroke, tint and direction are given outright rather than taken from a widget. They
 * then compare images, or sum alpha with coverage() when just the amount of ink matters. The last
 * test goes through real AppIcon widgets and reads the colour back from a grab.
 */
#include "core/icons/app_icon.h"
#include "core/theme/app_theme.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velmora;

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table from which its namesake fetches one row per run, so the two names
// must be kept in step.
class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void assetNames_data();
    void assetNames();
    void everyAssetIsAStrokeDrawing();
    void exactlySixMirror();
    void strokeText_data();
    void strokeText();
    void rewriteStroke_data();
    void rewriteStroke();
    void strokeChangesTheLine();
    void compiledOncePerAssetAndStroke();
    void pixelsCarryOnlyTheTint_data();
    void pixelsCarryOnlyTheTint();
    void mirroringInRightToLeft_data();
    void mirroringInRightToLeft();
    void widgetTakesTheThemeColourElseBlack();
};

namespace {

// The fixed format makes images comparable with == and lets pixel() hand back the stored
// premultiplied channels, which pixelsCarryOnlyTheTint relies on.
QImage render(AppIcons icon, double size, double stroke, const QColor &tint, Qt::LayoutDirection direction)
{
    return AppIcon::pixmap(icon, size, stroke, tint, direction).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

// Adds up alpha, so a half-covered edge pixel counts for about half a full one. A blank image
// gives 0, and a solid 24 by 24 one gives 576 * 255 = 146880.
qint64 coverage(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// Gives the opening tag alone. The caller appends the drawing and the closing tag, which keeps the
// root's attributes apart from those of the path.
QString svgRoot(const QString &attributes)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" %1>").arg(attributes);
}

} // namespace

void TestIcons::assetNames_data()
{
    QTest::addColumn<AppIcons>("icon");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("text");
    QTest::newRow("alertTriangle") << AppIcons::alertTriangle << "assets/icons/alert-triangle.svg"
                                   << "AppIcons.alertTriangle";
    QTest::newRow("rotateCcw") << AppIcons::rotateCcw << "assets/icons/rotate-ccw.svg" << "AppIcons.rotateCcw";
    QTest::newRow("x") << AppIcons::x << "assets/icons/x.svg" << "AppIcons.x";
    QTest::newRow("userPlus") << AppIcons::userPlus << "assets/icons/user-plus.svg" << "AppIcons.userPlus";
}

void TestIcons::assetNames()
{
    QFETCH(AppIcons, icon);
    QFETCH(QString, asset);
    QFETCH(QString, text);
    QCOMPARE(AppIconInfo::asset(icon), asset);
    QCOMPARE(enumText(icon), text);
}

void TestIcons::everyAssetIsAStrokeDrawing()
{
    // Pins the size of the set, so adding or removing an icon means changing this number too.
    QCOMPARE(int(AppIconInfo::all.size()), 64);
    for (AppIcons icon : AppIconInfo::all) {
        const QString asset = AppIconInfo::asset(icon);
        QFile file(QStringLiteral(":/") + asset);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(asset));
        const QString svg = QString::fromUtf8(file.readAll());
        // The root carries the one stroke width, so the rewrite reaches every line.
        QVERIFY2(StrokeIconLoader::rewriteStroke(svg, 1.25).contains(QLatin1String("stroke-width=\"1.25\"")),
                 qPrintable(asset));
        // rewriteStroke leaves a stroke width on an inner element as it is, so a second one in an
        // asset would stay fixed whatever stroke was asked for.
        QCOMPARE(svg.count(QLatin1String("stroke-width")), 1);
        QVERIFY2(QSvgRenderer(svg.toUtf8()).isValid(), qPrintable(asset));
        // An SVG can be valid and still draw nothing; some alpha in the result rules that out.
        QVERIFY2(coverage(render(icon, 24, 2, Qt::black, Qt::LeftToRight)) > 0, qPrintable(asset));
    }
}

void TestIcons::exactlySixMirror()
{
    QList<AppIcons> mirrored;
    for (AppIcons icon : AppIconInfo::all)
        if (AppIconInfo::mirrors(icon))
            mirrored << icon;
    // The comparison includes order: these must stand in the order in which AppIconInfo::all lists
    // them.
    const QList<AppIcons> expected{AppIcons::arrowRight,   AppIcons::chevronLeft, AppIcons::chevronRight,
                                   AppIcons::externalLink, AppIcons::logout,      AppIcons::send};
    QCOMPARE(mirrored, expected);
}

void TestIcons::strokeText_data()
{
    QTest::addColumn<double>("stroke");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "2.0";
    QTest::newRow("one decimal") << 1.7 << "1.7";
    QTest::newRow("two decimals") << 2.25 << "2.25";
    QTest::newRow("below one") << 0.5 << "0.5";
    QTest::newRow("ten") << 10.0 << "10.0";
}

void TestIcons::strokeText()
{
    QFETCH(double, stroke);
    QFETCH(QString, text);
    QCOMPARE(StrokeIconLoader::strokeText(stroke), text);
}

void TestIcons::rewriteStroke_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<double>("stroke");
    QTest::addColumn<QString>("expected");

    // Closes the document that svgRoot opens.
    const QString path = QStringLiteral("<path d=\"M0 0h4\"/></svg>");
    QTest::newRow("root stroke") << svgRoot("stroke=\"#000\" stroke-width=\"2\"") + path << 1.7
                                 << svgRoot("stroke=\"#000\" stroke-width=\"1.7\"") + path;
    QTest::newRow("whole stroke keeps .0") << svgRoot("stroke-width=\"1.5\" fill=\"none\"") + path << 2.0
                                           << svgRoot("stroke-width=\"2.0\" fill=\"none\"") + path;
    const QString inner = QStringLiteral("<path stroke-width=\"3\" d=\"M0 0h4\"/></svg>");
    QTest::newRow("inner stroke untouched") << svgRoot("stroke-width=\"2\"") + inner << 1.8
                                            << svgRoot("stroke-width=\"1.8\"") + inner;
    // The path has a stroke width but the root has none. The text must come back unchanged, which
    // shows that the search stops at the end of the root tag.
    QTest::newRow("root without stroke") << svgRoot("fill=\"none\"") + inner << 1.8 << svgRoot("fill=\"none\"") + inner;
    QTest::newRow("root tag over lines")
        << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"\n     viewBox=\"0 0 24 24\"\n     stroke-width=\"2\">") + path
        << 2.2
        << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"\n     viewBox=\"0 0 24 24\"\n     stroke-width=\"2.2\">") + path;
    QTest::newRow("xml prolog first")
        << QStringLiteral("<?xml version=\"1.0\"?>\n") + svgRoot("stroke-width=\"2\"") + path << 1.5
        << QStringLiteral("<?xml version=\"1.0\"?>\n") + svgRoot("stroke-width=\"1.5\"") + path;
}

void TestIcons::rewriteStroke()
{
    QFETCH(QString, svg);
    QFETCH(double, stroke);
    QFETCH(QString, expected);
    QCOMPARE(StrokeIconLoader::rewriteStroke(svg, stroke), expected);
}

void TestIcons::strokeChangesTheLine()
{
    const qint64 thin = coverage(render(AppIcons::x, 24, 1, Qt::black, Qt::LeftToRight));
    const qint64 thick = coverage(render(AppIcons::x, 24, 3, Qt::black, Qt::LeftToRight));
    // Ink grows roughly with line width, so 3 against 1 gives about three times as much. Asking
    // for more than twice leaves room for the ends and the crossing, where the growth is not
    // exact.
    QVERIFY(thick > 2 * thin);
}

void TestIcons::compiledOncePerAssetAndStroke()
{
    const QString asset = AppIconInfo::asset(AppIcons::bell);
    const auto a = StrokeIconLoader::picture(asset, 1.7);
    QVERIFY(a);
    // Asking twice for the same asset and stroke must yield the same compiled picture, while
    // another stroke must yield a different one.
    QCOMPARE(StrokeIconLoader::picture(asset, 1.7), a);
    const auto b = StrokeIconLoader::picture(asset, 2);
    QVERIFY(b && b != a);
    QVERIFY(StrokeIconLoader::picture(AppIconInfo::asset(AppIcons::bell), 2.0) == b);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const StrokeIconKey nanKey{asset, nan};
    // NaN is unequal to itself, and the key's equality keeps that rule instead of matching bit
    // patterns.
    QVERIFY(!(nanKey == nanKey));
    const StrokeIconKey whole{asset, 2}, wholeAgain{asset, 2.0}, other{AppIconInfo::asset(AppIcons::x), 2};
    QVERIFY(whole == wholeAgain);
    // Equal keys must hash alike, or a hash table could file them in different buckets and miss
    // the match.
    QCOMPARE(qHash(whole), qHash(wholeAgain));
    QVERIFY(!(whole == other));
}

void TestIcons::pixelsCarryOnlyTheTint_data()
{
    QTest::addColumn<AppIcons>("icon");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("circleDot, a filled part") << AppIcons::circleDot << QColor(200, 30, 90);
    QTest::newRow("settings") << AppIcons::settings << QColor(32, 78, 207);
    QTest::newRow("translucent tint") << AppIcons::globe << QColor(22, 163, 74, 128);
}

void TestIcons::pixelsCarryOnlyTheTint()
{
    QFETCH(AppIcons, icon);
    QFETCH(QColor, tint);
    const QImage image = render(icon, 18, 1.7, tint, Qt::LeftToRight);
    int drawn = 0;
    int maxAlpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The channels are already scaled by alpha. With tint (200, 30, 90) and a = 128 the
            // expected values are 200 * 128 / 255 = 100, then 15 and 45. A difference of 1 either
            // way is allowed for rounding.
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            if (!a)
                continue;
            ++drawn;
            maxAlpha = std::max(maxAlpha, a);
            // Premultiplied: each channel is the tint's at this pixel's coverage.
            QVERIFY(std::abs(qRed(p) - tint.red() * a / 255) <= 1);
            QVERIFY(std::abs(qGreen(p) - tint.green() * a / 255) <= 1);
            QVERIFY(std::abs(qBlue(p) - tint.blue() * a / 255) <= 1);
        }
    }
    QVERIFY(drawn > 0);
    // Some pixel must be covered fully, and none may exceed the tint's own alpha: for the
    // translucent tint the highest value has to be 127 or 128.
    QVERIFY(maxAlpha <= tint.alpha());
    QVERIFY(maxAlpha >= tint.alpha() - 1);
}

void TestIcons::mirroringInRightToLeft_data()
{
    QTest::addColumn<AppIcons>("icon");
    QTest::addColumn<bool>("mirrors");
    QTest::addColumn<bool>("symmetric");
    QTest::newRow("chevronRight points left") << AppIcons::chevronRight << true << false;
    QTest::newRow("send") << AppIcons::send << true << false;
    QTest::newRow("chevronDown unchanged") << AppIcons::chevronDown << false << true;
    // Neither mirrored nor symmetric, so a wrong flip would show here. On chevronDown, which
    // equals its own mirror image, it would go unnoticed.
    QTest::newRow("rotateCcw unchanged") << AppIcons::rotateCcw << false << false;
}

void TestIcons::mirroringInRightToLeft()
{
    QFETCH(AppIcons, icon);
    QFETCH(bool, mirrors);
    QFETCH(bool, symmetric);
    const QImage ltr = render(icon, 20, 1.7, Qt::black, Qt::LeftToRight);
    const QImage rtl = render(icon, 20, 1.7, Qt::black, Qt::RightToLeft);
    // Guards the next check: if a mirrored icon looked the same both ways, the right-to-left
    // comparison would pass even without a flip.
    QCOMPARE(ltr == ltr.mirrored(true, false), symmetric);
    QCOMPARE(rtl, mirrors ? ltr.mirrored(true, false) : ltr);
}

void TestIcons::widgetTakesTheThemeColourElseBlack()
{
    auto drawnColour = [](QWidget &w) {
        // The pixel least like the background is one the stroke covers fully.
        const QImage image = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The corner stands for the background, so the icon must leave pixel (0, 0) empty.
        const QColor background = image.pixelColor(0, 0);
        // Alpha has to count. A transparent pixel reads as (0, 0, 0, 0), so opaque black differs
        // from it by 255 in alpha and by nothing in the colours.
        auto distance = [&](const QColor &c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue()) + std::abs(c.alpha() - background.alpha());
        };
        // If nothing is drawn the background itself is returned, and the caller's comparison
        // fails.
        QColor best = background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(image.pixelColor(x, y)) > distance(best))
                    best = image.pixelColor(x, y);
        return best;
    };

    AppIcon bare(AppIcons::check, 24, 2.5);
    // Keeps the window's own palette colour out of the grab, so the icon is read against
    // transparency.
    bare.setAttribute(Qt::WA_TranslucentBackground);
    QCOMPARE(drawnColour(bare), QColor(Qt::black));

    QWidget root;
    ThemeScope scope(&root, ThemeMode::light);
    // No tint is given here, so the colour must come from the scope set on root. The next icon
    // sits under the same scope, but its explicit tint wins.
    auto *themed = new AppIcon(AppIcons::check, 24, 2.5, std::nullopt, &root);
    auto *tinted = new AppIcon(AppIcons::check, 24, 2.5, QColor(0xDC2626), &root);
    root.setAttribute(Qt::WA_TranslucentBackground);
    QCOMPARE(drawnColour(*themed), AppColors::light().textMuted);
    QCOMPARE(drawnColour(*tinted), QColor(0xDC2626));
}

// Widgets and pixmaps need an application object, which the main function made by this macro
// creates before the tests run.
QTEST_MAIN(TestIcons)
#include "test_icons.moc"
