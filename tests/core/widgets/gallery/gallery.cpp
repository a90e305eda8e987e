/*
 * Draws the shared controls in their different states and saves them as PNG sheets to be judged by
 * eye: no pixels are compared, so the test passes once the sheets are written. The row functions
 * describe what to show, as a factory plus a list of state names, without building a widget yet.
 * Gallery then makes one control per state inside a themed window, sends it the hover, press or
 * focus that the state name calls for, and grabs it. compose joins the cells of a row, stack joins
 * the rows, and render does this for each theme and layout direction.
 */
#include "core/layout/toolbar_density.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/field_tile.h"
#include "core/widgets/controls/preset_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/controls/select_tile.h"

#include "core/icons/app_icon.h"

#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <functional>

using namespace velmora;

namespace {

// One row of a sheet: a control made afresh for every state it is shown in.
struct Row {
    QString name;
    // Each name is the caption of a cell and also steers it: renderCell searches the text for
    // hover, pressed and focused, so "focused error" takes focus as well. A new state name must
    // not contain one of these words by accident.
    QStringList states;
    // Makes the control for a state; states other than hover, pressed and focused are its own business.
    std::function<QWidget *(const QString &state)> make;
    // The part that takes hover, press and focus (a segment of a segmented control, a field's input).
    std::function<QWidget *(QWidget *control)> target = [](QWidget *w) { return w; };
    // Gives the cell a ToolbarDensity before the control is made. Rows are filled in by position,
    // so one that sets this or the width has to spell out target too, even when it is the control
    // itself.
    bool toolbar = false;
    int width = 0; // a fixed width for controls that fill what they are given
};

// renderCell brings about hover, pressed and focused; disabled has to come from the factory, which
// hands over an empty action.
const QStringList pressStates{"rest", "hover", "pressed", "focused", "disabled"};
// A callable that does nothing, as opposed to the empty Pressable::Action() of the disabled state.
// At namespace scope the factories can use it without a capture.
const auto none = [] {};

// Gives the entry at the index, or null when the list is too short, since QList::value falls back
// to a default. Both callers pass 1, the second entry.
QWidget *firstOf(const QList<Pressable *> &list, int index)
{
    return list.value(index);
}

QList<Row> buttonRows()
{
    QList<Row> rows;
    const std::pair<const char *, AppButtonVariant> variants[] = {{"primary", AppButtonVariant::primary},
                                                                  {"secondary", AppButtonVariant::secondary},
                                                                  {"ghost", AppButtonVariant::ghost},
                                                                  {"danger", AppButtonVariant::danger},
                                                                  {"dangerSoft", AppButtonVariant::dangerSoft}};
    // The factories run after this function has returned, so what they need from the loop is
    // captured by value.
    for (const auto &[name, variant] : variants) {
        rows.push_back({QStringLiteral("AppButton %1").arg(name), pressStates + QStringList{"loading"},
                        [variant](const QString &state) -> QWidget * {
                            auto *b = new AppButton("Save changes", state == "disabled" ? Pressable::Action() : none,
                                                    variant);
                            b->setLeadingIcon(AppIcons::check);
                            b->setLoading(state == "loading");
                            return b;
                        }});
    }
    const std::pair<const char *, AppButtonSize> sizes[] = {
        {"sm", AppButtonSize::sm}, {"md", AppButtonSize::md}, {"lg", AppButtonSize::lg}};
    for (const auto &[name, size] : sizes) {
        // None of these states contains hover, pressed or focused, so the cells of this row show
        // the plain control as the factory leaves it.
        rows.push_back({QStringLiteral("AppButton %1").arg(name), {"plain", "leading", "trailing", "loading", "long"},
                        [size](const QString &state) -> QWidget * {
                            auto *b = new AppButton(state == "long" ? "A label far too long for its button" : "Continue",
                                                    none, AppButtonVariant::secondary, size);
                            if (state == "leading")
                                b->setLeadingIcon(AppIcons::plus);
                            if (state == "trailing")
                                b->setTrailingIcon(AppIcons::arrowRight);
                            b->setLoading(state == "loading");
                            // Caps the width below what the long label would like, so the cell
                            // shows how the button copes with too little room.
                            if (state == "long")
                                b->setMaximumWidth(160);
                            return b;
                        }});
    }
    rows.push_back({"AppButton sm toolbar", pressStates,
                    [](const QString &state) -> QWidget * {
                        auto *b = new AppButton("Filter", state == "disabled" ? Pressable::Action() : none,
                                                AppButtonVariant::primary, AppButtonSize::sm);
                        b->setLeadingIcon(AppIcons::filter);
                        return b;
                    },
                    [](QWidget *w) { return w; }, true});
    // The fixed 320 pixels give the expanding button a width to fill; cells are otherwise sized to
    // what their control asks for.
    rows.push_back({"AppButton expand", {"rest"}, [](const QString &) -> QWidget * {
                        auto *b = new AppButton("Sign in", none, AppButtonVariant::primary, AppButtonSize::lg);
                        b->setExpand(true);
                        return b;
                    },
                    [](QWidget *w) { return w; }, false, 320});

    const std::pair<const char *, AppIconButtonVariant> iconVariants[] = {{"ghost", AppIconButtonVariant::ghost},
                                                                          {"surface", AppIconButtonVariant::surface},
                                                                          {"danger", AppIconButtonVariant::danger}};
    for (const auto &[name, variant] : iconVariants) {
        // Five press states and three looks of its own make eight cells. "36" is a box size,
        // tested as a text like the other states.
        rows.push_back({QStringLiteral("AppIconButton %1").arg(name), pressStates + QStringList{"circle", "dot", "36"},
                        [variant](const QString &state) -> QWidget * {
                            auto *b = new AppIconButton(variant == AppIconButtonVariant::danger ? AppIcons::trash
                                                                                                 : AppIcons::bell,
                                                        "Notifications",
                                                        state == "disabled" ? Pressable::Action() : none, variant);
                            b->setCircle(state == "circle");
                            b->setDot(state == "dot");
                            if (state == "36")
                                b->setBoxSize(36);
                            return b;
                        }});
    }
    rows.push_back({"AppIconButton toolbar", pressStates + QStringList{"dot"},
                    [](const QString &state) -> QWidget * {
                        auto *b = new AppIconButton(AppIcons::settings, "Settings",
                                                    state == "disabled" ? Pressable::Action() : none);
                        b->setDot(state == "dot");
                        return b;
                    },
                    [](QWidget *w) { return w; }, true});
    return rows;
}

// Builds a field from the words in the state, which combine freely: "icon suffix filled" sets
// icon, suffix and text. The states obscured and read-only are compared whole and get the text
// too, while "focused error" gets the error mark but no text, so its hint stays.
AppTextField *field(const QString &state)
{
    AppTextFieldOptions o;
    o.hint = "Search ports";
    if (state.contains("icon"))
        o.icon = AppIcons::search;
    if (state.contains("suffix"))
        o.suffix = new AppIconButton(AppIcons::x, "Clear", none);
    o.error = state.contains("error");
    o.obscure = state == "obscured";
    o.readOnly = state == "read-only";
    auto *f = new AppTextField(o);
    if (state.contains("filled") || state == "obscured" || state == "read-only")
        f->setText("Launch week");
    return f;
}

QList<Row> fieldRows()
{
    QList<Row> rows;
    // Focus belongs to the input inside the field, not to the field around it. The cast is
    // unchecked, so this may be used only in rows whose factory returns an AppTextField.
    const auto input = [](QWidget *w) -> QWidget * { return static_cast<AppTextField *>(w)->input(); };
    // A focused field is built as "filled" to show it with text; renderCell still sees the
    // original state name and gives it the focus.
    rows.push_back({"AppTextField", {"hint", "filled", "focused", "error", "focused error", "read-only"},
                    [](const QString &s) -> QWidget * { return field(s == "focused" ? "filled" : s); }, input, false,
                    240});
    rows.push_back({"AppTextField parts", {"icon", "icon filled", "suffix filled", "icon suffix filled", "obscured"},
                    [](const QString &s) -> QWidget * { return field(s); }, input, false, 240});
    // Both cells are built alike, as a field with an icon; the focus that sets the second apart
    // comes from renderCell.
    rows.push_back({"AppTextField toolbar", {"icon", "focused"},
                    [](const QString &) -> QWidget * { return field("icon"); }, input, true, 240});
    rows.push_back({"AppTextField lines", {"empty", "filled", "focused"},
                    [](const QString &s) -> QWidget * {
                        AppTextFieldOptions o;
                        o.hint = "Describe the task";
                        o.maxLines = 4;
                        auto *f = new AppTextField(o);
                        // The middle line is long enough to wrap at the row's 260 pixels, so the
                        // text needs more lines than its two line breaks suggest.
                        if (s != "empty")
                            f->setText("First line\nSecond line that is rather long and wraps inside the field\nThird");
                        return f;
                    },
                    input, false, 260});
    rows.push_back({"AppTextField.number", {"empty", "typed", "focused"},
                    [](const QString &s) -> QWidget * {
                        auto *f = AppTextField::number({.decimals = 2, .hint = "0.00", .icon = AppIcons::dollar});
                        // The text has a comma and three decimals, while the field is set up for
                        // two, so the cell shows what the field makes of such input.
                        if (s != "empty")
                            f->setText("1234567,891");
                        return f;
                    },
                    input, false, 240});
    rows.push_back({"AppFormField", {"help", "required", "error", "empty error"},
                    [](const QString &s) -> QWidget * {
                        // The field inside is marked as wrong just for "error". In "empty error"
                        // the form row gets an empty message around an unmarked field.
                        auto *row = new AppFormField("Port name", field(s == "error" ? "filled error" : "filled"));
                        row->setHelp(QStringLiteral("Shown to everyone who opens the port."));
                        row->setRequired(s != "help");
                        if (s == "error")
                            row->setError(QStringLiteral("A port with this name already exists in your workspace."));
                        if (s == "empty error")
                            row->setError(QString());
                        return row;
                    },
                    [](QWidget *w) { return w; }, false, 260});
    rows.push_back({"FieldTile", {"placeholder", "value", "hover", "pressed", "focused", "error", "disabled"},
                    [](const QString &s) -> QWidget * {
                        const bool value = s != "placeholder";
                        // The optional is empty for the placeholder alone, so the disabled and
                        // error cells still show a date.
                        auto *t = new FieldTile(value ? std::optional<QString>("12 Mar 2026") : std::nullopt,
                                                "Pick a date", s == "disabled" ? Pressable::Action() : none,
                                                AppIcons::calendar);
                        t->setError(s == "error");
                        return t;
                    },
                    [](QWidget *w) { return w; }, false, 220});
    return rows;
}

// The ids are the same with and without icons, so a current value such as "board" fits both lists,
// and index 1 is the board in either.
QList<ChoiceOption<QString>> viewOptions(bool icons)
{
    if (!icons)
        return {{"list", "List"}, {"board", "Board"}, {"backlog", "Backlog"}};
    return {{"list", "List", AppIcons::list}, {"board", "Board", AppIcons::columns}, {"backlog", "Backlog", AppIcons::folder}};
}

QList<Row> selectionRows()
{
    QList<Row> rows;
    // Events go to the second segment, "board". In the plain rows "list" is chosen, so they show
    // an unchosen segment under the mouse; in the toolbar rows "board" is chosen, so the hover
    // falls on the chosen one.
    const auto segment = [](QWidget *w) { return firstOf(static_cast<SegmentedControl *>(w)->segments(), 1); };
    for (const auto style : {SegmentedStyle::tinted, SegmentedStyle::raised}) {
        // section keeps what follows the first dot of the enum's text, so a text ending in
        // ".tinted" names the row "SegmentedControl tinted".
        rows.push_back({QStringLiteral("SegmentedControl %1").arg(enumText(style).section('.', 1)),
                        {"rest", "hover", "pressed", "focused", "disabled", "no choice", "icons"},
                        [style](const QString &s) -> QWidget * {
                            // Held as a std::function and not as a bare lambda so that it can be
                            // emptied below: a control without a callback is the disabled case.
                            std::function<void(const QString &)> changed = [](const QString &) {};
                            if (s == "disabled")
                                changed = {};
                            // "none" is not an id in viewOptions, so no segment matches the
                            // current value.
                            return new SegmentedControl(viewOptions(s == "icons"),
                                                                 s == "no choice" ? QString("none") : QString("list"),
                                                                 changed, style);
                        },
                        segment});
        rows.push_back({QStringLiteral("SegmentedControl %1 toolbar").arg(enumText(style).section('.', 1)),
                        {"rest", "hover", "icons"},
                        [style](const QString &s) -> QWidget * {
                            return new SegmentedControl(viewOptions(s == "icons"), QString("board"),
                                                                 [](const QString &) {}, style);
                        },
                        segment, true});
    }
    rows.push_back({"SegmentedControl expand", {"rest"},
                    [](const QString &) -> QWidget * {
                        return new SegmentedControl(viewOptions(false), QString("board"), [](const QString &) {},
                                                             SegmentedStyle::raised, true);
                    },
                    segment, false, 420});

    // The fourth value is 24, 8, 0 and then left out, which puts a zero next to an absent one. The
    // long last label makes the chips run out of room at 300 pixels.
    const QList<ChoiceOption<QString>> chips{{"all", "All", std::nullopt, 24},
                                             {"open", "Open", AppIcons::circle, 8},
                                             {"review", "In review", AppIcons::eye, 0},
                                             {"done", "Done", AppIcons::checkCircle},
                                             {"archived", "Archived and put away for good"}};
    const auto chip = [](QWidget *w) { return firstOf(static_cast<ChipGroup *>(w)->chips(), 1); };
    rows.push_back({"ChipGroup wrap", {"rest", "hover", "pressed", "focused", "disabled"},
                    [chips](const QString &s) -> QWidget * {
                        std::function<void(const QString &)> changed = [](const QString &) {};
                        if (s == "disabled")
                            changed = {};
                        return new ChipGroup(chips, QString("all"), changed);
                    },
                    chip, false, 300});
    rows.push_back({"ChipGroup single row", {"rest"},
                    [chips](const QString &) -> QWidget * {
                        return new ChipGroup(chips, QString("review"), [](const QString &) {}, true);
                    },
                    chip, false, 300});
    // mid(0, 3) leaves out the last two chips, among them the long one. "open" is both the chosen
    // chip and the one at index 1, so here the hover lands on a chosen chip.
    rows.push_back({"ChipGroup toolbar", {"rest", "hover"},
                    [chips](const QString &) -> QWidget * {
                        return new ChipGroup(chips.mid(0, 3), QString("open"),
                                             [](const QString &) {}, true);
                    },
                    chip, true, 300});

    rows.push_back({"SelectTile", {"rest", "hover", "pressed", "selected", "disabled", "one line", "trailing"},
                    [](const QString &s) -> QWidget * {
                        auto *t = new SelectTile("Only members", s == "disabled" ? Pressable::Action() : none);
                        t->setSubtitle(QStringLiteral("People you invited can see the port and its documents."));
                        t->setIcon(AppIcons::lock);
                        // The trailing cell is chosen as well, so its check mark appears on a
                        // selected tile.
                        t->setChosen(s == "selected" || s == "trailing");
                        t->setTileEnabled(s != "disabled");
                        t->setOneLine(s == "one line");
                        if (s == "trailing")
                            t->setTrailing(new AppIcon(AppIcons::check, 18, 2));
                        return t;
                    },
                    [](QWidget *w) { return w; }, false, 260});
    rows.push_back({"AppSwitch", {"off", "on", "focused off", "focused on", "disabled off", "disabled on"},
                    [](const QString &s) -> QWidget * {
                        AppSwitch::OnChanged changed = [](bool) {};
                        if (s.startsWith("disabled"))
                            changed = {};
                        // endsWith("on") picks out "on", "focused on" and "disabled on"; the three
                        // names ending in "off" do not match.
                        return new AppSwitch(s.endsWith("on"), changed, "Start at login");
                    }});
    rows.push_back({"PresetButton", {"rest", "hover", "pressed", "selected", "disabled", "removable"},
                    [](const QString &s) -> QWidget * {
                        const bool removable = s == "removable";
                        return new PresetButton(removable ? "Design" : "7 days",
                                                s == "disabled" ? Pressable::Action() : none, s == "selected",
                                                removable ? std::optional(AppIcons::x) : std::nullopt);
                    }});
    // Makes a new icon per call, because each factory run builds a fresh button and needs an icon
    // of its own to put in it.
    const auto badge = [] { return new AppIcon(AppIcons::user, 18, 1.8); };
    rows.push_back({"SelectButton", {"rest", "hover", "pressed", "active", "no action", "icon only", "narrow"},
                    [badge](const QString &s) -> QWidget * {
                        auto *b = new SelectButton("Anna Maria Lee", s == "no action" ? Pressable::Action() : none,
                                                   badge());
                        b->setActive(s == "active");
                        b->setIconOnly(s == "icon only");
                        if (s == "narrow")
                            b->setMaxLabelWidth(60);
                        return b;
                    }});
    rows.push_back({"SelectButton toolbar", {"rest", "hover", "active"},
                    [badge](const QString &s) -> QWidget * {
                        auto *b = new SelectButton("All members", none, badge());
                        b->setActive(s == "active");
                        return b;
                    },
                    [](QWidget *w) { return w; }, true});
    return rows;
}

// A shown window with one theme and one layout direction, in which the cells are made one after
// the other. Cells are its children, so they take on its direction.
class Gallery {
public:
    // Waits for the window to become active, because in Qt a widget has keyboard focus only while
    // its window is the active one; without it the focused cells could look like the ones at rest.
    Gallery(ThemeMode mode, Qt::LayoutDirection direction) : m_theme(&m_root, mode)
    {
        m_root.setLayoutDirection(direction);
        m_root.resize(900, 400);
        m_root.show();
        m_root.activateWindow();
        QTest::qWaitForWindowActive(&m_root);
    }

    // Each cell is finished and deleted before the next is made, so focus or a held button does
    // not carry over between states. The images stay in the order of row.states, which compose
    // relies on.
    QImage renderRow(const Row &row)
    {
        QList<QImage> cells;
        for (const QString &state : row.states)
            cells.push_back(renderCell(row, state));
        return compose(row, cells);
    }

    const AppColors &colors() const { return m_theme.colors(); }

private:
    // Makes the control, lays it out, brings it into its state and grabs it, in that order: events
    // sent before the layout has run would meet a control without its final size.
    QImage renderCell(const Row &row, const QString &state)
    {
        auto *cell = new QWidget(&m_root);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(10, 10, 10, 10);
        // Set up before the control exists, so the control is made and laid out with the density
        // already on its cell.
        ToolbarDensity *density = row.toolbar ? new ToolbarDensity(cell, ToolbarDensity::regularHeight) : nullptr;
        QWidget *control = row.make(state);
        if (row.width > 0)
            control->setFixedWidth(row.width);
        // The layout makes the control a child of the cell, so deleting the cell below also
        // deletes the control.
        layout->addWidget(control);
        // The window has no layout to size the cell, so it takes its own size here. A child added
        // to a visible parent also stays hidden until it is shown.
        cell->adjustSize();
        cell->show();
        QApplication::processEvents();

        QWidget *target = row.target(control);
        if (state.contains("hover")) {
            // Delivered straight to the target, so the real mouse pointer plays no part. The three
            // points are the local, window and global position.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(target, &enter);
        }
        if (state.contains("pressed"))
            QTest::mousePress(target, Qt::LeftButton, {}, target->rect().center());
        if (state.contains("focused")) {
            QTest::keyClick(&m_root, Qt::Key_Shift); // keyboard in use: focus highlights show
            target->setFocus(Qt::TabFocusReason);
        }
        QApplication::processEvents();
        // Taken while the button is still down; a release before this line would show the control
        // after the press.
        const QImage image = cell->grab().toImage();
        // Ends the press so that no button stays down for the next cell. The point (-50, -50) is
        // outside the target, so the release does not land on the control.
        if (state.contains("pressed"))
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-50, -50));
        // The density was made on the cell and therefore goes first. For rows without one the
        // pointer is null and this does nothing.
        delete density;
        delete cell;
        return image;
    }

    // Lays out a label column, then the cells with their captions above. Sizes are counted in
    // logical pixels: two cells 120 wide and 40 high give a width of 190 + 128 + 128 = 446 and a
    // height of 40 + 18 = 58; at a pixel ratio of 2 the image holds 892 by 116.
    QImage compose(const Row &row, const QList<QImage> &cells)
    {
        const qreal dpr = cells.isEmpty() ? 1 : cells.first().devicePixelRatio();
        const int label = 190, caption = 18, gap = 8;
        int w = label, h = 0;
        for (const QImage &c : cells) {
            w += int(c.width() / dpr) + gap;
            h = std::max(h, int(c.height() / dpr));
        }
        QImage out(QSize(w, h + caption) * dpr, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter starts, so that it draws in logical pixels as well.
        out.setDevicePixelRatio(dpr);
        out.fill(colors().background);
        QPainter p(&out);
        p.setPen(colors().textSecondary);
        p.setFont(AppTextStyles::small.withWeight(600).font());
        p.drawText(QRectF(8, caption, label - 8, h), Qt::AlignVCenter | Qt::TextWordWrap, row.name);
        p.setFont(AppTextStyles::caption.font());
        p.setPen(colors().textFaint);
        int x = label;
        // x grows to the right in right-to-left sheets too; the order of the states stays the same
        // and just the controls inside the cells are mirrored.
        for (int i = 0; i < cells.size(); ++i) {
            const int cw = int(cells[i].width() / dpr);
            p.drawText(QRectF(x, 0, cw, caption), Qt::AlignCenter, row.states[i]);
            p.drawImage(QPointF(x, caption), cells[i]);
            x += cw + gap;
        }
        return out;
    }

    QWidget m_root;
    // Declared after m_root, which it is given a pointer to: members are built in this order and
    // destroyed in reverse, so the window outlives the theme scope.
    ThemeScope m_theme;
};

// Puts the rows under one another at the left edge. The sheet is as wide as the widest row and as
// high as all rows together: 446 by 58 and 600 by 76 give 600 by 134, with background to the right
// of the narrower one. An empty list gives a null image.
QImage stack(const QList<QImage> &rows, const QColor &background)
{
    if (rows.isEmpty())
        return {};
    const qreal dpr = rows.first().devicePixelRatio();
    int w = 0, h = 0;
    for (const QImage &r : rows) {
        w = std::max(w, r.width());
        h += r.height();
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter p(&out);
    int y = 0;
    for (const QImage &r : rows) {
        p.drawImage(QPoint(0, y), r);
        y += r.height();
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT
private slots:
    // renderCell grabs right after the pending events are handled, so a running transition would
    // be caught halfway.
    void initTestCase() { AppMotion::setEnabled(false); }
    void render_data();
    void render();
};

// The enums travel as int, and QFETCH in render must ask for the same type. The row names end up
// in the file names, so they have to stay unique and fit for a path.
void TestGallery::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("direction");
    QTest::newRow("light-ltr") << int(ThemeMode::light) << int(Qt::LeftToRight);
    QTest::newRow("dark-ltr") << int(ThemeMode::dark) << int(Qt::LeftToRight);
    QTest::newRow("light-rtl") << int(ThemeMode::light) << int(Qt::RightToLeft);
    QTest::newRow("dark-rtl") << int(ThemeMode::dark) << int(Qt::RightToLeft);
}

// Writes one file per sheet for the current data row, such as buttons-light-ltr.png, replacing the
// one of an earlier run.
void TestGallery::render()
{
    QFETCH(int, mode);
    QFETCH(int, direction);
    const QString dir = qEnvironmentVariable("VELMORA_GALLERY_DIR", QDir::tempPath() + "/velmora-gallery");
    QVERIFY(QDir().mkpath(dir));

    const std::pair<const char *, QList<Row> (*)()> sheets[] = {
        {"buttons", buttonRows}, {"fields", fieldRows}, {"selection", selectionRows}};
    for (const auto &[name, rowsOf] : sheets) {
        // A new window per sheet, gone at the end of the loop body, so the sheets do not share
        // focus or theme state.
        Gallery gallery{ThemeMode(mode), Qt::LayoutDirection(direction)};
        QList<QImage> images;
        for (const Row &row : rowsOf())
            images.push_back(gallery.renderRow(row));
        const QImage sheet = stack(images, gallery.colors().background);
        // One arg call takes all three texts, so a percent sign with a digit in the folder's path
        // is not mistaken for a place to fill.
        const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, name, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(sheet.save(file), qPrintable(file));
    }
}

// Widgets need a full application object, which this macro creates.
QTEST_MAIN(TestGallery)
#include "gallery.moc"
