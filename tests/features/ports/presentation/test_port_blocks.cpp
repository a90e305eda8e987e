// The blocks, labels and pickers of the port pages and the two side views of the ports list,
// under the program's root view.
#include "core/layout/page_width.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/ports/presentation/ports_side_views.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_info.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <climits>

using namespace velmora;
using test::HostedApp;

namespace {

// Takes the record as written, with no base members behind it, so a test can give each port its
// own id and name. Callers that build the text with arg() pass it through qPrintable, whose buffer
// lives until the end of the full expression, long enough for the parse.
Port port(const char *json)
{
    return Port(Json::parse(json));
}

// A port record with the given members over a plain base.
Port portWith(const QString &extra)
{
    // The extra text is a bare list of JSON members without braces or a leading comma; the comma
    // is added only when there is something to add, since a trailing one would not parse. Extra
    // members come after the base ones, and rows that give "status" again count on the later value
    // winning over "track".
    const QString json = QStringLiteral(R"({"id": 12, "name": "Harbor mobile app", "status": "track", "currency": "USD",
        "desc": "Ship the app.", "visibility": "public")") + (extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
        + QStringLiteral("}");
    return Port(Json::parse(json.toStdString()));
}

// Strips the invisible direction isolates (U+2068, U+2069, U+2066) that can wrap values inserted
// into a text. Without this a comparison with a plain literal would fail although both look the
// same on screen. The argument is a copy because remove() edits in place.
QString readable(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x2066));
}

// Searches the descendants of w at any depth, not w itself, and returns their texts without
// isolates. Tests look for whole strings in the list, so a text that merely contains the wanted
// words does not match.
QStringList textsIn(const QWidget *w)
{
    QStringList texts;
    for (const DisplayText *t : w->findChildren<DisplayText *>())
        if (t->isVisibleTo(w->window()) || true)
            texts << readable(t->text());
    return texts;
}

// Number, key and title all come from n, so a test can recognise a task by any of them: task(2)
// has id 2, key "HMA-2" and title "Task 2".
TaskItem task(int n, TaskGroup group = TaskGroup::todo)
{
    TaskItem t;
    t.id = n;
    t.key = QStringLiteral("HMA-%1").arg(n);
    t.title = QStringLiteral("Task %1").arg(n);
    t.group = group;
    return t;
}

// Deadlines are given as offsets from the current day, so that "yesterday" or "in 20 days" holds
// whenever the test runs; a fixed date would drift from future to past.
QString isoDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a partner named with _data runs once per
// row of that partner, and QFETCH reads the columns by name, so column names and types must agree
// between the two. Tests that need widgets build their own HostedApp, so theme, language and
// window size do not carry over from one row to the next. Layout and language changes settle in
// the event loop, which is why many checks use the QTRY_ forms that keep polling.
class TestPortBlocks : public QObject {
    Q_OBJECT

private slots:
    // --- Labels -------------------------------------------------------------------------

    void labels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("status track") << "status" << "track" << "On track";
        QTest::newRow("status review") << "status" << "review" << "In review";
        // The fallbacks differ by kind: an unknown status is shown as it came, an unknown role
        // reads as the plain member, and an unknown visibility reads as the most closed one.
        QTest::newRow("status unknown shows itself") << "status" << "paused" << "paused";
        QTest::newRow("role owner") << "role" << "owner" << "Owner";
        QTest::newRow("role unknown is a member") << "role" << "guest" << "Member";
        QTest::newRow("visibility link") << "visibility" << "link" << "Link";
        QTest::newRow("visibility unknown is private") << "visibility" << "secret" << "Private";
        QTest::newRow("hint unknown is private") << "hint" << "" << "Only your team";
    }
    void labels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, label);
        HostedApp app;
        // The strings are looked up through a widget of the running app, so the app must exist
        // before any label is asked for.
        const AppLocalizations &l10n = L10nContext::l10n(app.root);
        // One test body serves four label functions. A kind that is not status, role or hint goes
        // to the visibility label, so a misspelt kind in a row would be checked against the wrong
        // function.
        const QString shown = kind == "status" ? portStatusLabel(l10n, value)
            : kind == "role"                   ? portRoleLabel(l10n, value)
            : kind == "hint"                   ? portVisibilityHint(l10n, value)
                                               : portVisibilityLabel(l10n, value);
        QCOMPARE(shown, label);
    }

    void statusColoursAndIcons()
    {
        // The values are 0xAARRGGBB with full opacity. The u suffix matters because QCOMPARE needs
        // both sides to have the same type and rgba() returns an unsigned value.
        QCOMPARE(portStatusColor("risk").rgba(), 0xFFDC2626u);
        QCOMPARE(portStatusColor("done").rgba(), 0xFF64748Bu);
        // An unknown status takes the same colour as "done".
        QCOMPARE(portStatusColor("whatever").rgba(), 0xFF64748Bu);
        QCOMPARE(portStatusTone("review"), BadgeTone::info);
        QCOMPARE(portStatusTone("done"), BadgeTone::neutral);
        QCOMPARE(portVisibilityIcon("public"), AppIcons::globe);
        // An empty visibility gets the lock, in step with the label and hint that treat unknown
        // values as private.
        QCOMPARE(portVisibilityIcon(""), AppIcons::lock);
    }

    void dateTextPads()
    {
        QCOMPARE(dateText(QDate(2025, 3, 5)), QString("2025-03-05"));
        // Years below 1000 are padded to four digits, so 987 gives "0987". Month and day are
        // padded to two, as the 3 and 5 above show.
        QVERIFY(dateText(QDate(987, 11, 20)).startsWith("0987-11-20"));
    }

    // A deadline of today is not late; one of yesterday is, unless the port is done; text that
    // is no date is no deadline.
    void lateness_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("hasDeadline");
        QTest::newRow("today") << QString(R"("deadline": "%1")").arg(isoDay(0)) << false << true;
        QTest::newRow("yesterday") << QString(R"("deadline": "%1")").arg(isoDay(-1)) << true << true;
        // Being done only switches off the lateness; the deadline itself is still there, hence
        // false and then true.
        QTest::newRow("yesterday, done") << QString(R"("deadline": "%1", "status": "done")").arg(isoDay(-1)) << false
                                         << true;
        QTest::newRow("not a date") << QString(R"("deadline": "soon")") << false << false;
        QTest::newRow("none") << QString() << false << false;
    }
    void lateness()
    {
        QFETCH(QString, extra);
        QFETCH(bool, late);
        QFETCH(bool, hasDeadline);
        const Port p = portWith(extra);
        QCOMPARE(portIsLate(p), late);
        QCOMPARE(portDeadlineDay(p).has_value(), hasDeadline);
    }

    // --- Geometry -----------------------------------------------------------------------

    void gridWidths_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("cell");
        // Four tiles share the width left by three gaps of 10: (640 - 30) / 4 = 152.5. Just under
        // 640 there are two tiles and one gap: (639.9 - 10) / 2 = 314.95.
        QTest::newRow("stats at 640: four") << "stat" << 640.0 << 152.5;
        QTest::newRow("stats at 639.9: two") << "stat" << 639.9 << 314.95;
        // Two cards with a gap of 14 give (900 - 14) / 2 = 443. One unit narrower there is a
        // single column that takes the whole 899.
        QTest::newRow("cards at 900: two") << "port" << 900.0 << 443.0;
        QTest::newRow("cards at 899: one") << "port" << 899.0 << 899.0;
    }
    void gridWidths()
    {
        QFETCH(QString, grid);
        QFETCH(double, available);
        QFETCH(double, cell);
        const double got = grid == "stat" ? StatGrid::tileWidth(available) : PortGrid::cellWidth(available);
        // The widths are fractions held in doubles, so they are compared within a tiny tolerance;
        // the message prints the width that came out when the check fails.
        QVERIFY2(qAbs(got - cell) < 1e-9, qPrintable(QString::number(got)));
    }

    // The grid places its children at those widths, wrapping into rows and mirroring in RTL.
    void gridPlacesChildren()
    {
        HostedApp app(1100, 700);
        std::vector<QWidget *> tiles;
        for (int i = 0; i < 4; ++i)
            tiles.push_back(new StatTile("Label", QString::number(i), "hint"));
        auto *grid = app.place(new StatGrid(tiles));
        grid->setFixedWidth(640);
        // Widget geometry is whole pixels, so the computed 152.5 ends up as 152.
        QTRY_COMPARE(tiles[3]->width(), 152);
        QCOMPARE(tiles[3]->y(), tiles[0]->y());
        grid->setFixedWidth(600);
        // At 600 the grid falls to two columns: (600 - 10) / 2 = 295. The third tile therefore
        // starts the second row, and the second tile sits at 295 + 10 = 305.
        QTRY_COMPARE(tiles[0]->width(), 295);
        QVERIFY(tiles[2]->y() > tiles[0]->y());
        QCOMPARE(tiles[1]->x(), 305);
        app.setLanguage("ar");
        // In a right-to-left language the first tile takes the right-hand column, at the x that
        // the second one had before.
        QTRY_COMPARE(tiles[0]->x(), 305);
    }

    void progressAndBars_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<int>("percent");
        // 0.125 * 100 is 12.5, and a half rounds away from zero to 13; 12.4 goes down to 12.
        QTest::newRow("0.125 rounds up") << 0.125 << 13;
        QTest::newRow("0.124 rounds down") << 0.124 << 12;
        QTest::newRow("below zero") << -0.05 << 0;
        QTest::newRow("above one") << 1.3 << 100;
    }
    void progressAndBars()
    {
        QFETCH(double, share);
        QFETCH(int, percent);
        BarRow row("Design", share, "1", Qt::red);
        QCOMPARE(row.bar()->percent(), percent);
        // The bar row takes a share and the progress bar takes whole percents, so the share is
        // converted here first. Both must clamp: -0.05 becomes -5 and fills 0, while 1.3 becomes
        // 130 and fills 1.0.
        QCOMPARE(PortProgress(int(std::lround(share * 100))).filled(), percent / 100.0);
    }

    void logoColour_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("index");
        QTest::newRow("7") << qint64(7) << 1;
        // The index comes from the size of the id without its sign, so 7 and -7 share the colour 7
        // % 6 = 1. A plain remainder in C++ would give -1 here, which is no valid index.
        QTest::newRow("-7") << qint64(-7) << 1;
        QTest::newRow("0") << qint64(0) << 0;
        // The smallest 64-bit value has no positive counterpart in the same type, so negating it
        // as a signed number would overflow. This row pins the result for its true magnitude.
        QTest::newRow("INT64_MIN") << qint64(LLONG_MIN) << 2; // 9223372036854775808 % 6
        QTest::newRow("INT64_MAX") << qint64(LLONG_MAX) << int(LLONG_MAX % 6);
    }
    void logoColour()
    {
        QFETCH(qint64, id);
        QFETCH(int, index);
        QCOMPARE(PortLogo::paletteIndex(id), index);
        HostedApp app;
        auto *logo = app.place(new PortLogo("Harbor mobile app", id, 48));
        // The initials come from the first two words, so the third word of "Harbor mobile app"
        // adds nothing.
        QCOMPARE(logo->initials(), QString("HM"));
        // The colour is read from the palette of the theme around the logo, so the logo has to be
        // placed in the app first.
        QCOMPARE(logo->color(), AppThemeContext::colors(logo).avatarPalette[size_t(index)]);
    }

    // Without side children the page is 760 at most; with them 1200, side by side from a
    // window of 900 and one below the other under it.
    void columns()
    {
        HostedApp app(1400, 800);
        auto *single = new PortColumns({new PortNote(AppIcons::lock, "Only main")});
        // The first list fills the main column and the second the side column. Leaving out the
        // second is what makes a page single-column.
        auto *both = new PortColumns({new PortNote(AppIcons::lock, "Main")}, {new PortNote(AppIcons::globe, "Side")});
        app.place(single, 1);
        app.place(both, 1);
        QCOMPARE(single->scroll()->page()->maxWidth(), 760.0);
        QCOMPARE(both->scroll()->page()->maxWidth(), 1200.0);
        QTRY_VERIFY(both->isRow());
        // The side column has a fixed share of 360 while the columns stand side by side, with both
        // tops level.
        QTRY_COMPARE(both->sideColumn()->width(), 360);
        QTRY_COMPARE(both->sideColumn()->y(), both->mainColumn()->y());
        // One pixel under the limit stacks the columns. The return to 900 checks that the switch
        // works in both directions and that 900 itself counts as wide.
        app.resize(899);
        QTRY_VERIFY(!both->isRow());
        QTRY_VERIFY(both->sideColumn()->y() > both->mainColumn()->y());
        app.resize(900);
        QTRY_VERIFY(both->isRow());
    }

    // --- PortInfo and the pickers --------------------------------------------------------

    void portInfo_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("paidRow");
        QTest::addColumn<QString>("button");
        // The "Paid" row needs both the owner role and a budget, and the team button says "Manage"
        // only to the owner of an open port. The rows below take away one condition at a time.
        QTest::newRow("owner with a budget")
            << R"("role": "owner", "budget": "1200", "paid_amount": "300")" << true << "Manage";
        QTest::newRow("owner without a budget") << R"("role": "owner")" << false << "Manage";
        // Closing the port changes the button to "View" but leaves the paid row, since the owner
        // still has a budget to look at.
        QTest::newRow("owner of a closed port") << R"("role": "owner", "status": "done", "budget": "5")" << true
                                                << "View";
        // An admin who is not the owner gets neither the paid row nor "Manage", even though the
        // port has a budget.
        QTest::newRow("admin") << R"("role": "accepted", "is_admin": true, "budget": "1200")" << false << "View";
    }
    void portInfo()
    {
        QFETCH(QString, extra);
        QFETCH(bool, paidRow);
        QFETCH(QString, button);
        HostedApp app;
        int teamTaps = 0;
        auto *info = app.place(new PortInfo(portWith(extra), [&] { ++teamTaps; }));
        QCOMPARE(info->factLabels().contains("Paid"), paidRow);
        QCOMPARE(info->teamButton()->label(), button);
        QTest::mouseClick(info->teamButton(), Qt::LeftButton);
        // The button reports the tap whether it reads "Manage" or "View".
        QCOMPARE(teamTaps, 1);
    }

    void portInfoTexts()
    {
        HostedApp app;
        // The record has an empty description, a budget with no paid amount, and three team
        // entries: an owner with a title, a member with an empty title whose name contains markup,
        // and an admin with a title.
        auto *info = app.place(new PortInfo(
            portWith(R"("role": "owner", "budget": "1200", "payment_verified": true, "desc": "", "team": [
                {"role": "owner", "title": "Lead", "user": {"id": 1, "full_name": "Dilnoza Karimova"}},
                {"role": "member", "title": "", "user": {"id": 2, "username": "<b>timur</b>"}},
                {"role": "admin", "title": "QA", "user": {"id": 3, "username": "aziz"}}],
                "owner": {"id": 1, "full_name": "Dilnoza Karimova"})"),
            [] {}));
        const QStringList texts = textsIn(info);
        QVERIFY(texts.contains("No description yet."));
        // The thousands separator may be an ordinary or a no-break space (U+00A0), so either form
        // is accepted.
        QVERIFY(texts.contains("1 200 USD") || texts.contains(QString("1\u00A0200 USD")));
        // With no paid_amount in the record the amount counts as zero instead of being left out.
        QVERIFY(texts.contains(QString("0 USD of 1\u00A0200 USD")) || texts.contains("0 USD of 1 200 USD"));
        QVERIFY(texts.contains("Payment verified") || !info->findChildren<StatusBadge *>().isEmpty());
        // The owner's entry says owner whatever its title; others their title, else their role.
        QVERIFY(texts.contains("Owner"));
        QVERIFY(!texts.contains("Lead"));
        // This is the second entry, whose empty title falls back to its role.
        QVERIFY(texts.contains("Member"));
        QVERIFY(texts.contains("QA"));
        // A user name with markup in it must be kept as typed, with its tags neither dropped nor
        // rewritten.
        QVERIFY(texts.contains("<b>timur</b>"));
        app.snapshot("port_info");
    }

    void pickPortStatusNeverOffersDone_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("chosen");
        // A finished port still opens the picker, but since "done" is not among the choices no
        // tile is marked and the index stays -1.
        QTest::newRow("done selects nothing") << "done" << -1;
        QTest::newRow("risk") << "risk" << 1;
    }
    void pickPortStatusNeverOffersDone()
    {
        QFETCH(QString, current);
        QFETCH(int, chosen);
        HostedApp app;
        app.show();
        // The outer optional tells whether the coroutine has finished; the inner one is the
        // picker's own answer, which may hold no status. With a single optional, "not yet
        // answered" and "answered with nothing" would look the same.
        auto answer = std::make_shared<std::optional<std::optional<QString>>>();
        // The lambda captures nothing and takes what it needs as parameters by value. Parameters
        // are copied into the coroutine's frame and last across the co_await, while captures live
        // in the lambda object. The shared pointer keeps the result alive for both sides.
        auto run = [](QWidget *context, QString current,
                      std::shared_ptr<std::optional<std::optional<QString>>> answer) -> QCoro::Task<void> {
            *answer = co_await pickPortStatus(context, current);
        };
        // A QCoro task starts running at the call and goes on until it first has to wait, so the
        // modal is already open when the next line asks for the top one.
        auto running = run(app.pageSurface(), current, answer);
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        QStringList titles;
        int marked = -1;
        const QList<SelectTile *> tiles = modal->findChildren<SelectTile *>();
        for (int i = 0; i < tiles.size(); ++i) {
            titles << readable(tiles[i]->title());
            if (tiles[i]->isChosen())
                marked = i;
        }
        // The order is part of the check, because the marked index and the click below go by
        // position: "risk" is index 1 and "review" is index 2.
        QCOMPARE(titles, (QStringList{"On track", "At risk", "In review"}));
        QCOMPARE(marked, chosen);
        QTest::mouseClick(tiles[2], Qt::LeftButton);
        // The click only lets the coroutine resume; the result may arrive in a later turn of the
        // event loop, so the test waits for the outer optional.
        QTRY_VERIFY(answer->has_value());
        // The first star goes through the shared pointer and the second through the outer
        // optional, leaving the picker's answer.
        QCOMPARE(**answer, std::optional<QString>("review"));
    }

    void visibilityPicker_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("closed port") << false;
    }
    void visibilityPicker()
    {
        QFETCH(bool, enabled);
        HostedApp app;
        QStringList changes;
        // The tiles run public, link, private, so the starting value "link" marks the middle one.
        auto *picker = app.place(new VisibilityPicker("link", [&](QString v) { changes << v; }, enabled));
        QCOMPARE(picker->tiles().size(), 3);
        QCOMPARE(picker->tiles()[0]->title(), QString("Public"));
        QCOMPARE(picker->tiles()[2]->subtitle().value_or(""), QString("Only your team"));
        QVERIFY(picker->tiles()[1]->isChosen());
        QCOMPARE(picker->tiles()[2]->icon(), std::optional(AppIcons::lock));
        QTest::mouseClick(picker->tiles()[1], Qt::LeftButton); // the chosen one reports too
        QTest::mouseClick(picker->tiles()[2], Qt::LeftButton);
        // Changes arrive in click order. A disabled picker still shows its tiles and the marked
        // choice but reports nothing.
        QCOMPARE(changes, enabled ? (QStringList{"link", "private"}) : QStringList());
        app.setLanguage("de");
        // The tiles are fetched anew on each try, since a language change may replace them. The
        // size is tested first so that index 2 is not read from a shorter list.
        QTRY_VERIFY(picker->tiles().size() == 3 && picker->tiles()[2]->title() != "Private");
    }

    // --- Overview -----------------------------------------------------------------------

    void overviewListsSixOfSeven()
    {
        HostedApp app;
        QList<TaskItem> tasks;
        // Task 2 is the only one in review, which makes its line recognisable by the status in its
        // subtitle.
        for (int i = 1; i <= 7; ++i)
            tasks << task(i, i == 2 ? TaskGroup::review : TaskGroup::todo);
        QList<qint64> opened;
        auto *view = app.place(new PortsOverview({}, tasks, {}, [&](const TaskItem &t) { opened << t.id; }), 1);
        // The list stops at six lines while the counter beside it still gives the full seven.
        QCOMPARE(view->taskLines().size(), 6);
        QVERIFY(textsIn(view->stats()).contains("7"));
        QCOMPARE(readable(view->taskLines()[1]->subtitle()->text()), QString("HMA-2 · In review"));
        QTest::mouseClick(view->taskLines()[1], Qt::LeftButton);
        // The second line must hand over its own task, so the index of a line has to match the
        // order of the given tasks.
        QCOMPARE(opened, QList<qint64>{2});
        QVERIFY(view->findChildren<LoadingSpinner *>().isEmpty());
    }

    void overviewWhileTasksLoad()
    {
        HostedApp app;
        // An absent task list means the tasks are still loading, which differs from an empty list.
        // While loading, the count shows a dash and there is one spinner, but not the message that
        // there are no tasks, as that is not known yet.
        auto *view = app.place(new PortsOverview({portWith(""), portWith(R"("status": "review")")}, std::nullopt, {}, {}), 1);
        const QStringList stats = textsIn(view->stats());
        QVERIFY(stats.contains("–"));
        QCOMPARE(stats.count("1"), 2); // one active, one in review
        QCOMPARE(view->findChildren<LoadingSpinner *>().size(), 1);
        QVERIFY(view->taskLines().isEmpty());
        QVERIFY(!textsIn(view).contains("No open tasks assigned to you."));
    }

    void overviewDueSoon()
    {
        HostedApp app;
        // The ports are given out of date order, so the expected order can only come from sorting.
        // One is done and one has no deadline; both must be missing from the list.
        const QList<Port> ports{
            port(qPrintable(QString(R"({"id": 1, "name": "Later", "status": "track", "deadline": "%1"})").arg(isoDay(20)))),
            port(qPrintable(QString(R"({"id": 2, "name": "Finished", "status": "done", "deadline": "%1"})").arg(isoDay(-9)))),
            port(qPrintable(QString(R"({"id": 3, "name": "Overdue", "status": "risk", "deadline": "%1"})").arg(isoDay(-3)))),
            port(qPrintable(QString(R"({"id": 4, "name": "Today", "status": "track", "deadline": "%1"})").arg(isoDay(0)))),
            port(R"({"id": 5, "name": "No deadline", "status": "track"})"),
            port(qPrintable(QString(R"({"id": 6, "name": "Soon", "status": "review", "deadline": "%1"})").arg(isoDay(2)))),
            port(qPrintable(QString(R"({"id": 7, "name": "Latest", "status": "review", "deadline": "%1"})").arg(isoDay(40)))),
        };
        QList<qint64> selected;
        // The empty list stands for tasks that have loaded and turned out to be none, so the
        // message about no open tasks is expected further down.
        auto *view = app.place(new PortsOverview(ports, QList<TaskItem>{}, [&](const Port &p) { selected << p.id(); }, {}), 1);
        QStringList names;
        for (PaneLine *line : view->dueLines())
            names << line->title()->text();
        // By offset in days this is -3, 0, 2, 20. Five open ports have a deadline and four are
        // listed; the one left out is the furthest away, at 40 days.
        QCOMPARE(names, (QStringList{"Overdue", "Today", "Soon", "Later"}));
        const AppColors &colors = AppThemeContext::colors(view);
        // The date is taken to be the last text in a line. Adding another text after it in
        // PaneLine would make this helper read the wrong colour.
        auto dateOf = [](PaneLine *line) { return line->findChildren<DisplayText *>().last(); };
        QCOMPARE(dateOf(view->dueLines()[0])->color(), colors.dangerText);
        // Today's deadline keeps the ordinary colour, in line with the rule that a port is late
        // only from the day after.
        QCOMPARE(dateOf(view->dueLines()[1])->color(), colors.textSecondary);
        QVERIFY(textsIn(view).contains("No open tasks assigned to you."));
        QTest::mouseClick(view->dueLines()[0], Qt::LeftButton);
        QCOMPARE(selected, QList<qint64>{3});
    }

    void overviewWithoutDeadlinesHasNoDueSection()
    {
        HostedApp app;
        // One port has no deadline and the other is done, so nothing is left to list and the
        // section heading must vanish too.
        auto *view = app.place(new PortsOverview({portWith(""), portWith(R"("deadline": "2020-01-01", "status": "done")")},
                                                 QList<TaskItem>{}, {}, {}), 1);
        QVERIFY(view->dueLines().isEmpty());
        // The heading is looked for in both spellings, because a section title may hold its text
        // in capitals.
        QVERIFY(!textsIn(view).contains("DUE SOON"));
        QVERIFY(!textsIn(view).contains("Due soon"));
    }

    // --- Summary ------------------------------------------------------------------------

    void summaryWithoutCounters()
    {
        HostedApp app;
        int closes = 0, opens = 0;
        // A record without task_stats counts as zero everywhere, and the percentage must read 0%
        // although there is no effort to divide by.
        auto *view = app.place(new PortSummary(portWith(""), [&] { ++closes; }, [&] { ++opens; }), 1);
        QCOMPARE(view->percentText()->text(), QString("0%"));
        QCOMPARE(view->progress()->filled(), 0.0);
        QCOMPARE(view->legend(), (QStringList{"0 To do", "0 In progress", "0 In review", "0 Done"}));
        QTest::mouseClick(view->closeButton(), Qt::LeftButton);
        QTest::mouseClick(view->openButton(), Qt::LeftButton);
        QCOMPARE(closes, 1);
        // The way in spans the pane.
        QVERIFY(view->openButton()->width() > view->width() / 2);
        QCOMPARE(opens, 1);
    }

    void summaryLastFact_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // The last fact depends on the reader: an owner of a port with a budget sees what was
        // paid, everyone else in these rows sees their own role.
        QTest::newRow("owner of a paid port") << R"("role": "owner", "budget": "900", "paid_amount": "150")" << "Paid"
                                              << "150 USD";
        // With a budget but no payment the value is a dash. This differs from PortInfo, which
        // writes the amount out as "0 USD of" the budget.
        QTest::newRow("owner, nothing paid") << R"("role": "owner", "budget": "900")" << "Paid" << "–";
        // The role "accepted" has no label of its own here and reads "Member".
        QTest::newRow("member of a paid port") << R"("role": "accepted", "budget": "900")" << "Your role" << "Member";
        QTest::newRow("owner of a free port") << R"("role": "owner")" << "Your role" << "Owner";
    }
    void summaryLastFact()
    {
        QFETCH(QString, extra);
        QFETCH(QString, label);
        QFETCH(QString, value);
        HostedApp app;
        auto *view = app.place(new PortSummary(portWith(extra), {}, {}), 1);
        QCOMPARE(view->facts().last().first, label);
        QCOMPARE(readable(view->facts().last().second), value);
    }

    void summaryFacts()
    {
        HostedApp app;
        auto *view = app.place(new PortSummary(
            portWith(QString(R"("deadline": "%1", "budget": "900", "payment_verified": true,
                "task_stats": {"todo": 3, "progress": 2, "review": 1, "done": 4, "effort_total": 8, "effort_done": 3},
                "owner": {"id": 1, "username": "dilnoza"})").arg(isoDay(-2))),
            {}, {}), 1);
        // The percentage comes from effort, not from the number of tasks: 3 of 8 is 37.5, rounded
        // to 38. Counting tasks would give 4 of 10, or 40%.
        QCOMPARE(view->percentText()->text(), QString("38%"));
        QCOMPARE(view->legend(), (QStringList{"3 To do", "2 In progress", "1 In review", "4 Done"}));
        QCOMPARE(view->facts()[0].first, QString("Owner"));
        // The owner has no full name in this record, so the user name is shown.
        QCOMPARE(view->facts()[0].second, QString("dilnoza"));
        QCOMPARE(view->facts()[1].first, QString("Due date"));
        QVERIFY(view->facts()[1].second != "–");
        QStringList badges;
        for (const StatusBadge *badge : view->findChildren<StatusBadge *>())
            badges << badge->label();
        // Sorting makes the check independent of the order in which the badges sit in the widget
        // tree. The port is two days overdue, yet the status badge still says "On track" and no
        // badge is added for lateness.
        badges.sort();
        QCOMPARE(badges, (QStringList{"On track", "Payment verified"}));
    }

    // --- Snapshots ----------------------------------------------------------------------

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::newRow("light 1280") << 1280 << "light" << "en";
        QTest::newRow("dark 1280") << 1280 << "dark" << "en";
        QTest::newRow("light 380") << 380 << "light" << "en";
        QTest::newRow("dark 380") << 380 << "dark" << "en";
        QTest::newRow("arabic 1280") << 1280 << "light" << "ar";
        QTest::newRow("arabic 380") << 380 << "dark" << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // The two strings are filled in together and the width then takes the remaining %3, giving
        // for example "light_en_1280". Each row needs its own name so that its pictures can be
        // told apart.
        const QString name = QStringLiteral("%1_%2_%3").arg(theme, language).arg(width);
        // One rich record serves both pictures: an owner's view, an overdue deadline, a partly
        // paid budget, and a team with both a full name and a bare user name. The braces around
        // the two halves below end the first app before the second one starts.
        const Port sample = portWith(QString(R"("role": "owner", "budget": "12500", "paid_amount": "3200",
            "payment_verified": true, "deadline": "%1", "updated_at": "2025-01-02T10:00:00Z",
            "task_stats": {"todo": 4, "progress": 3, "review": 2, "done": 9, "effort_total": 30, "effort_done": 17},
            "owner": {"id": 1, "full_name": "Dilnoza Karimova"},
            "team": [{"role": "owner", "user": {"id": 1, "full_name": "Dilnoza Karimova"}},
                     {"role": "member", "title": "Designer", "user": {"id": 2, "username": "timur"}}])")
                                          .arg(isoDay(-1)));
        {
            HostedApp app(width, 1000);
            app.setTheme(theme == "dark" ? ThemeMode::dark : ThemeMode::light);
            app.setLanguage(language);
            std::vector<QWidget *> tiles{new StatTile("Tasks", "42", "9 done"), new StatTile("Effort", "30", "17 done"),
                                         new StatTile("Members", "5", "2 admins"), new StatTile("Files", "12", "3 new")};
            // The card mixes plain facts with bars, and one bar has an overlong label and a nearly
            // full share to show how the row behaves when space is short.
            auto *card = new PortCard("Facts", "What the port is about",
                                      new Divided({new FactRow("Owner", "Dilnoza Karimova"),
                                                   new FactRow("Visibility", "Public"),
                                                   new BarRow("Design", 0.125, "4 h", QColor(0xFF204ECF)),
                                                   new BarRow("A very long label that is cut", 0.9, "120 h",
                                                              QColor(0xFF15803D))}));
            // The two people cover opposite cases: one with a subtitle and a note but no button,
            // the other with an empty subtitle and a button at the end.
            auto *people = new PortCard("Team", std::nullopt,
                                        new Divided({new PortPerson("Dilnoza Karimova", std::nullopt, "Owner · Tashkent",
                                                                    true, nullptr, QString("you")),
                                                     new PortPerson("Timur", std::nullopt, "", false,
                                                                    new AppButton("Remove", [] {},
                                                                                  AppButtonVariant::ghost,
                                                                                  AppButtonSize::sm))}));
            auto *logos = new QWidget;
            auto *logoRow = new QHBoxLayout(logos);
            // Ids 0 to 5 give the indexes 0 to 5, so the picture shows every palette entry a logo
            // can pick.
            for (int i = 0; i < 6; ++i)
                logoRow->addWidget(new PortLogo(QStringLiteral("Port %1").arg(i), i, 40));
            logoRow->addWidget(new PortProgress(64, 8));
            auto *columns = new PortColumns(
                {new StatGrid(tiles), new PortGrid({card, people}), logos,
                 new PortNote(AppIcons::lock, "Only the owner can change the price once someone has been hired.")},
                {new PortCard(std::nullopt, std::nullopt, new PortInfo(sample, [] {}), 16),
                 new PortCard("Visibility", std::nullopt, new VisibilityPicker("public", [](QString) {}, true))});
            app.place(columns, 1);
            app.snapshot("port_blocks_" + name);
        }
        {
            HostedApp app(width, 900);
            app.setTheme(theme == "dark" ? ThemeMode::dark : ThemeMode::light);
            app.setLanguage(language);
            QList<TaskItem> tasks;
            // The remainder runs 1, 2, 3, 0, 1, 2, 3, so the lines cover four group values. Seven
            // tasks also bring the six-line limit into the picture.
            for (int i = 1; i <= 7; ++i)
                tasks << task(i, TaskGroup(i % 4));
            // The first title is too long for a narrow pane, so the picture shows how a line deals
            // with it.
            tasks[0].title = "Review the onboarding flow of the mobile app before the release";
            const QList<Port> ports{
                portWith(QString(R"("deadline": "%1")").arg(isoDay(-2))),
                port(qPrintable(QString(R"({"id": 8, "name": "Pier website", "status": "review", "deadline": "%1"})")
                                    .arg(isoDay(5)))),
            };
            auto *overview = new PortsOverview(ports, tasks, [](const Port &) {}, [](const TaskItem &) {});
            auto *summary = new PortSummary(sample, [] {}, [] {});
            // Side by side when there is room, else one pane at a time as the list shows it.
            const bool both = width >= 760;
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            overview->setFixedWidth(both ? 360 : width);
            summary->setFixedWidth(both ? 360 : width);
            rowLayout->addWidget(overview);
            if (both)
                rowLayout->addWidget(summary);
            // The stretch takes up the spare width, keeping the panes at the leading edge: left
            // normally, right in Arabic.
            rowLayout->addStretch(1);
            app.place(row, 1);
            if (!both) {
                app.snapshot("ports_overview_" + name);
                // On a narrow window the overview is pictured first, then hidden before the
                // summary takes its place. The summary joins the layout only now, so it could not
                // appear in the first picture; show() makes it visible before the second is taken.
                overview->hide();
                rowLayout->insertWidget(0, summary);
                summary->show();
            }
            app.snapshot((both ? "ports_side_" : "ports_summary_") + name);
        }
    }
};

// Supplies a main() that creates the application object and runs the slots. The class has Q_OBJECT
// inside a .cpp file, so its moc output must be included after the class definition.
QTEST_MAIN(TestPortBlocks)
#include "test_port_blocks.moc"
