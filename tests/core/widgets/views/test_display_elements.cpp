/*
 * Checks how the small display widgets measure, paint and react: texts, avatars, badges, empty
 * states, labels, toggle rows and network photos. The text tests change a widget that has already
 * been measured or painted and compare it with a new one given the same change, so a result kept
 * from before can show as a difference. render() and pixelsNear() turn widgets into images and
 * count pixels by colour. The photo tests run a local StandinServer and provide a NetImageCache on
 * the test window, which they withdraw before the cache leaves scope.
 */
#include "core/theme/app_colors.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/text_block.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/images/net_image_cache.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/controls/toggle_row.h"
#include "core/widgets/views/user_avatar.h"
#include "standin/routes_images.h"
#include "standin/standin_server.h"
#include "core/widgets/view_fixture.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtMath>
#include <QtTest>

using namespace velmora;

namespace {

// How many pixels of the image are close to colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by at most 11, so solid strokes count while edge pixels
            // blended further into the background do not. Alpha is not compared.
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12
                && std::abs(c.blue() - colour.blue()) < 12)
                ++n;
        }
    return n;
}

QImage render(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // QImage leaves its pixels uninitialised, so without the fill two renders of equal widgets
    // could differ where nothing is drawn.
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
}

} // namespace

class TestDisplayElements : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ViewRoot> m_root;

private slots:
    void init()
    {
        m_root = std::make_unique<test::ViewRoot>();
        m_root->window()->show();
    }
    void cleanup() { m_root.reset(); }

    // Line boxes fit the faces a text is set in: the Arabic and CJK fallbacks reach further above
    // and below than Inter, whose metrics alone would cut them (and let a title touch its subtitle).
    void linesFitTheFacesUsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style"); // 0 display, 1 body, 2 small
        QTest::addColumn<int>("width");
        QTest::newRow("latin") << "Welcome back" << 0 << 600;
        QTest::newRow("arabic title") << "مرحبًا بعودتك إلى فيلمورا" << 0 << 600;
        QTest::newRow("arabic label") << "اسم المستخدم أو الهاتف" << 2 << 600;
        QTest::newRow("arabic, wrapped") << "أدخل اسم المستخدم أو رقم الهاتف للمتابعة إلى حسابك" << 1 << 120;
        QTest::newRow("japanese title") << "おかえりなさい" << 0 << 600;
        QTest::newRow("korean, wrapped") << "사용자 이름 또는 전화번호로 로그인하세요" << 1 << 110;
    }
    // Lays the text out independently with QTextLayout, adds up the height its lines need, and
    // then demands at least that height of both text widgets.
    void linesFitTheFacesUsed()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(int, width);
        const TextStyle styles[] = {AppTextStyles::display, AppTextStyles::body, AppTextStyles::small};
        const TextStyle &look = styles[style];
        // What the faces need, line by line, laid out on their own.
        QTextLayout probe(text, look.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        probe.setTextOption(option);
        probe.beginLayout();
        double needed = 0;
        for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
            // The width decides how much text the line takes, so it has to be set before the next
            // createLine(), which returns an invalid line once the text is used up.
            line.setLineWidth(width);
            // ascent() and descent() cover the fallback faces used on this line. If the type scale
            // asked for 24, a line of 19 + 4 would add 24 and one of 22 + 8 would add 30.
            needed += std::max(look.lineHeight(), line.ascent() + line.descent());
        }
        probe.endLayout();

        auto *display = m_root->place(new DisplayText(text, look, &AppColors::text), width);
        auto *block = m_root->place(new TextBlock(look, &AppColors::text), width);
        block->setText(text);
        // Half a pixel of slack allows for rounding, as needed is fractional and heights are
        // whole.
        QVERIFY2(display->heightForWidth(width) >= needed - 0.5, qPrintable(QString::number(needed)));
        QVERIFY2(block->heightForWidth(width) >= needed - 0.5, qPrintable(QString::number(needed)));
        // A size hint knows nothing of the width given here, so it is compared only where the text
        // needs a single line.
        if (probe.lineCount() == 1) {
            QVERIFY(display->sizeHint().height() >= needed - 0.5);
            QVERIFY(block->sizeHint().height() >= needed - 0.5);
        }
        // Latin text keeps the type scale's line height exactly.
        if (QTest::currentDataTag() == QByteArray("latin"))
            QCOMPARE(display->heightForWidth(width), qCeil(look.lineHeight()));
    }

    // Sizes measured before a change are not kept after it: each equals a fresh text's.
    void sizesFollowChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("longer text") << 0;
        QTest::newRow("shorter text") << 1;
        QTest::newRow("line limit") << 2;
        QTest::newRow("larger style") << 3;
        QTest::newRow("heavier weight") << 4;
    }
    // Measures one text at every width and both hints first, so that anything kept from measuring
    // is there to go stale, then applies the change and compares it with a second text that got
    // the same change.
    void sizesFollowChanges()
    {
        QFETCH(int, change);
        const QString start = QStringLiteral("Review the copy of the lab results page");
        const QString longer = start + QStringLiteral(" and the reminder e-mails sent the day before");
        // The numbers match the rows of the data function; one lambda for both texts makes sure
        // that they get the same change.
        auto apply = [&](DisplayText *text) {
            switch (change) {
            case 0: text->setText(longer); break;
            case 1: text->setText(QStringLiteral("Lab")); break;
            case 2: text->setMaxLines(1); break;
            case 3: text->setStyle(AppTextStyles::display); break;
            case 4: text->setWeight(QFont::Black); break;
            }
        };
        const int widths[] = {90, 160, 400};
        auto *measured = m_root->place(new DisplayText(start, AppTextStyles::body, &AppColors::text), 160);
        for (const int width : widths)
            QVERIFY(measured->heightForWidth(width) > 0);
        QVERIFY(measured->sizeHint().height() > 0 && measured->minimumSizeHint().height() > 0);
        apply(measured);
        auto *fresh = m_root->place(new DisplayText(start, AppTextStyles::body, &AppColors::text), 160);
        apply(fresh);
        for (const int width : widths)
            QCOMPARE(measured->heightForWidth(width), fresh->heightForWidth(width));
        QCOMPARE(measured->sizeHint(), fresh->sizeHint());
        QCOMPARE(measured->minimumSizeHint(), fresh->minimumSizeHint());
    }

    // A text painted before a change paints after it as a fresh text with the change does.
    void paintFollowsChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("longer text") << 0;
        QTest::newRow("line limit") << 1;
        QTest::newRow("larger style") << 2;
        QTest::newRow("heavier weight") << 3;
        QTest::newRow("strike-out") << 4;
        QTest::newRow("centred") << 5;
        QTest::newRow("wider") << 6;
        QTest::newRow("right to left") << 7;
    }
    void paintFollowsChanges()
    {
        QFETCH(int, change);
        const QString start = QStringLiteral("Review the copy of the lab results page");
        auto apply = [&](DisplayText *text) {
            switch (change) {
            case 0: text->setText(start + QStringLiteral(" and the reminder e-mails")); break;
            case 1: text->setMaxLines(1); break;
            case 2: text->setStyle(AppTextStyles::display); break;
            case 3: text->setWeight(QFont::Black); break;
            case 4: text->setStrikeOut(true); break;
            case 5: text->setAlignment(Qt::AlignHCenter); break;
            case 6: text->resize(230, text->height()); break;
            case 7: text->setLayoutDirection(Qt::RightToLeft); break;
            }
        };
        // The height is fixed at 120 instead of fitted to the starting text, as the changes make
        // the text need more or less room.
        auto *painted = m_root->place(new DisplayText(start, AppTextStyles::body, &AppColors::text), 160, 120);
        const QImage before = render(painted);
        // Makes sure the text was really painted in its colour; two blank images would be equal as
        // well.
        QVERIFY(pixelsNear(before, AppColors::light().text) > 0);
        apply(painted);
        auto *fresh = m_root->place(new DisplayText(start, AppTextStyles::body, &AppColors::text), 160, 120);
        apply(fresh);
        const QImage after = render(painted);
        // The change must be visible at all: without this check, a setter that did nothing on
        // either text would still pass the comparison below.
        QVERIFY(after != before);
        QCOMPARE(after, render(fresh));
    }

    // A text whose lines were broken at other widths first (its shaping is kept) measures and
    // paints at its last width as a text laid out only there: no line count, height or cut is left over.
    void linesBrokenAgainMatchAFreshText_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("wraps, narrower") << 0 << QList<int>{400, 120};
        QTest::newRow("wraps, wider") << 0 << QList<int>{90, 400};
        QTest::newRow("two lines, cut then whole") << 2 << QList<int>{80, 500};
        QTest::newRow("two lines, whole then cut") << 2 << QList<int>{500, 300, 80};
    }
    void linesBrokenAgainMatchAFreshText()
    {
        QFETCH(int, maxLines);
        QFETCH(QList<int>, widths);
        const QString text = QStringLiteral("Review the copy of the lab results page and the reminder e-mails");
        auto *again = new DisplayText(text, AppTextStyles::body, &AppColors::text);
        again->setMaxLines(maxLines);
        (void)again->sizeHint();
        // Breaks the lines at each width in turn. In the last row they go from 500 over 300 to 80,
        // and only the result for 80 may remain.
        for (const int width : widths)
            (void)again->heightForWidth(width);
        const int last = widths.last();
        m_root->place(again, last, again->heightForWidth(last));
        auto *fresh = new DisplayText(text, AppTextStyles::body, &AppColors::text);
        fresh->setMaxLines(maxLines);
        // With a height given, place() doesn't ask for the size hints, so this text has been
        // measured at its last width alone before the comparison.
        m_root->place(fresh, last, fresh->heightForWidth(last));
        QCOMPARE(again->heightForWidth(last), fresh->heightForWidth(last));
        QCOMPARE(again->sizeHint(), fresh->sizeHint());
        QCOMPARE(render(again), render(fresh));
    }

    // A one-line text measured at its natural width paints at its own width as the text laid
    // out at that width does: fitting, cut with an ellipsis, centred or right to left.
    void oneLinePaintsAsLaidOutAtItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("wider") << 400 << false << false;
        QTest::newRow("cut") << 70 << false << false;
        QTest::newRow("centred") << 400 << true << false;
        QTest::newRow("right to left") << 400 << false << true;
    }
    void oneLinePaintsAsLaidOutAtItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, centred);
        QFETCH(bool, rightToLeft);
        const QString text = QStringLiteral("Review the copy of the lab results");
        auto *shown = new DisplayText(text, AppTextStyles::body, &AppColors::text);
        shown->setMaxLines(1);
        if (centred)
            shown->setAlignment(Qt::AlignHCenter);
        if (rightToLeft)
            shown->setLayoutDirection(Qt::RightToLeft);
        // Measures the text at its natural width first, the state the test is about; place() then
        // gives it another width.
        QVERIFY(shown->sizeHint().width() > 0);
        m_root->place(shown, width);

        // Draws the expected image straight through DisplayTextLayout, with the font, line height,
        // limit, colour and rectangle the widget should use, so a difference comes from the
        // widget's own way of painting.
        DisplayTextLayout look;
        look.font = AppTextStyles::body.font();
        look.lineHeight = AppTextStyles::body.lineHeight();
        look.maxLines = 1;
        // AlignLeading follows the text direction, so the right-to-left row starts at the right
        // edge without an alignment of its own.
        look.alignment = centred ? Qt::AlignHCenter : Qt::AlignLeading;
        QImage expected(shown->size(), QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        QPainter p(&expected);
        p.setRenderHint(QPainter::TextAntialiasing);
        look.paint(p, QRectF(QPointF(0, 0), shown->size()), text, shown->color(),
                   rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        p.end();
        QImage painted(shown->size(), QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background that render() paints by default, so
        // both images stay transparent around the text.
        shown->render(&painted, {}, {}, QWidget::DrawChildren);
        QCOMPARE(painted, expected);
    }

    void avatarSlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        // The hash starts at 7, each code point c turns h into h × 31 + c, and the slot is the
        // remainder by 6. For "Ann": 7 × 31 + 65 = 282, 282 × 31 + 110 = 8852, 8852 × 31 + 110 =
        // 274522, and 274522 % 6 = 4.
        QTest::newRow("Ann") << "Ann" << 4;      // h = 274522
        QTest::newRow("empty") << "" << 1;       // h = 7
        QTest::newRow("A") << "A" << 0;          // 7 × 31 + 65 = 282
        // Past 2^32 the hash wraps: "Dilnoza Karimova" is 1717436658 after wrapping.
        QTest::newRow("long name wraps") << "Dilnoza Karimova" << 0;
        // A code point beyond the BMP counts once, not as two halves.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << int((7u * 31u + 0x1F600u) % 6);
    }
    void avatarSlot()
    {
        QFETCH(QString, name);
        QFETCH(int, slot);
        // For the emoji row, 217 + 128512 = 128729 gives slot 5; hashing the two UTF-16 halves one
        // by one would give 2, so the row tells the two ways apart.
        QCOMPARE(UserAvatar::paletteSlot(name), slot);
    }

    void avatarLettersAreColouredByTheSlotInBothThemes()
    {
        auto *avatar = new UserAvatar("Ann Lee", std::nullopt, 40, false, m_root->window());
        avatar->show();
        const int slot = UserAvatar::paletteSlot("Ann Lee");
        QVERIFY(pixelsNear(render(avatar), AppColors::light().avatarPalette[slot]) > 10);
        // The same avatar is kept across the switch and rendered at once, so it must take its
        // colours from the current theme and not keep those it was made with.
        ThemeScope::of(m_root->window())->setMode(ThemeMode::dark);
        const QImage dark = render(avatar);
        QVERIFY(pixelsNear(dark, AppColors::dark().avatarPalette[slot]) > 10);
        // The box behind the letters is the muted surface, not the palette colour.
        QCOMPARE(dark.pixelColor(20, 3), AppColors::dark().surfaceMuted);
    }

    // The circle stands out from the surface it sits on (a menu, a card) in both themes.
    void avatarEdgeShowsOnASurface_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << ThemeMode::light;
        QTest::newRow("dark") << ThemeMode::dark;
    }
    void avatarEdgeShowsOnASurface()
    {
        QFETCH(ThemeMode, mode);
        ThemeScope::of(m_root->window())->setMode(mode);
        const AppColors &colors = ThemeScope::of(m_root->window())->colors();
        auto *avatar = new UserAvatar("Dilnoza Karimova", std::nullopt, 38, false, m_root->window());
        avatar->show();
        QImage image(avatar->size(), QImage::Format_ARGB32);
        // The image starts in the surface colour, as if the avatar lay on a card.
        image.fill(colors.surface);
        avatar->render(&image);
        // The topmost pixel in the middle of a 38 px circle, where its edge touches the surface.
        const QColor edge = image.pixelColor(19, 0);
        // Adds up the differences of the three channels: (250, 250, 250) against (240, 238, 239)
        // is 10 + 12 + 11 = 33, just enough for the limit of 30.
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QVERIFY2(distance(edge, colors.surface) >= 30, qPrintable(edge.name()));
    }

    void avatarShapes_data()
    {
        QTest::addColumn<bool>("square");
        QTest::addColumn<double>("radius");
        QTest::newRow("circle") << false << 20.0;
        QTest::newRow("square") << true << 12.0;
    }
    void avatarShapes()
    {
        QFETCH(bool, square);
        QFETCH(double, radius);
        UserAvatar avatar("Ann", std::nullopt, 40, square);
        QCOMPARE(avatar.radius(), radius);
        QCOMPARE(avatar.size(), QSize(40, 40));
        QVERIFY(!avatar.netPhoto());
    }

    void badgeLabelIsCutToItsSpace()
    {
        auto *badge = new StatusBadge("Waiting for the second signature of the owner", BadgeTone::warning,
                                      AppIcons::clock, m_root->window());
        badge->resize(120, 24);
        badge->show();
        QVERIFY(badge->shownLabel().endsWith(QChar(0x2026)));
        // The size hint still asks for the whole label, so a layout with more room can show it
        // uncut.
        QVERIFY(badge->sizeHint().width() > 120);
        // The tone names a member of AppColors and not a colour, so the same tone works with the
        // light and the dark palette.
        QCOMPARE(BadgeToneColors::of(BadgeTone::danger).foreground, &AppColors::dangerText);
        QCOMPARE(enumText(BadgeTone::info), QString("BadgeTone.info"));
    }

    void countBadgeWidth()
    {
        CountBadge one("7");
        // A single character is held to a square of the badge's height; a longer text adds width
        // only.
        QCOMPARE(one.sizeHint(), QSize(20, 20));
        CountBadge many("1 204", 20, true);
        QVERIFY(many.sizeHint().width() > 20);
        QCOMPARE(many.sizeHint().height(), 20);
    }

    void emptyStateMessageOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QString() << false;
        // An empty text counts as none, just like a null QString: message() gives nothing for
        // either.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("given") << "Create a task to get started." << true;
    }
    void emptyStateMessageOnlyWhenGiven()
    {
        QFETCH(QString, message);
        QFETCH(bool, shown);
        EmptyState state(AppIcons::list, "No tasks", message);
        QCOMPARE(state.title()->text(), QString("No tasks"));
        QCOMPARE(bool(state.message()), shown);
    }

    void sectionLabelUpperCaseByUnicode()
    {
        // The default locale applies to the whole process, so it is put back right after the label
        // is made and before the comparison, which leaves the function when it fails. With Turkish
        // rules, i would become İ.
        QLocale::setDefault(QLocale(QLocale::Turkish));
        SectionLabel label(QString::fromUtf8("içerik straße"));
        QLocale::setDefault(QLocale::c());
        // Not the Turkish dotted capital I, and ß becomes SS.
        QCOMPARE(label.text(), QString::fromUtf8("IÇERIK STRASSE"));
    }

    void toggleRowClickAnywhereToggles_data()
    {
        QTest::addColumn<bool>("onSwitch");
        QTest::newRow("empty space") << false;
        QTest::newRow("switch") << true;
    }
    void toggleRowClickAnywhereToggles()
    {
        QFETCH(bool, onSwitch);
        std::vector<bool> changes;
        auto *row = new ToggleRow("Start at login", "Open Velmora when you sign in", true,
                                  [&](bool v) { changes.push_back(v); }, m_root->window());
        row->resize(400, 56);
        row->show();
        QVERIFY(row->height() >= 44);
        if (onSwitch) {
            QTest::mouseClick(row->toggle(), Qt::LeftButton);
        } else {
            // Between the texts and the switch.
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->toggle()->x() - 8, row->height() / 2));
        }
        // One click, one change: the row and its switch must not both report a click on the
        // switch.
        QCOMPARE(changes, std::vector<bool>{false});
        QCOMPARE(row->value(), true); // the owner decides
    }

    void netPhotoShowsPlaceholderUnlessAnImageArrives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::newRow("image") << "/media/avatars/1.jpg" << true;
        QTest::newRow("not found") << "/missing.png" << false;
        QTest::newRow("not an image") << "/broken" << false;
        QTest::newRow("too large") << "/media/big.png?size=1500" << false;
    }
    void netPhotoShowsPlaceholderUnlessAnImageArrives()
    {
        QFETCH(QString, path);
        QFETCH(bool, image);
        standin::StandinServer::Options options;
        options.demoData = false;
        standin::StandinServer server(options);
        standin::addImageRoutes(server);
        // Answers with status 200 and an image type, but the body is little more than a GIF
        // signature, so only decoding can show that it is no image.
        server.route("GET", "/broken", standin::Access::open,
                     [](standin::Call &call) { call.bytes(200, "GIF89a?", "image/gif"); });
        server.start();
        // A new folder for each row, so no image stored by an earlier row can answer instead of
        // the server.
        QTemporaryDir dir;
        NetImageCache::Options o;
        o.folder = dir.path();
        o.maxImageBytes = 1 << 20;
        NetImageCache cache(o);
        NetImageCache::provide(m_root->window(), &cache);

        const QString address = QString::fromStdString(server.origin()) + path;
        auto *avatar = new UserAvatar("Ann", address, 40, false, m_root->window());
        avatar->show();
        QVERIFY(avatar->letters()->isVisible()); // while loading
        QTRY_COMPARE(server.requests().size(), size_t(1));
        if (image) {
            QTRY_VERIFY(avatar->netPhoto()->hasImage());
            QVERIFY(!avatar->letters()->isVisible());
        } else {
            // The cache is empty before any answer as well, so the log's status is awaited first
            // to know that the server has replied.
            QTRY_COMPARE(server.requests().back()["status"].get<int>() > 0, true);
            QTRY_VERIFY(cache.entryCount() == 0);
            QVERIFY(!avatar->netPhoto()->hasImage());
            QVERIFY(avatar->letters()->isVisible());
        }
        // The avatar goes first, then the cache is withdrawn, and only then do the cache and the
        // server leave scope; the order keeps the photo from using a cache that is gone.
        delete avatar;
        NetImageCache::withdraw(m_root->window(), &cache);
    }

    void netPhotoOfTheUsersImageTakesTheCachesCredentials_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::newRow("chat image") << true;
        QTest::newRow("avatar") << false;
    }
    void netPhotoOfTheUsersImageTakesTheCachesCredentials()
    {
        QFETCH(bool, credentials);
        standin::StandinServer::Options options;
        options.demoData = false;
        standin::StandinServer server(options);
        standin::addImageRoutes(server);
        server.start();
        NetImageCache::Options o;
        o.apiOrigin = QString::fromStdString(server.origin());
        const QByteArray bearer = "Bearer " + QByteArray::fromStdString(server.signIn(1).access);
        // The header value is captured by value, so the function stays usable for as long as the
        // cache holds it.
        o.credentials = [bearer] { return std::optional<QByteArray>(bearer); };
        NetImageCache cache(o);
        NetImageCache::provide(m_root->window(), &cache);
        auto *photo = new NetPhoto(QString::fromStdString(server.origin()) + "/media/chat/7.png", new QLabel("placeholder"),
                                   m_root->window());
        photo->setCredentials(credentials);
        photo->resize(40, 40);
        photo->show();
        // The image has to arrive in both rows, with or without credentials; only the header sent
        // along differs.
        QTRY_VERIFY(photo->hasImage());
        std::string sent;
        const standin::Json logged = *server.lastRequest("GET", "/media/chat/7.png");
        // The logged headers are pairs of name and value. If none is called Authorization, sent
        // stays empty, which is what the row without credentials expects.
        for (const auto &pair : logged["headers"])
            if (pair[0] == "Authorization")
                sent = pair[1].get<std::string>();
        QCOMPARE(sent, credentials ? bearer.toStdString() : std::string());
        delete photo;
        NetImageCache::withdraw(m_root->window(), &cache);
    }

    void netPhotoWithoutAddressAsksNothing()
    {
        // No cache is provided to the window in this test, so the photo has to manage with its
        // placeholder and without one.
        auto *photo = new NetPhoto(QString(), new QLabel("placeholder"), m_root->window());
        photo->resize(30, 30);
        photo->show();
        QVERIFY(photo->placeholder()->isVisible());
        QVERIFY(!photo->hasImage());
    }
};

QTEST_MAIN(TestDisplayElements)
#include "test_display_elements.moc"
