/*
 * Checks the theme's colours, the scope that hands them to a widget tree, the packaged fonts and
 * the rounded paths. Colour tests hold the light and dark sets, and the blend between them,
 * against fixed numbers. Scope tests change the mode or the application palette and read the
 * outcome through the widgets below. Font tests patch the Inter files and then measure the glyphs
 * or parse the bytes. The motion switch and the application palette outlive a test, so whoever
 * changes them puts them back at the end.
 */
#include "core/theme/app_motion.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/tabular_figures.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <QWidget>

#include <cmath>
#include <set>

using namespace velmora;

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // The program makes its faces on a worker thread; every font test below sees those.
    void initTestCase() { prepareAppFonts(); }
    void roles_data();
    void roles();
    void avatarPalette();
    void lerpEnds();
    void colorsWithoutThemeIsAnError();
    void scopeReachesEveryWidgetBelow();
    void systemModeFollowsThePlatformPalette();
    void themeChangeAnimatesToTheNewSet();
    void tabularFiguresInThePackagedFont();
    void tabularFaceKeepsValidChecksums_data();
    void tabularFaceKeepsValidChecksums();
    void unreadableFontIsLeftAlone();
    void textStylesDrawTabularInter_data();
    void textStylesDrawTabularInter();
    void radiusFitsItsRect();
};

Q_DECLARE_METATYPE(QColor AppColors::*)
Q_DECLARE_METATYPE(TextStyle)

void TestTheme::roles_data()
{
    // A role is a pointer to a data member, so one row reads the same field from both sets. The
    // numbers are 0xAARRGGBB: 0x29204ECF is the colour 0x204ECF with alpha 0x29.
    QTest::addColumn<QColor AppColors::*>("role");
    QTest::addColumn<quint32>("light");
    QTest::addColumn<quint32>("dark");
    QTest::newRow("accent") << &AppColors::accent << 0xFF204ECFu << 0xFF3D5FD6u;
    // The dark translucent roles keep the light base colours.
    QTest::newRow("accentSoft") << &AppColors::accentSoft << 0x29204ECFu << 0x29204ECFu;
    QTest::newRow("accentRing") << &AppColors::accentRing << 0x6B204ECFu << 0x6B204ECFu;
    QTest::newRow("dangerSoft") << &AppColors::dangerSoft << 0x24DC2626u << 0x24DC2626u;
    QTest::newRow("successSoft") << &AppColors::successSoft << 0x2616A34Au << 0x2616A34Au;
    QTest::newRow("warningSoft") << &AppColors::warningSoft << 0x29F59E0Bu << 0x29F59E0Bu;
    QTest::newRow("dangerText") << &AppColors::dangerText << 0xFFDC2626u << 0xFFF07070u;
    QTest::newRow("background") << &AppColors::background << 0xFFF3F4F8u << 0xFF131320u;
    QTest::newRow("textMuted") << &AppColors::textMuted << 0xFF6E6E84u << 0xFF8F8FA5u;
    QTest::newRow("gradientStart") << &AppColors::gradientStart << 0xFF2B4EFFu << 0xFFFFFFFFu;
    QTest::newRow("scrim") << &AppColors::scrim << 0x850A0C14u << 0x850A0C14u;
    // Black in both sets; only the alpha grows, from 0x47 (about 28 %) to 0x73 (about 45 %).
    QTest::newRow("shadow") << &AppColors::shadow << 0x47000000u << 0x73000000u;
}

void TestTheme::roles()
{
    QFETCH(QColor AppColors::*, role);
    QFETCH(quint32, light);
    QFETCH(quint32, dark);
    QCOMPARE((AppColors::light().*role).rgba(), light);
    QCOMPARE((AppColors::dark().*role).rgba(), dark);
}

void TestTheme::avatarPalette()
{
    QCOMPARE(AppColors::light().avatarPalette[0].rgba(), 0xFF6A5FD8u);
    QCOMPARE(AppColors::light().avatarPalette[5].rgba(), 0xFF7F8F20u);
    QCOMPARE(AppColors::dark().avatarPalette[3].rgba(), 0xFFCF5F97u);
    // Each set is made once.
    QCOMPARE(&AppColors::light(), &AppColors::light());
}

void TestTheme::lerpEnds()
{
    const AppColors &light = AppColors::light();
    const AppColors &dark = AppColors::dark();
    // With no other set to blend towards, the fraction 0.7 has no effect and the light set comes
    // back.
    QVERIFY(light.lerp(nullptr, 0.7) == light);
    QVERIFY(light.lerp(&dark, 0) == light);
    QVERIFY(light.lerp(&dark, 1) == dark);

    const AppColors half = light.lerp(&dark, 0.5);
    // 0xF3F4F8 and 0x131320 meet halfway, channel by channel.
    QCOMPARE(half.background.red(), (0xF3 + 0x13 + 1) / 2);
    QCOMPARE(half.background.blue(), (0xF8 + 0x20) / 2);
    QCOMPARE(half.shadow.alpha(), (0x47 + 0x73) / 2);
    // 0x5F + 0x74 is 211, so the middle lies at 105.5 and has to round up. The added 1 gives 212 /
    // 2 = 106, where plain integer division would give 105.
    QCOMPARE(half.avatarPalette[0].green(), (0x5F + 0x74 + 1) / 2);
}

void TestTheme::colorsWithoutThemeIsAnError()
{
    QWidget lone;
    // With no scope at the widget or above it there is no default set to fall back on: the lookup
    // throws.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AppThemeContext::colors(&lone));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AppThemeContext::isDark(&lone));
}

void TestTheme::scopeReachesEveryWidgetBelow()
{
    // Without motion a mode change is complete when setMode() returns, so the checks after it can
    // compare the final colours without waiting.
    AppMotion::setEnabled(false);
    QWidget root;
    auto *middle = new QWidget(&root);
    auto *leaf = new QWidget(middle);
    auto *scope = new ThemeScope(&root, ThemeMode::dark);
    QCOMPARE(ThemeScope::of(leaf), scope);
    QVERIFY(AppThemeContext::isDark(leaf));
    QVERIFY(AppThemeContext::colors(leaf) == AppColors::dark());
    // The scope fills the Qt palette as well, so widgets that paint from QPalette get the same
    // colours as those that ask AppThemeContext.
    QCOMPARE(leaf->palette().color(QPalette::Window), AppColors::dark().background);

    // A widget that joins later finds it too.
    auto *late = new QWidget;
    late->setParent(middle);
    QCOMPARE(ThemeScope::of(late), scope);

    scope->setMode(ThemeMode::light);
    QVERIFY(!AppThemeContext::isDark(leaf));
    QCOMPARE(leaf->palette().color(QPalette::Text), AppColors::light().text);

    // The widgets outlive the scope here, and the lookup has to fail as if there had never been
    // one.
    delete scope;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AppThemeContext::colors(leaf));
    AppMotion::setEnabled(true);
}

void TestTheme::systemModeFollowsThePlatformPalette()
{
    AppMotion::setEnabled(false);
    const QPalette original = QGuiApplication::palette();
    QWidget root;
    // Declared after root, so it is destroyed before the widget it serves.
    ThemeScope scope(&root, ThemeMode::system);

    // Two palettes that differ from the original only in window and text: light text on a dark
    // window, then the reverse. The scope has to tell dark from light by these.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    light.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));

    QApplication::setPalette(dark);
    // The palette change may reach the scope through a later event, so the check is repeated while
    // events run.
    QTRY_VERIFY(scope.isDark());
    QVERIFY(AppThemeContext::colors(&root) == AppColors::dark());
    QApplication::setPalette(light);
    QTRY_VERIFY(!scope.isDark());

    // An explicit mode ignores the system.
    scope.setMode(ThemeMode::dark);
    QApplication::setPalette(light);
    QVERIFY(scope.isDark());

    QApplication::setPalette(original);
    AppMotion::setEnabled(true);
}

void TestTheme::themeChangeAnimatesToTheNewSet()
{
    AppMotion::setEnabled(true);
    QWidget root;
    auto *child = new QWidget(&root);
    ThemeScope scope(&root, ThemeMode::light);
    // Set up before setMode(), so that the signals of the first step count too.
    QSignalSpy steps(&scope, &ThemeScope::changed);

    scope.setMode(ThemeMode::dark);
    QVERIFY(scope.isDark()); // the target is known at once
    QTRY_VERIFY(AppThemeContext::colors(child) == AppColors::dark());
    QVERIFY(steps.count() >= 2);
    QCOMPARE(child->palette().color(QPalette::Window), AppColors::dark().background);

    // Between the ends, colours were neither set.
    bool sawBetween = false;
    scope.setMode(ThemeMode::light);
    // The lambda runs again on each poll and does two jobs: it notes whether the background is on
    // its way between the two sets, and it ends the wait once the whole light set has arrived. A
    // jump straight to light would leave sawBetween false.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QColor bg = AppThemeContext::colors(child).background;
                                 if (bg != AppColors::light().background && bg != AppColors::dark().background)
                                     sawBetween = true;
                                 return AppThemeContext::colors(child) == AppColors::light();
                             }()),
                             5000);
    QVERIFY(sawBetween);
}

void TestTheme::tabularFiguresInThePackagedFont()
{
    QFile file(QStringLiteral(":/assets/fonts/Inter-Regular.otf"));
    loadAppFonts(); // registers the resources
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const auto tabular = withTabularFigures(original);
    QVERIFY(tabular);

    // Collects the different advance widths of a text's glyphs. A set of size 1 means that they
    // are all equally wide.
    auto advances = [](const QRawFont &font, const QString &text) {
        const auto glyphs = font.glyphIndexesForString(text);
        std::set<double> widths;
        for (const QPointF &a : font.advancesForGlyphIndexes(glyphs))
            widths.insert(a.x());
        return widths;
    };
    const QString digits = QStringLiteral("0123456789");
    const QRawFont before(original, 20);
    const QRawFont after(*tabular, 20);
    QVERIFY(before.isValid() && after.isValid());
    // The untouched font must have digits of unequal width, or the next check would prove nothing
    // about the patch.
    QVERIFY(advances(before, digits).size() > 1);
    QCOMPARE(advances(after, digits).size(), std::size_t(1));
    // Letters keep their glyphs.
    QCOMPARE(after.glyphIndexesForString(QStringLiteral("Velmora")), before.glyphIndexesForString(QStringLiteral("Velmora")));
    QCOMPARE(after.familyName(), QStringLiteral("Inter"));
}

void TestTheme::tabularFaceKeepsValidChecksums_data()
{
    QTest::addColumn<QString>("face");
    for (const char *face : {"Regular", "Medium", "SemiBold", "Bold"})
        QTest::newRow(face) << QString::fromLatin1(face);
}

// Table checksums and the head's adjustment as the font format defines them: sums of
// big-endian words, the last one padded with zeros; the whole file sums to 0xB1B0AFBA.
void TestTheme::tabularFaceKeepsValidChecksums()
{
    QFETCH(QString, face);
    loadAppFonts(); // registers the resources
    QFile file(QStringLiteral(":/assets/fonts/Inter-%1.otf").arg(face));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto tabular = withTabularFigures(file.readAll());
    QVERIFY(tabular);
    const QByteArray font = *tabular;

    auto sum = [](QByteArray bytes) {
        // Pads to whole words: 10 bytes get (4 - 2) % 4 = 2 zeros, while 8 bytes get (4 - 0) % 4 =
        // 0. Without the outer % 4, a full table would gain a needless word.
        bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
        // Must stay 32 bits wide and unsigned: the sum is meant to wrap around.
        quint32 total = 0;
        for (qsizetype i = 0; i < bytes.size(); i += 4)
            total += qFromBigEndian<quint32>(bytes.constData() + i);
        return total;
    };
    const int tables = qFromBigEndian<quint16>(font.constData() + 4);
    QVERIFY(tables > 0);
    for (int i = 0; i < tables; ++i) {
        // The records follow a 12-byte header and take 16 bytes each, so record 2 starts at byte
        // 44. Inside a record the tag is at 0, the checksum at 4, the offset at 8 and the length
        // at 12.
        const char *record = font.constData() + 12 + 16 * i;
        const QByteArray tag(record, 4);
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        QVERIFY2(offset % 4 == 0 && offset + length <= quint32(font.size()), tag.constData());
        QByteArray table = font.mid(offset, length);
        // Bytes 8 to 11 of head hold the adjustment for the whole file. They count as zero in the
        // table's own checksum, because the adjustment is worked out after the table sums.
        if (tag == "head")
            table.replace(8, 4, QByteArray(4, '\0'));
        QVERIFY2(qFromBigEndian<quint32>(record + 4) == sum(table), tag.constData());
    }
    // Here the adjustment stays in place, since it is what brings the total to the fixed number.
    QCOMPARE(sum(font), 0xB1B0AFBAu);
}

void TestTheme::unreadableFontIsLeftAlone()
{
    QVERIFY(!withTabularFigures(QByteArray()));
    // The length is passed because the text contains a zero byte. Bytes 4 and 5 read as 16 tables,
    // yet only 13 bytes exist, so the table records cannot be there.
    QVERIFY(!withTabularFigures(QByteArray("OTTO\0\x10garbage", 13)));
}

void TestTheme::textStylesDrawTabularInter_data()
{
    QTest::addColumn<TextStyle>("style");
    QTest::newRow("micro 600") << AppTextStyles::micro;
    QTest::newRow("body 400") << AppTextStyles::body;
    QTest::newRow("caption 500") << AppTextStyles::caption.withWeight(500);
    QTest::newRow("display 700") << AppTextStyles::display;
}

void TestTheme::textStylesDrawTabularInter()
{
    QFETCH(TextStyle, style);
    QVERIFY(loadAppFonts());
    const QFont font = style.font();
    // QFontInfo tells which font was really found, not which was asked for, so a substitute family
    // would show here.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Inter"));
    QCOMPARE(QFontInfo(font).pixelSize(), qRound(style.size));
    const QFontMetricsF metrics(font);
    // Inter's heavier faces draw the tabular 4 a few font units narrower (0.05 px at 24),
    // while proportional digits differ by whole pixels.
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        QVERIFY2(std::abs(metrics.horizontalAdvance(QLatin1Char(d)) - zero) < 0.1, QByteArray(1, d).constData());
}

void TestTheme::radiusFitsItsRect()
{
    // Half the height is 10, so the radius 14 is already too large for this rect, and 99 far more
    // so.
    const QRectF rect(0, 0, 40, 20);
    QCOMPARE(AppRadius::all(14).path(rect).boundingRect(), rect);
    // A radius over half the height becomes a pill, not a shape outside the rect.
    const QPainterPath pill = AppRadius::all(99).path(rect);
    QCOMPARE(pill.boundingRect(), rect);
    // With the radius cut to 10 the corner's centre is (10, 10). The point (1, 1) is about 12.7
    // away from it and so lies outside the curve, while the middle of the rect stays inside.
    QVERIFY(!pill.contains(QPointF(1, 1)));
    QVERIFY(pill.contains(QPointF(20, 10)));
}


QTEST_MAIN(TestTheme)
#include "test_theme.moc"
