/*
 * Runs the form for a new port in two layouts: a wide window shows the three sections as cards
 * beside a live preview, a narrow one shows a section at a time as steps 0 to 2. The controls are
 * built once, on the first show, and hold the typed values from then on; _layOut moves them
 * between a hidden parking widget and a new frame whenever the width class, step or language
 * changes. After each change _refresh copies the state into buttons, pills, error marks and
 * preview. _submit sends the form and opens the new port, while the ways back lead through _leave
 * or _close.
 */
#include "features/ports/presentation/create_port_screen.h"

#include "app/app_services.h"
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/run_detached.h"
#include "core/layout/page_width.h"
#include "core/network/api_exception.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/preset_button.h"
#include "core/widgets/date/date_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/wrap_row.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/create_port_preview.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_info.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char className[] = "CreatePortScreen";

// Starts a coroutine from a plain callback that cannot await it. Nobody waits for the end, so the
// task itself has to cope with the screen being gone.
void start(QCoro::Task<void> task)
{
    runDetached(className, std::move(task));
}

// Clears the margins that Qt would take from the style, so spacing comes only from the numbers
// given here.
QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The content follows the width of the viewport, so it wraps instead of scrolling sideways. The
// scroll area takes ownership of the content and deletes it with itself.
QScrollArea *scroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The bottom bar of the stepped layout, under a divider line.
class BottomBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppColors &colors = AppThemeContext::colors(this);
        p.fillRect(rect(), colors.surface);
        // Drawn after the surface, which would otherwise cover it.
        p.fillRect(QRectF(0, 0, width(), 1), colors.divider);
    }
};

} // namespace

// The pills are made in this order and matched to it by index in _refresh, and for the days in
// _relabel too. A value added here gets its pill without further changes.
const QList<int> CreatePortScreen::pricePresets = {100, 500, 1000, 5000};
const QList<int> CreatePortScreen::dayPresets = {7, 30, 90};

// Makes only the empty shell. The controls wait for showEvent, because their texts and the account
// are looked up through the widgets above this one.
CreatePortScreen::CreatePortScreen(QWidget *parent) : QWidget(parent)
{
    // The screen takes focus itself when no field has it, so that keyPressEvent still gets Escape.
    setFocusPolicy(Qt::StrongFocus);
    m_bodyHost = new QWidget;
    m_bodyLayout = column(m_bodyHost, 0);
    m_scaffold = new AppScaffold(QString(), {}, m_bodyHost, [this] { start(_leave()); }, false);
    auto *layout = column(this, 0);
    layout->addWidget(m_scaffold);
    // Hidden home for sections and preview that the current layout does not show. As a child of
    // the screen it keeps them alive while frames come and go.
    m_park = new QWidget(this);
    m_park->hide();
}

CreatePortScreen::~CreatePortScreen() = default;

// Maps the field names used in error answers, which are also the keys of m_fields, to the section
// that holds the field. An unknown name has no section and so moves nothing.
std::optional<int> CreatePortScreen::sectionOf(const QString &field)
{
    if (field == u"name" || field == u"desc")
        return 0;
    if (field == u"budget" || field == u"deadline")
        return 1;
    if (field == u"visibility" || field == u"roles")
        return 2;
    return std::nullopt;
}

// Returns the list unchanged for blank text, for a role already in it and for a full list. The
// comparison is exact after trimming: with "Dev" in the list, " Dev " adds nothing but "dev"
// becomes a second role.
QStringList CreatePortScreen::withTyped(const QStringList &roles, const QString &typed)
{
    const QString role = typed.trimmed();
    if (role.isEmpty() || roles.contains(role) || roles.size() >= maxRoles)
        return roles;
    return roles + QStringList{role};
}

// Measures the window and not this widget, so side panels around the screen do not count.
bool CreatePortScreen::isWide() const
{
    return window()->width() >= wideFrom;
}

// Only the name is required here. Before _build there is no name field, and the form counts as not
// valid.
bool CreatePortScreen::_valid() const
{
    return m_name && !m_name->text().trimmed().isEmpty();
}

// Visibility is compared with the value the form started with, as it is never empty; the other
// fields count as soon as they hold something.
bool CreatePortScreen::_dirty() const
{
    if (!m_name)
        return false;
    return !m_name->text().trimmed().isEmpty() || !m_desc->text().trimmed().isEmpty() || !m_price->text().isEmpty()
           || m_due || !m_roles.isEmpty() || m_visibility != m_initialVisibility;
}

// Counts a role that is typed but not yet added, so the preview and the request include it even if
// the plus button was never pressed.
QStringList CreatePortScreen::_allRoles() const
{
    return withTyped(m_roles, m_role ? m_role->text() : QString());
}

AppFormField *CreatePortScreen::formFieldOf(const QString &field) const
{
    return m_fields.value(field);
}

QList<PresetButton *> CreatePortScreen::rolePills() const
{
    QList<PresetButton *> out;
    if (m_roleRow)
        for (QWidget *w : m_roleRow->views())
            if (auto *pill = qobject_cast<PresetButton *>(w))
                out << pill;
    return out;
}

QWidget *CreatePortScreen::_section(int index) const
{
    return index == 0 ? m_basics : index == 1 ? m_terms : m_team;
}

// ---- set-up -------------------------------------------------------------------------------

void CreatePortScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A screen can be shown many times, but building again would lose what was typed. The flag
    // also opens resizeEvent and changeEvent, which need the controls made below.
    if (m_started)
        return;
    m_started = true;
    if (!m_initialKnown) {
        m_initialKnown = true;
        // Someone whose phone is not verified may only make private ports at first.
        const auto &account = AppServicesScope::of(this).auth().account();
        // Without an account the form starts as public, like for a verified phone.
        m_initialVisibility = account && !account->phoneVerified() ? QStringLiteral("private") : QStringLiteral("public");
        m_visibility = m_initialVisibility;
    }
    _build();
    // Forced, because there is no frame yet, whatever m_wideShown says.
    _layOut(true);
    // Has to follow _layOut, which moves the name field out of the hidden parking widget.
    m_name->input()->setFocus();
}

// Makes the controls and connects them, with the sections parked and most labels left empty. The
// order matters at the end: _relabel touches fields of all three sections, so they must all exist
// by then.
void CreatePortScreen::_build()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The key must be the name that the service uses for the field, since error marks, section
    // lookup and labels all find the row by it.
    const auto form = [this](const QString &key, QWidget *field, bool optional) {
        auto *row = new AppFormField(QString(), field);
        if (optional)
            row->setHelp(QString());
        m_fields.insert(key, row);
        return row;
    };

    // Basics.
    m_basics = new QWidget(m_park);
    QVBoxLayout *basics = column(m_basics, 16);
    m_name = new AppTextField({.capitalization = TextCapitalization::sentences});
    m_name->setObjectName(QStringLiteral("portName"));
    connect(m_name, &AppTextField::changed, this, [this] { _refresh(); });
    // Enter in the name field moves on only in the stepped layout. In the wide one the other
    // sections are already in view and the button is the way to submit.
    connect(m_name, &AppTextField::submitted, this, [this] {
        if (_valid() && !isWide())
            _next();
    });
    AppFormField *nameRow = form(QStringLiteral("name"), m_name, false);
    nameRow->setRequired(true);
    basics->addWidget(nameRow);
    m_desc = new AppTextField({.maxLines = 6, .capitalization = TextCapitalization::sentences});
    connect(m_desc, &AppTextField::changed, this, [this] { _refresh(); });
    basics->addWidget(form(QStringLiteral("desc"), m_desc, true));

    // Terms.
    m_terms = new QWidget(m_park);
    QVBoxLayout *terms = column(m_terms, 10);
    m_price = AppTextField::number({.decimals = 0, .icon = AppIcons::dollar});
    connect(m_price, &AppTextField::changed, this, [this] { _refresh(); });
    terms->addWidget(form(QStringLiteral("budget"), m_price, true));
    auto *prices = new WrapRow(8, 8);
    QList<QWidget *> priceItems;
    for (int amount : pricePresets) {
        auto *pill = new PresetButton(u'$' + QString::number(amount), [this, amount] {
            // The refresh is called directly, so the pills and the preview do not depend on
            // setText reporting a change.
            m_price->setText(QString::number(amount));
            _refresh();
        });
        m_pricePills << pill;
        priceItems.push_back(pill);
    }
    prices->setViews(priceItems);
    terms->addWidget(prices);
    terms->addSpacing(8);
    // One reading of the clock gives both ends of the selectable range, from the day of building
    // to maxDueSeconds later.
    const QDateTime built = QDateTime::currentDateTime();
    m_dueField = new DateField(
        l10n.commonDueDate2(), m_due,
        [this](std::optional<QDate> day) {
            m_due = day;
            // The chosen day is kept in m_due and handed back to the field, so both hold the same
            // value; clearing arrives here as an empty day.
            m_dueField->setDate(day);
            _refresh();
        },
        l10n.commonNoDueDate(), l10n.dateClear(), built.date(), built.addSecs(maxDueSeconds).date());
    terms->addWidget(form(QStringLiteral("deadline"), m_dueField, true));
    auto *days = new WrapRow(8, 8);
    QList<QWidget *> dayItems;
    for (int n : dayPresets) {
        auto *pill = new PresetButton(l10n.portInDays(n), [this, n] { _setDays(n); });
        m_dayPills << pill;
        dayItems.push_back(pill);
    }
    days->setViews(dayItems);
    terms->addWidget(days);

    // Team.
    m_team = new QWidget(m_park);
    QVBoxLayout *team = column(m_team, 16);
    // Starts empty. The picker inside is replaced when the visibility changes, while this holder
    // keeps its place in the form row; _refresh puts the first picker in.
    m_pickerHost = new QWidget;
    column(m_pickerHost, 0);
    team->addWidget(form(QStringLiteral("visibility"), m_pickerHost, false));
    // Made before the text field because it is passed in as that field's suffix.
    m_addRole = new AppIconButton(AppIcons::plus, l10n.portRoleAdd(), [this] { _addRole(); });
    m_role = new AppTextField({.suffix = m_addRole, .inputAction = TextInputAction::done});
    m_role->lineEdit()->setMaxLength(maxRoleLength);
    connect(m_role, &AppTextField::changed, this, [this] { _refresh(); });
    connect(m_role, &AppTextField::submitted, this, [this] { _addRole(); });
    auto *roles = new QWidget;
    QVBoxLayout *rolesColumn = column(roles, 10);
    rolesColumn->addWidget(m_role);
    m_roleRow = new WrapRow(8, 8);
    rolesColumn->addWidget(m_roleRow);
    team->addWidget(form(QStringLiteral("roles"), roles, true));

    m_preview = new _PortPreview(m_park);
    _relabel();
}

// Sets texts on the controls that outlive a layout; titles and buttons of the frame get theirs in
// _layOut. The keys must be ones that _build inserted, as a missing one would yield a null row.
// Price pills are left out because "$100" reads the same in each language.
void CreatePortScreen::_relabel()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_scaffold->setTitle(l10n.commonNewPort());
    m_fields["name"]->setLabel(l10n.portName());
    m_name->setHint(l10n.portNameHint());
    m_fields["desc"]->setLabel(l10n.commonDescription());
    m_desc->setHint(l10n.portDescriptionHint());
    m_fields["budget"]->setLabel(l10n.portPriceLabel(QStringLiteral("USD")));
    m_price->setHint(l10n.portPriceHint());
    m_fields["deadline"]->setLabel(l10n.commonDueDate2());
    m_fields["visibility"]->setLabel(l10n.portVisibility());
    m_fields["roles"]->setLabel(l10n.portRolesLabel());
    m_role->setHint(l10n.portRolesPlaceholder());
    for (const QString &key : {QStringLiteral("desc"), QStringLiteral("budget"), QStringLiteral("deadline"),
                               QStringLiteral("roles")})
        m_fields[key]->setHelp(l10n.portOptional());
    for (qsizetype i = 0; i < m_dayPills.size(); ++i)
        m_dayPills[i]->setLabel(l10n.portInDays(dayPresets[i]));
    m_addRole->setToolTip(l10n.portRoleAdd());
}

void CreatePortScreen::resizeEvent(QResizeEvent *event)
{
    // Not forced, so dragging the window edge rebuilds the frame only when the width crosses
    // wideFrom.
    QWidget::resizeEvent(event);
    if (m_started)
        _layOut();
}

void CreatePortScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_started) {
        _relabel();
        // Forced although the width is the same, since card titles, step texts and button labels
        // are fixed when the frame is made.
        _layOut(true);
    }
}

// Keys arrive here when the focused control did not use them, so a field can keep Escape for
// itself. Alt must be the only modifier held with the left arrow.
void CreatePortScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)
        || event->key() == Qt::Key_Back) {
        _popAttempt();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CreatePortScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        _popAttempt();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---- layout -------------------------------------------------------------------------------

void CreatePortScreen::_layOut(bool force)
{
    const bool wide = isWide();
    if (!force && m_wideShown == wide)
        return;
    m_wideShown = wide;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The sections and the preview live on; only the frame around them is made anew.
    for (QWidget *w : {m_basics, m_terms, m_team, static_cast<QWidget *>(m_preview)})
        w->setParent(m_park);
    if (m_body) {
        // Deletion is put off because this often runs inside the click handler of a button in that
        // body. Hiding it keeps the old frame from showing until then.
        m_body->hide();
        m_body->deleteLater();
    }
    m_cardTitles.clear();
    // These pointed into the old frame. Null also tells _refresh that the current layout has no
    // step bar or back button; m_primary is set in both branches below.
    m_stepLine = m_stepTitle = m_stepHint = nullptr;
    m_stepBar = nullptr;
    m_back = nullptr;

    // Indexed by section number, for the cards of the wide layout and the heading of the stepped
    // one.
    const std::array<std::pair<QString, QString>, 3> titles = {
        std::pair{l10n.portStepBasicsTitle(), l10n.portStepBasicsHint()},
        std::pair{l10n.portStepTermsTitle(), l10n.portStepTermsHint()},
        std::pair{l10n.portStepTeamTitle(), l10n.portStepTeamHint()}};

    if (wide) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(24, 16, 24, 24);
        line->setSpacing(24);
        auto *cards = new QWidget;
        QVBoxLayout *cardsColumn = column(cards, 16);
        for (int i = 0; i < 3; ++i) {
            QWidget *section = _section(i);
            auto *card = new PortCard(titles[size_t(i)].first, titles[size_t(i)].second, section);
            cardsColumn->addWidget(card);
            // Moving a widget to another parent hides it, so it has to be shown again. The same
            // goes for the preview and for the section of the stepped layout.
            section->show();
        }
        cardsColumn->addStretch(1);
        // Cards and side column scroll separately, so the preview and the button stay in view
        // while a long form moves. In a row 1040 wide the cards get 1040 - 48 - 24 - 360 = 608.
        line->addWidget(scroller(cards), 1);
        auto *side = new QWidget;
        QVBoxLayout *sideColumn = column(side, 14);
        sideColumn->addWidget(m_preview);
        m_preview->show();
        m_primary = new AppButton(l10n.portCreateAction(), {}, AppButtonVariant::primary, AppButtonSize::lg);
        m_primary->setExpand(true);
        sideColumn->addWidget(m_primary);
        sideColumn->addStretch(1);
        QScrollArea *sideScroll = scroller(side);
        sideScroll->setFixedWidth(360);
        line->addWidget(sideScroll, 0);
        m_body = new PageWidth(1040, row);
    } else {
        auto *box = new QWidget;
        QVBoxLayout *outer = column(box, 0);
        auto *barBox = new QWidget;
        auto *barLayout = column(barBox, 0);
        barLayout->setContentsMargins(16, 12, 16, 4);
        m_stepBar = new _StepBar(m_step);
        barLayout->addWidget(m_stepBar);
        outer->addWidget(barBox);

        auto *content = new QWidget;
        QVBoxLayout *contentColumn = column(content, 6);
        contentColumn->setContentsMargins(16, 16, 16, 24);
        m_stepLine = new DisplayText(QString(), AppTextStyles::caption.withWeight(600), &AppColors::textMuted);
        m_stepTitle = new DisplayText(QString(), AppTextStyles::display, &AppColors::textStrong);
        m_stepHint = new DisplayText(QString(), AppTextStyles::body, &AppColors::textSecondary);
        contentColumn->addWidget(m_stepLine);
        contentColumn->addWidget(m_stepTitle);
        contentColumn->addWidget(m_stepHint);
        contentColumn->addSpacing(14);
        QWidget *section = _section(m_step);
        contentColumn->addWidget(section);
        section->show();
        // Step 2 is the last, so the finished preview stands right above the button that creates
        // the port. On earlier steps it stays parked but is still kept up to date.
        if (m_step == 2) {
            contentColumn->addSpacing(16);
            contentColumn->addWidget(m_preview);
            m_preview->show();
        }
        contentColumn->addStretch(1);
        outer->addWidget(scroller(content), 1);

        auto *bottom = new BottomBar;
        auto *bottomRow = new QHBoxLayout(bottom);
        bottomRow->setContentsMargins(16, 12, 16, 12);
        bottomRow->setSpacing(10);
        // Step 0 has nothing to go back to within the form, so the main button takes the whole
        // row.
        if (m_step > 0) {
            m_back = new AppButton(l10n.back(), {}, AppButtonVariant::ghost, AppButtonSize::lg);
            bottomRow->addWidget(m_back);
        }
        m_primary = new AppButton(m_step == 2 ? l10n.portCreateAction() : l10n.portNext(), {}, AppButtonVariant::primary,
                                  AppButtonSize::lg);
        if (m_step < 2)
            m_primary->setTrailingIcon(AppIcons::chevronRight);
        m_primary->setExpand(true);
        bottomRow->addWidget(m_primary, 1);
        outer->addWidget(bottom);
        m_body = box;

        // Steps count from 0 inside and from 1 on screen: m_step 1 is shown as 2 of 3. The fixed 3
        // belongs with the three titles above and the tests for step 2.
        const QString stepText = isolatedText(QString::number(m_step + 1));
        m_stepLine->setText(l10n.portStepOf(stepText, isolatedText(QStringLiteral("3"))));
        m_stepTitle->setText(titles[size_t(m_step)].first);
        m_stepHint->setText(titles[size_t(m_step)].second);
    }
    m_bodyLayout->addWidget(m_body);
    // The buttons were made without actions and get them here.
    _refresh();
}

// Copies the whole state into the controls and can be called at any time and any number of times.
// Until the first layout there is no main button, and the call does nothing.
void CreatePortScreen::_refresh()
{
    if (!m_primary)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Without a name the button gets an empty action. The width is tested at the click and not
    // here, so the action fits the layout of that moment.
    m_primary->setAction(_valid() ? Pressable::Action([this] {
            if (isWide())
                start(_submit());
            else
                _next();
        })
                                      : Pressable::Action());
    m_primary->setLoading(m_busy);
    if (m_back)
        m_back->setAction(m_busy ? Pressable::Action() : Pressable::Action([this] {
            if (m_step > 0) {
                --m_step;
                _layOut(true);
            }
        }));
    if (m_stepBar)
        m_stepBar->setStep(m_step);

    // Typing and pills meet here: "1 000" in the field becomes "1000" and marks the pill for 1000,
    // however the text got there.
    const QString price = withoutSpaces(m_price->text());
    for (qsizetype i = 0; i < m_pricePills.size(); ++i)
        m_pricePills[i]->setChosen(price == QString::number(pricePresets[i]));
    const QDate today = QDate::currentDate();
    // A day picked in the calendar marks a pill too if it fits: with today the 10th, a due date on
    // the 17th marks the pill for 7 days.
    for (qsizetype i = 0; i < m_dayPills.size(); ++i)
        m_dayPills[i]->setChosen(m_due && dateText(*m_due) == dateText(today.addDays(dayPresets[i])));

    // Offered only when there is more than blanks to add.
    m_addRole->setVisible(!m_role->text().trimmed().isEmpty());
    QList<QWidget *> pills;
    const QList<QWidget *> shown = m_roleRow->views();
    // A pill that already stands for the role is used again, so a refresh after each typed letter
    // does not remake the row. The label is enough to find it because withTyped keeps roles
    // unique. A removed role is simply missing from the new list.
    for (const QString &role : std::as_const(m_roles)) {
        PresetButton *pill = nullptr;
        for (QWidget *w : shown)
            if (auto *p = qobject_cast<PresetButton *>(w); p && p->label() == role)
                pill = p;
        if (!pill) {
            pill = new PresetButton(role, [this, role] {
                m_roles.removeAll(role);
                _refresh();
            }, false, AppIcons::x);
            pill->setToolTip(l10n.portRoleRemove());
        }
        pills.push_back(pill);
    }
    m_roleRow->setViews(pills);

    // The picker remembers in a property which value it was made for, so refreshes that leave the
    // visibility alone keep it.
    if (!m_picker || m_picker->property("current").toString() != m_visibility) {
        delete m_picker;
        m_picker = new VisibilityPicker(m_visibility, [this](QString v) { _setVisibility(v); });
        m_picker->setProperty("current", m_visibility);
        m_pickerHost->layout()->addWidget(m_picker);
        // Built now, so the form is measured with its tiles.
        m_picker->ensureBuilt();
    }

    markFieldErrors(m_fields, m_errors);
    // The row for roles wraps the input together with the pills, so the input needs its own mark.
    m_role->setError(m_errors.contains(QStringLiteral("roles")));

    m_preview->setData({m_name->text().trimmed(), m_desc->text().trimmed(), m_visibility, price, m_due, _allRoles()});
}

// ---- operations ---------------------------------------------------------------------------

void CreatePortScreen::_next()
{
    if (m_step >= 2) {
        start(_submit());
        return;
    }
    // The field gives up focus before its section is parked. The screen takes it afterwards, so
    // that the keys for going back work on the new step.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    ++m_step;
    _layOut(true);
    setFocus();
}

// The input is emptied even if the text added nothing, as with a role that is already in the list.
void CreatePortScreen::_addRole()
{
    m_roles = _allRoles();
    m_role->setText(QString());
    _refresh();
}

// Counts from the day of the click, by the same reckoning that _refresh uses to mark the pills.
void CreatePortScreen::_setDays(int days)
{
    m_due = QDate::currentDate().addDays(days);
    m_dueField->setDate(m_due);
    _refresh();
}

void CreatePortScreen::_setVisibility(const QString &visibility)
{
    m_visibility = visibility;
    _refresh();
}

// Leads to the earliest section with an error: "roles" in section 2 and "budget" in section 1 give
// step 1. The wide layout shows all sections anyway, but the step is kept for when the window gets
// narrow.
void CreatePortScreen::_showFieldErrors(const QMap<QString, QString> &errors)
{
    m_errors = errors;
    std::optional<int> first;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        if (const auto section = sectionOf(it.key()))
            first = first ? std::min(*first, *section) : *section;
    if (first && *first != m_step) {
        m_step = *first;
        _layOut(true);
    }
    // Needed for the case where the step stays and _layOut has not run.
    _refresh();
}

QCoro::Task<void> CreatePortScreen::_submit()
{
    // Keeps a second press from sending a second port, and covers callers other than the button.
    if (m_busy || !_valid())
        co_return;
    // The screen can be closed while the request runs, so its members may be touched after an
    // await only if this pointer is still set.
    QPointer<CreatePortScreen> self(this);
    // Taken before the input is cleared below, since _allRoles reads the typed text.
    const QStringList roles = _allRoles();
    m_busy = true;
    m_errors.clear();
    m_roles = roles;
    m_role->setText(QString());
    _refresh();

    const QString price = withoutSpaces(m_price->text());
    // An empty price and a missing date become nullopt and are sent as null, while an empty
    // description is sent as an empty text.
    NewPort port{m_name->text().trimmed(),
                 m_desc->text().trimmed(),
                 m_visibility,
                 price.isEmpty() ? std::nullopt : std::optional<QString>(price),
                 m_due ? std::optional<QString>(dateText(*m_due)) : std::nullopt,
                 roles};
    AppServices &services = AppServicesScope::of(this);
    PortsApi api(services.api());
    auto created = std::make_shared<std::optional<Port>>();
    // The client and the port are captured by value, so the request does not depend on the screen.
    // The captures of a coroutine lambda live in the lambda object, so it is kept in a named
    // variable until the await below has finished.
    const ServiceAction action = [api, port, created, self]() mutable -> QCoro::Task<void> {
        try {
            auto creating = api.create(port);
            *created = co_await std::move(creating);
        } catch (const ApiException &e) {
            // Field errors are shown here because only this place has the exception's details in
            // hand. It is then thrown on, so that runPortAction still sees the action fail.
            if (self)
                self->_showFieldErrors(fieldErrorMap(e));
            throw;
        }
    };
    // Any failure ends busy: one that is not the service's is logged and counts as refused.
    auto running = runPortAction(this, className, action);
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    // Cleared before the refresh, which sets the loading state of the button and restores the
    // action of the back button.
    m_busy = false;
    _refresh();
    if (!done || !*created)
        co_return;
    // Raised only after a port really exists, and before this screen gives way to the page of the
    // new port.
    services.portsVersion.set(services.portsVersion.value() + 1);
    if (Navigator *navigator = Navigator::of(this))
        navigator->replace(AppRoutes::port((*created)->uid()));
}

QCoro::Task<void> CreatePortScreen::_leave()
{
    // In the stepped layout back means one step back. Nothing typed is lost by that, so there is
    // no question; the wide layout ignores the step.
    if (!isWide() && m_step > 0) {
        --m_step;
        _layOut(true);
        co_return;
    }
    if (_dirty()) {
        QPointer<CreatePortScreen> self(this);
        const AppLocalizations &l10n = L10nContext::l10n(this);
        auto asking = showConfirm(this, l10n.portCreateDiscardTitle(), l10n.portCreateDiscardHint(),
                                  l10n.portCreateDiscard(), l10n.cancel());
        const bool discard = co_await std::move(asking);
        // The question can outlast the screen, so the pointer is tested before anything else is
        // touched.
        if (!self || !discard)
            co_return;
    }
    _close();
}

// Closes directly when there is neither input to lose nor a step to go back to. In the other cases
// _leave decides, as it does for the back button of the scaffold.
void CreatePortScreen::_popAttempt()
{
    if (!_dirty() && (isWide() || m_step == 0))
        _close();
    else
        start(_leave());
}

void CreatePortScreen::_close()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // When there is nothing to pop, the list of ports is opened instead, so leaving does not end
    // on the same form.
    if (navigator->canPop(this))
        navigator->pop(this);
    else
        navigator->go(QStringLiteral("/ports"));
}

} // namespace velmora
