/*
 * Builds the settings start page: account card, navigation rows, a desktop section in desktop
 * mode, and the theme and language choices. Once the services are reachable, setUp lays out one
 * slot per changeable part and subscribes to settings and account. A settings or language change
 * queues a full rebuild of the slots, whereas an account change renews the card alone. Choices are
 * written straight to AppSettings, and the controls take their marks from there at the next
 * rebuild. The desktop section lies outside the slots and is made once.
 */
#include "features/settings/presentation/settings_screen.h"

#include "app/app_services.h"
#include "app/app_settings.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/icons/app_icon.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/presentation/desktop_section.h"
#include "features/settings/presentation/plan_sheet.h"
#include "features/settings/presentation/settings_page.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// NavRow uses these both to reserve room in its layout and to paint, so the two stay in step.
constexpr double iconSize = 20;
constexpr double chevronSize = 18;

// Deletion is deferred, so a widget still handling an event is not destroyed under it. Only
// widgets and spacers placed directly in the layout are covered; widgets inside a nested layout
// would stay behind.
void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

DisplayText *caption(const QString &text)
{
    return new DisplayText(text, AppTextStyles::small.withWeight(600), &AppColors::textSecondary);
}

// The account's name, handle and plan beside its avatar, on a bordered card.
QWidget *accountCardOf(const Account &account, const AppLocalizations &l10n)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    const QString name = account.displayName();
    row->addWidget(new UserAvatar(name, account.photo(), 56), 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *nameText = new DisplayText(name, AppTextStyles::bodyLarge.withWeight(700), &AppColors::text);
    nameText->setMaxLines(1);
    nameText->setObjectName(QStringLiteral("accountName"));
    nameLine->addWidget(nameText);
    if (account.isVerified()) {
        auto *verified = new AppIcon(AppIcons::verified, 18, 1.8);
        verified->setObjectName(QStringLiteral("verified"));
        nameLine->addWidget(verified, 0, Qt::AlignVCenter);
    }
    // Absorbs the spare width, so the verified mark stays beside a short name instead of drifting
    // to the far edge.
    nameLine->addStretch(1);
    lines->addLayout(nameLine);
    auto *handleLine = new QHBoxLayout;
    handleLine->setSpacing(8);
    // Isolated, so that "@" stays in front of the name inside right-to-left text.
    auto *handle = new DisplayText(QChar(0x2066) + QStringLiteral("@") + account.username() + QChar(0x2069),
                                   AppTextStyles::small, &AppColors::textMuted);
    handle->setMaxLines(1);
    handle->setObjectName(QStringLiteral("accountHandle"));
    handleLine->addWidget(handle, 0, Qt::AlignVCenter);
    // Read once, so the badge's text and tone cannot disagree.
    const bool premium = premiumOf(account.json());
    auto *badge = new StatusBadge(premium ? l10n.homePlanPremium() : l10n.settingsPlanFree(),
                                  premium ? BadgeTone::accent : BadgeTone::neutral, AppIcons::star);
    badge->setObjectName(QStringLiteral("planBadge"));
    handleLine->addWidget(badge, 0, Qt::AlignVCenter);
    handleLine->addStretch();
    lines->addLayout(handleLine);
    // The stretch gives the text column all the width the avatar leaves.
    row->addLayout(lines, 1);
    auto *card = new RoundedFrame(inner, 16, &AppColors::surface, &AppColors::border);
    card->setObjectName(QStringLiteral("accountCard"));
    return card;
}

} // namespace

// NavRow

NavRow::NavRow(AppIcons icon, const QString &title, const QString &subtitle, Action onTap, QWidget *parent)
    : Pressable(parent), m_icon(icon)
{
    setAction(std::move(onTap));
    // The title is also set as the accessible label, as the row's texts are separate child
    // widgets.
    setAccessibleLabel(title);
    setMinimumHeight(int(minHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    // Room for the tile and the chevron that paintEvent draws; spacers follow the direction.
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    // The tile is painted from the 16 margin onwards; this keeps its width free plus a gap of 14
    // before the texts.
    row->addSpacing(int(tileSize + 14));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new DisplayText(title, AppTextStyles::body.withWeight(700), &AppColors::text);
    m_subtitle = new DisplayText(subtitle, AppTextStyles::small, &AppColors::textMuted);
    // Together with the stretch at the end, this centres the two lines when the row is taller than
    // they need.
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    row->addLayout(texts, 1);
    // Reserves 30, the chevron's 18 and a gap of 12. In a row 400 wide, laid out left to right,
    // the texts end at 354 and the chevron spans 366 to 384.
    row->addSpacing(int(chevronSize + 12));
}

QString NavRow::title() const
{
    return m_title->text();
}

QString NavRow::subtitle() const
{
    return m_subtitle->text();
}

void NavRow::paintEvent(QPaintEvent *)
{
    // Colours are looked up at each paint, so a theme change needs no more than a repaint.
    const AppColors &colors = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    const PressState state = pressState();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel on each side keeps a line of width 1 inside the widget and on whole pixels.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paint::box(p, bounds, radius, state.highlighted() ? colors.surfaceMuted : colors.surface,
               state.focused ? colors.accent : colors.border, state.focused ? 1.5 : 1);
    // Both rectangles are worked out as for left-to-right and then passed through paint::visual
    // with the direction, which keeps them over the room that the layout's spacers reserve.
    const QRectF tile(16, (height() - tileSize) / 2, tileSize, tileSize);
    const QRectF visualTile = paint::visual(direction, QRectF(rect()), tile);
    paint::box(p, visualTile, 12, colors.accentSoft);
    // The inset is half the difference between tile and icon on every side, which centres the
    // icon.
    AppIcon::paint(p, visualTile.adjusted((tileSize - iconSize) / 2, (tileSize - iconSize) / 2,
                                          -(tileSize - iconSize) / 2, -(tileSize - iconSize) / 2),
                   m_icon, 1.8, colors.accentText, direction);
    const QRectF chevron(width() - 16 - chevronSize, (height() - chevronSize) / 2, chevronSize, chevronSize);
    AppIcon::paint(p, paint::visual(direction, QRectF(rect()), chevron), AppIcons::chevronRight, 1.8, colors.textMuted,
                   direction);
}

// SettingsScreen

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true); // the theme's page background, from the palette
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool SettingsScreen::event(QEvent *event)
{
    // The services can be looked up only once the screen is in the tree, so each polish or show
    // tries again until they are found; after that m_services blocks a second setUp.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && !m_services
        && WidgetScope<AppServices>::find(this))
        setUp();
    return QWidget::event(event);
}

void SettingsScreen::setUp()
{
    m_services = &AppServicesScope::of(this);
    auto *content = new QWidget(this); // in the tree already, for the desktop section's scopes
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    // Each part that changes has a slot of its own, so it can be emptied and refilled without
    // moving its neighbours.
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardSlot);
    m_rowsSlot = new QVBoxLayout;
    m_rowsSlot->setContentsMargins(0, 0, 0, 0);
    m_rowsSlot->setSpacing(8);
    column->addLayout(m_rowsSlot);
    if (m_services->windowMode().isDesktop()) {
        column->addSpacing(24);
        // Stays empty when there is no messenger; the section is still created and receives the
        // empty optional.
        std::optional<Autostart> autostart;
        if (engine::BinaryMessenger *messenger = m_services->messenger())
            autostart.emplace(*messenger);
        m_desktop = new DesktopSection(std::move(autostart), content);
        column->addWidget(m_desktop);
    }
    m_appearanceSlot = new QVBoxLayout;
    m_appearanceSlot->setContentsMargins(0, 24, 0, 0);
    m_appearanceSlot->setSpacing(8);
    column->addLayout(m_appearanceSlot);
    column->addStretch();

    QScrollArea *scroll = settingsPageScroll(content);

    m_scaffold = new AppScaffold(L10nContext::l10n(this).navSettings(), {}, scroll);
    layout()->addWidget(m_scaffold);

    m_settingsHeard = m_services->settings().addListener([this] { scheduleRebuild(); });
    // Renews only the card, at once. The failure is caught here so that it does not travel back
    // into the code that announced the account change.
    m_accountHeard = m_services->auth().addListener([this] {
        try {
            rebuildCard();
        } catch (const std::exception &error) {
            logFailure("SettingsScreen", error);
        }
    });
    // The first filling is direct, not queued, so the screen has its contents before it is first
    // painted.
    rebuild();
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::changeEvent(QEvent *event)
{
    // Before setUp there is neither a scaffold nor a slot to rebuild, and setUp will read the new
    // language by itself.
    if (event->type() == QEvent::LanguageChange && m_services)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

// Later, not inside the tap that changed a setting: the tile that was tapped goes with the rebuild.
void SettingsScreen::scheduleRebuild()
{
    // Sets the flag and tests its former value in one step, so several changes in a row, such as a
    // settings notice followed by a LanguageChange event, lead to one rebuild.
    if (std::exchange(m_rebuildQueued, true))
        return;
    // With this as the context object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a change during the rebuild can queue another, and a rebuild
        // that throws does not block later ones.
        m_rebuildQueued = false;
        try {
            rebuild();
        } catch (const std::exception &error) {
            logFailure("SettingsScreen", error);
        }
    });
}

// Needs setUp to have run. Texts and chosen marks are fixed when the widgets are made, so they are
// replaced rather than updated.
void SettingsScreen::rebuild()
{
    m_scaffold->setTitle(L10nContext::l10n(this).navSettings());
    rebuildCard();
    clear(m_rowsSlot);
    fillRows(m_rowsSlot);
    clear(m_appearanceSlot);
    fillAppearance(m_appearanceSlot);
}

void SettingsScreen::rebuildCard()
{
    clear(m_cardSlot);
    m_card = nullptr;
    const std::optional<Account> &account = m_services->auth().account();
    // With nobody signed in the slot stays empty. The gap of 16 is added only along with a card,
    // so the rows then start at the top.
    if (!account)
        return;
    m_card = accountCardOf(*account, L10nContext::l10n(this));
    m_cardSlot->addWidget(m_card);
    m_cardSlot->addSpacing(16);
}

void SettingsScreen::fillRows(QVBoxLayout *into)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The route is copied into the action, and the navigator is looked up at the tap, not when the
    // row is built. Without a navigator the tap does nothing.
    const auto pushing = [this](const QString &route) {
        return [this, route] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(route);
        };
    };
    // Assigning a new list also drops the pointers to the previous rows, which clear has already
    // marked for deletion. Billing opens a sheet over this page, while the others push a route.
    m_rows = {
        new NavRow(AppIcons::user, l10n.navProfile(), l10n.settingsProfileHint(), pushing(QStringLiteral("/settings/profile"))),
        new NavRow(AppIcons::lock, l10n.settingsSecurity(), l10n.settingsSecurityHint(),
                   pushing(QStringLiteral("/settings/security"))),
        new NavRow(AppIcons::creditCard, l10n.settingsBilling(), l10n.settingsBillingHint(), [this] { showPlanSheet(this); }),
        new NavRow(AppIcons::folder, l10n.settingsLimitStorage(), l10n.settingsStorageHint(),
                   pushing(QStringLiteral("/settings/storage"))),
    };
    for (NavRow *row : m_rows)
        into->addWidget(row);
}

void SettingsScreen::fillAppearance(QVBoxLayout *into)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    AppSettings &settings = m_services->settings();
    into->addWidget(new DisplayText(l10n.settingsAppearance(), AppTextStyles::heading, &AppColors::text));
    into->addWidget(caption(l10n.theme()));
    const QList<ChoiceOption<QString>> themes{
        {AppSettings::themeName(ThemeMode::system), l10n.themeSystem()},
        {AppSettings::themeName(ThemeMode::light), l10n.themeLight()},
        {AppSettings::themeName(ThemeMode::dark), l10n.themeDark()},
    };
    // The control works with names, so the callback compares the chosen name with each mode's name
    // to find the mode. A name that matches none changes nothing.
    m_theme = new SegmentedControl(
        themes, AppSettings::themeName(settings.themeMode()),
        [this](const QString &name) {
            for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
                if (AppSettings::themeName(mode) == name)
                    m_services->settings().setThemeMode(mode);
        },
        SegmentedStyle::tinted, true);
    into->addWidget(m_theme);
    into->addSpacing(8);
    into->addWidget(caption(l10n.language()));
    // The former tiles are awaiting deletion, so their pointers must go before new ones are added.
    m_languages.clear();
    for (const auto &[code, name] : languageNames()) {
        // The code is copied into the closure, which outlives the loop. The tile does not mark
        // itself here; the mark comes from settings.locale() when the tiles are rebuilt.
        auto *tile = new SelectTile(name, [this, code = code] { m_services->settings().setLocale(code); });
        tile->setChosen(code == settings.locale());
        tile->setOneLine(true);
        // Gives each tile a name of its own: a code of "en" makes "language_en".
        tile->setObjectName(QStringLiteral("language_") + code);
        m_languages.append(tile);
        into->addWidget(tile);
    }
}

} // namespace velmora
