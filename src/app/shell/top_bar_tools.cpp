/*
 * Builds the buttons at the end of a top bar and the menus that two of them open. MenuAnchorButton
 * holds an entry builder and a pick handler; the language and profile buttons supply both, and a
 * picked string value leads to a settings change, a route or a log out. ProfileButton and
 * TopBarTools keep a ServicesFollower, which renews their subscription when the services change,
 * and a ToolbarFollower, which runs their update again. These callbacks end in methods that read
 * both followers, so those methods accept a follower that is not set yet.
 */
#include "app/shell/top_bar_tools.h"

#include "app/app_services.h"
#include "app/app_settings.h"
#include "app/shell/services_follower.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/layout/toolbar_density.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/controls/toolbar_follower.h"
#include "core/widgets/views/user_avatar.h"
#include "l10n/app_localizations.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

// The menu builders put these values into the entries and the pick handlers compare against them,
// so both sides have to use the same constants.
const QString languagePrefix = QStringLiteral("lang:");
const QString settingsValue = QStringLiteral("settings");
const QString logoutValue = QStringLiteral("logout");
const QString settingsRoute = QStringLiteral("/settings");

// Null when no catalogue is found for the view, so each caller checks before it reads a text.
const AppLocalizations *catalogueOf(const QWidget *view)
{
    return WidgetScope<const AppLocalizations>::find(view);
}

// One line of a menu entry: an optional leading icon, the label cut with an ellipsis, and an
// optional check at the end. Colours are read when it paints, so a theme change reaches it.
class MenuLabel : public QWidget {
public:
    struct Look {
        QString label;
        std::optional<AppIcons> icon;
        bool check = false;
        bool danger = false;
        bool roomForCheck = false; // as wide as a checked row, so every name fits once it is chosen
    };

    static constexpr double iconSize = 18;
    static constexpr double iconStroke = 1.7;
    static constexpr double iconGap = 10;
    static constexpr double checkSize = 16;
    static constexpr double checkStroke = 2.2;
    static constexpr double checkGap = 12;

    explicit MenuLabel(Look look) : m_look(std::move(look))
    {
        // The label is painted and not held by a child widget, so assistive tools get it from
        // here.
        setAccessibleName(m_look.label);
    }

    QSize sizeHint() const override
    {
        // The label plus the columns beside it: a 100-wide label needs 100 + 18 + 10 = 128 with an
        // icon, and 100 + 12 + 16 = 128 with a check or the room for one. The sum is rounded up so
        // that a fraction does not cost the label its last letters.
        double w = paint::textWidth(AppTextStyles::body.font(), m_look.label);
        if (m_look.icon)
            w += iconSize + iconGap;
        if (m_look.check || m_look.roomForCheck)
            w += checkGap + checkSize;
        return QSize(qCeil(w), qRound(LanguageButton::entryHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        const Qt::LayoutDirection direction = layoutDirection();
        const QRectF bounds(rect());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // start and end bound the label as if the row ran left to right; paint::visual places each
        // rectangle for the real direction afterwards.
        double start = 0;
        double end = bounds.width();
        if (m_look.icon) {
            const QRectF r(0, (bounds.height() - iconSize) / 2, iconSize, iconSize);
            AppIcon::paint(p, paint::visual(direction, bounds, r), *m_look.icon, iconStroke,
                           m_look.danger ? colors.dangerText : colors.textMuted, direction);
            start = iconSize + iconGap;
        }
        if (m_look.check) {
            const QRectF r(bounds.width() - checkSize, (bounds.height() - checkSize) / 2, checkSize, checkSize);
            AppIcon::paint(p, paint::visual(direction, bounds, r), AppIcons::check, checkStroke, colors.accentText,
                           direction);
            // r is still the unmirrored rectangle here: in a 200-wide row the check begins at 184
            // and the label ends at 172.
            end = r.left() - checkGap;
        }
        // A row narrower than its icon and check gives the label a width of 0, not a negative one.
        const QRectF text = paint::visual(direction, bounds, QRectF(start, 0, std::max(0.0, end - start), bounds.height()));
        paint::elidedLine(p, text, m_look.label, AppTextStyles::body.font(), m_look.danger ? colors.dangerText : colors.text,
                          direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    }

private:
    Look m_look;
};

// The head of the profile menu: the avatar, the name and "@" with the user name.
QWidget *profileHeader(const QString &name, std::optional<QString> photo, const QString &username)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new UserAvatar(name, std::move(photo), ProfileButton::headerAvatarSize));
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // This stretch and the one after the handle centre the two lines beside the avatar.
    lines->addStretch();
    // Names and handles keep their own direction in a mirrored menu ("@tmercer", not "tmercer@").
    auto *nameLine = new DisplayText(isolated(name), AppTextStyles::body.withWeight(600), &AppColors::text);
    nameLine->setMaxLines(1);
    nameLine->setObjectName(QStringLiteral("profileName"));
    auto *handle = new DisplayText(isolated(QStringLiteral("@") + username), AppTextStyles::caption, &AppColors::textSubtle);
    handle->setMaxLines(1);
    handle->setObjectName(QStringLiteral("profileHandle"));
    lines->addWidget(nameLine);
    lines->addWidget(handle);
    lines->addStretch();
    row->addLayout(lines, 1);
    return header;
}

} // namespace

// MenuAnchorButton

MenuAnchorButton::MenuAnchorButton(QWidget *parent) : Pressable(parent)
{
    // A layout gives the button exactly its sizeHint(), so a subclass whose hint changes has to
    // call updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction([this] { openMenu(); });
}

void MenuAnchorButton::setLabel(const QString &label)
{
    setTooltip(label);
    setAccessibleLabel(label);
}

void MenuAnchorButton::setMenu(EntryBuilder entries, OnPick onPick)
{
    m_entries = std::move(entries);
    m_onPick = std::move(onPick);
}

AnchoredMenu *MenuAnchorButton::openMenu()
{
    // Without a builder there is no menu to return, so callers have to expect null.
    if (!m_entries)
        return nullptr;
    // The callback holds a QPointer instead of this, so a pick that comes after the button is
    // destroyed does nothing.
    QPointer<MenuAnchorButton> self(this);
    return AnchoredMenu::open(this, m_entries(), [self](const QString &value) {
        if (self && self->m_onPick)
            self->m_onPick(value);
    }, menuGap);
}

void MenuAnchorButton::pressStateChanged(const PressState &state)
{
    Pressable::pressStateChanged(state);
    // Highlight and focus fold into one flag, and activeChanged() runs only when it flips. A
    // button that is focused while the pointer leaves stays active and starts no new animation.
    const bool active = state.highlighted() || state.focused;
    if (active == m_active)
        return;
    m_active = active;
    activeChanged(active);
}

// LanguageButton

LanguageButton::LanguageButton(QWidget *parent)
    : MenuAnchorButton(parent), m_active(this, AppMotion::state)
{
    // The services are looked up when the menu opens and again at the pick, so no pointer is kept
    // in between. Without services the menu has no entries and a pick changes nothing.
    setMenu(
        [this]() -> QList<MenuEntry> {
            AppServices *services = WidgetScope<AppServices>::find(this);
            return services ? languageItems(services->settings()) : QList<MenuEntry>{};
        },
        [this](const QString &value) {
            if (AppServices *services = WidgetScope<AppServices>::find(this))
                pickLanguage(services->settings(), value);
        });
}

QList<MenuEntry> LanguageButton::languageItems(const AppSettings &settings)
{
    QList<MenuEntry> entries;
    for (const auto &[code, name] : languageNames()) {
        MenuLabel::Look look;
        look.label = name;
        look.check = code == settings.locale();
        look.roomForCheck = true;
        entries.append({languagePrefix + code, new MenuLabel(look), entryHeight, look.check});
    }
    return entries;
}

void LanguageButton::pickLanguage(AppSettings &settings, const QString &value)
{
    // Values without the prefix are ignored; "lang:de" passes "de" on to the setter.
    if (!value.startsWith(languagePrefix))
        return;
    // The setter saves and marks the choice only when the language differs.
    settings.setLocale(value.mid(languagePrefix.size()));
}

QSize LanguageButton::sizeHint() const
{
    return QSize(qRound(faceSize), qRound(faceSize));
}

void LanguageButton::activeChanged(bool active)
{
    // This is the animated value of this class, which hides the private flag of the same name in
    // the base. It runs between 0 at rest and 1 when active.
    m_active.animateTo(active ? 1 : 0);
}

void LanguageButton::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const double t = m_active.value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The face keeps its size and stays centred in a larger widget: at a width of 60 it starts at
    // (60 - 44) / 2 = 8.
    const QRectF face(QPointF((width() - faceSize) / 2, (height() - faceSize) / 2), QSizeF(faceSize, faceSize));
    // The alpha grows with t, so the face fades in and out, in step with the icon colour below.
    if (t > 0)
        paint::box(p, face, radius, paint::withAlpha(colors.surfaceAlt, colors.surfaceAlt.alphaF() * t));
    const QRectF icon(face.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
    AppIcon::paint(p, icon, AppIcons::globe, iconStroke, paint::mix(colors.textMuted, colors.text, t), layoutDirection());
}

void LanguageButton::changeEvent(QEvent *event)
{
    MenuAnchorButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        relabel();
}

void LanguageButton::showEvent(QShowEvent *event)
{
    MenuAnchorButton::showEvent(event);
    // The catalogue is found through the widget's surroundings, which may not be there yet at
    // construction, so the label is read again on showing.
    relabel();
}

void LanguageButton::relabel()
{
    if (const AppLocalizations *l10n = catalogueOf(this))
        setLabel(l10n->language());
}

// ProfileButton

ProfileButton::ProfileButton(QWidget *parent)
    : MenuAnchorButton(parent), m_active(this, AppMotion::state)
{
    // Both followers report to refresh(), directly or through attach(), and it copes with either
    // one missing.
    m_toolbar = new ToolbarFollower(this, [this] { refresh(); });
    m_services = new ServicesFollower(this, [this](AppServices *services) { attach(services); });
    setMenu([this] { return entries(); }, [this](const QString &value) { onPick(value); });
    // Builds the avatar even without services, since the follower calls attach() only when its
    // lookup finds a different pointer, and it starts from null.
    refresh();
    m_services->refresh();
}

ProfileButton::~ProfileButton() = default;

double ProfileButton::avatarEdge() const
{
    // m_toolbar is null until the constructor has set it; the regular size counts until then.
    return m_toolbar && m_toolbar->inToolbar() ? denseAvatarSize : avatarSize;
}

void ProfileButton::attach(AppServices *services)
{
    // The old subscription ends first, so a button moved under other services no longer follows
    // the account of the former ones. With null services it stays empty, and refresh() clears the
    // name and photo.
    m_auth.reset();
    if (services)
        m_auth = services->auth().addListener([this] { refresh(); });
    refresh();
}

void ProfileButton::refresh()
{
    // Without services or an account the name stays empty and the photo unset, and the avatar is
    // built from those.
    QString name;
    std::optional<QString> photo;
    if (AppServices *services = m_services ? m_services->services() : nullptr) {
        if (const auto &account = services->auth().account()) {
            name = account->displayName();
            photo = account->photo();
        }
    }
    setLabel(name);
    const double edge = avatarEdge();
    // A changed name, photo or size replaces the whole avatar widget. The comparison keeps the
    // present one when a notification changed none of them.
    if (!m_avatar || m_avatar->name() != name || m_avatar->photo() != photo || m_avatar->avatarSize() != edge) {
        delete m_avatar;
        m_avatar = new UserAvatar(name, photo, edge, false, this);
        // Presses that land on the avatar reach the button beneath it, which opens the menu.
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child created under a parent that is already visible stays hidden until it is shown.
        m_avatar->show();
    }
    // Kept for the menu header, which entries() builds later.
    m_name = name;
    m_photo = photo;
    updateGeometry();
    // Called directly because sizeHint() is 44 for both avatar sizes: a switch from 30 to 24 may
    // bring no resize event, and a new avatar has no position yet.
    placeAvatar();
    update();
}

MenuEntry ProfileButton::item(const QString &value, AppIcons icon, const QString &label, bool danger)
{
    MenuLabel::Look look;
    look.label = label;
    look.icon = icon;
    look.danger = danger;
    return {value, new MenuLabel(look), 48, false};
}

QList<MenuEntry> ProfileButton::entries()
{
    const AppLocalizations *l10n = catalogueOf(this);
    if (!l10n)
        return {};
    // The user name is read from the account on opening, as no member keeps it; the name and photo
    // come from the last refresh().
    QString username;
    if (AppServices *services = m_services->services()) {
        if (const auto &account = services->auth().account())
            username = account->username();
    }
    // The header carries no value; the two items carry those that onPick() tells apart.
    return {
        {std::nullopt, profileHeader(m_name, m_photo, username), headerHeight, false},
        MenuEntry::divider(dividerHeight),
        item(settingsValue, AppIcons::settings, l10n->navSettings()),
        MenuEntry::divider(dividerHeight),
        item(logoutValue, AppIcons::logout, l10n->logOut(), true),
    };
}

void ProfileButton::onPick(const QString &value)
{
    if (value == settingsValue) {
        Navigator *navigator = Navigator::of(this);
        if (!navigator) {
            qWarning() << "ProfileButton: no navigator for" << settingsRoute;
            return;
        }
        // The settings hub in front is not pushed a second time.
        if (navigator->pathOf(this) != settingsRoute)
            navigator->push(settingsRoute);
    } else if (value == logoutValue) {
        auto asking = _logOut();
        Q_UNUSED(asking); // runs on by itself
    }
}

QCoro::Task<void> ProfileButton::_logOut()
{
    // Taken into a local because this button may be gone once a co_await returns. Code after the
    // first wait must use such locals and no members.
    AppServices *services = m_services->services();
    const AppLocalizations *l10n = catalogueOf(this);
    if (!services || !l10n)
        co_return;
    // No caller awaits this task, so an exception from the dialog or the log out is caught and
    // logged here.
    try {
        // Asked from the root of the view tree: the top bar may be rebuilt before the answer comes
        // (full screen entered, the board tab appearing), and a modal goes with its opener.
        auto asking = showConfirm(overlayHost(this), l10n->logOut(), l10n->logOutConfirm(), l10n->logOut(), l10n->cancel());
        const bool confirmed = co_await std::move(asking);
        if (!confirmed)
            co_return;
        // The services outlive every page; the router leaves the signed-in pages afterwards.
        auto ending = services->auth().logout();
        co_await std::move(ending);
    } catch (const std::exception &error) {
        logFailure("ProfileButton", error);
    }
}

QSize ProfileButton::sizeHint() const
{
    // The regular avatar needs 30 + 2 * (2 + 2) = 38 and the dense one 24 + 8 = 32. Both are below
    // the minimum of 44, which therefore decides the size.
    const int face = qCeil(avatarEdge() + 2 * (padding + ringWidth));
    const int edge = std::max(face, qRound(minSize));
    return QSize(edge, edge);
}

void ProfileButton::activeChanged(bool active)
{
    m_active.animateTo(active ? 1 : 0);
}

void ProfileButton::paintEvent(QPaintEvent *)
{
    const double t = m_active.value();
    // The ring exists only while active or fading; the avatar is a child widget and paints itself.
    if (t <= 0)
        return;
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double outer = avatarEdge() + 2 * (padding + ringWidth);
    const QRectF ring(QPointF((width() - outer) / 2, (height() - outer) / 2), QSizeF(outer, outer));
    p.setPen(QPen(paint::withAlpha(colors.accentRing, colors.accentRing.alphaF() * t), ringWidth));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the ellipse is drawn in by half the ring width. With an
    // outer size of 38 the path is 36 across and the stroke covers 34 to 38, which leaves a gap of
    // 2 around the 30-wide avatar.
    p.drawEllipse(ring.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
}

void ProfileButton::resizeEvent(QResizeEvent *event)
{
    MenuAnchorButton::resizeEvent(event);
    placeAvatar();
}

void ProfileButton::placeAvatar()
{
    if (m_avatar) {
        // In a 44-wide button the regular avatar starts at (44 - 30) / 2 = 7 and the dense one at
        // 10.
        const int edge = qRound(avatarEdge());
        m_avatar->setGeometry((width() - edge) / 2, (height() - edge) / 2, edge, edge);
    }
}

// ThemeToggleButton

ThemeToggleButton::ThemeToggleButton(double size, QWidget *parent)
    : AppIconButton(AppIcons::moon, QString(), {}, AppIconButtonVariant::ghost, parent)
{
    setBoxSize(size);
    setIconSize(TopBarTools::buttonIconSize);
    setAction([this] {
        AppServices *services = WidgetScope<AppServices>::find(this);
        if (!services)
            return;
        // The settings are told the brightness shown around this button, which is what the switch
        // has to reverse.
        services->settings().toggleTheme(AppThemeContext::isDark(this) ? Brightness::dark : Brightness::light);
    });
}

void ThemeToggleButton::changeEvent(QEvent *event)
{
    AppIconButton::changeEvent(event);
    // A new language changes the tooltip; a new palette can mean that the theme flipped, which
    // changes both the icon and the tooltip.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void ThemeToggleButton::showEvent(QShowEvent *event)
{
    AppIconButton::showEvent(event);
    restyle();
}

void ThemeToggleButton::restyle()
{
    // Before the button is placed under a theme there is no brightness to read, so it keeps the
    // moon from the constructor until a later event runs this again.
    if (!ThemeScope::of(this))
        return;
    const bool dark = AppThemeContext::isDark(this);
    setIcon(dark ? AppIcons::sun : AppIcons::moon);
    if (const AppLocalizations *l10n = catalogueOf(this))
        setTooltipText(dark ? l10n->lightTheme() : l10n->darkTheme());
}

// TopBarTools

TopBarTools::TopBarTools(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The action reads m_services when it is used, so it can be set up before that follower
    // exists.
    m_fullScreen = new AppIconButton(AppIcons::fullscreen, QString(), [this] {
        if (AppServices *services = m_services->services())
            services->settings().toggleFullscreen();
    });
    m_fullScreen->setBoxSize(buttonSize);
    m_fullScreen->setIconSize(buttonIconSize);
    m_theme = new ThemeToggleButton(buttonSize);
    m_profile = new ProfileButton;
    // Spacer items stand in for the layout's spacing because the two gaps differ and each has to
    // vanish with the button before it.
    m_afterFullScreen = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_afterTheme = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->addWidget(m_fullScreen);
    m_layout->addSpacerItem(m_afterFullScreen);
    m_layout->addWidget(m_theme);
    m_layout->addSpacerItem(m_afterTheme);
    m_layout->addWidget(m_profile);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    m_toolbar = new ToolbarFollower(this, [this] { relayout(); });
    m_services = new ServicesFollower(this, [this](AppServices *services) { attach(services); });
    m_services->refresh();
    // Needed for the case without services, in which the follower has not called attach() and the
    // full-screen button must still be hidden.
    relayout();
}

TopBarTools::~TopBarTools() = default;

void TopBarTools::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    relayout();
}

AppIconButton *TopBarTools::fullScreenButton() const
{
    // isVisibleTo() asks whether the button would show along with this bar, so the answer is right
    // even while the bar itself is not on screen.
    return m_fullScreen->isVisibleTo(this) ? m_fullScreen : nullptr;
}

ThemeToggleButton *TopBarTools::themeToggle() const
{
    return m_theme->isVisibleTo(this) ? m_theme : nullptr;
}

void TopBarTools::attach(AppServices *services)
{
    m_settings.reset();
    if (services)
        m_settings = services->settings().addListener([this] { restyle(); });
    // A full relayout and not just restyle(), because the window mode of the services decides
    // whether the full-screen button appears.
    relayout();
}

void TopBarTools::relayout()
{
    AppServices *services = m_services ? m_services->services() : nullptr;
    // The button needs a wide bar, services and a desktop window mode; if one is missing it is
    // hidden.
    const bool fullScreen = !m_compact && services && services->windowMode().isDesktop();
    m_fullScreen->setVisible(fullScreen);
    m_theme->setVisible(!m_compact);
    const int gap = m_toolbar && m_toolbar->inToolbar() ? 0 : 4;
    // Normally the gaps are 4 after full screen and 8 after the theme button; in a toolbar they
    // are 0 and 4. A hidden button leaves no gap.
    m_afterFullScreen->changeSize(fullScreen ? gap : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_afterTheme->changeSize(m_compact ? 0 : gap + 4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A spacer that is already in a layout takes its new size only once the layout is invalidated.
    m_layout->invalidate();
    restyle();
}

void TopBarTools::restyle()
{
    AppServices *services = m_services ? m_services->services() : nullptr;
    const bool on = services && services->settings().fullscreen();
    // The catalogue and the theme are checked apart, so the tooltip can be set while the colour
    // has to wait, or the other way round.
    if (const AppLocalizations *l10n = catalogueOf(this))
        m_fullScreen->setTooltipText((on ? l10n->exitFullScreen() : l10n->fullScreen()) + QStringLiteral(" (F11)"));
    if (ThemeScope::of(this))
        m_fullScreen->setIconColor(on ? std::optional<QColor>(AppThemeContext::colors(this).accentText) : std::nullopt);
}

void TopBarTools::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void TopBarTools::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on the tooltip and colour that were skipped if the bar was built before it was
    // placed.
    restyle();
}

} // namespace velmora
