#pragma once

#include "app/shell/anchored_menu.h"
#include "core/observable.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/pressable.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QSpacerItem;

namespace velmora {

class AppServices;
class AppSettings;
class ServicesFollower;
class ToolbarFollower;
class UserAvatar;

// A button that opens a menu below itself. Its face is active while the pointer rests on it or
// presses it, or while it has the keyboard focus. The entries are built when the menu opens.
class MenuAnchorButton : public Pressable {
    Q_OBJECT
public:
    static constexpr double menuGap = 6;
    static constexpr double minSize = 44;

    using EntryBuilder = std::function<QList<MenuEntry>()>;
    using OnPick = std::function<void(const QString &value)>;

    explicit MenuAnchorButton(QWidget *parent = nullptr);

    // The label is the tooltip and the accessible name.
    void setLabel(const QString &label);
    QString label() const { return tooltip(); }
    bool isActive() const { return m_active; }

    // Opens the menu now; the pick action follows a pick, a dismissal does nothing.
    AnchoredMenu *openMenu();

protected:
    void setMenu(EntryBuilder entries, OnPick onPick);
    // The face follows the active flag.
    virtual void activeChanged(bool active) { Q_UNUSED(active); }
    void pressStateChanged(const PressState &state) override;

private:
    EntryBuilder m_entries;
    OnPick m_onPick;
    bool m_active = false;
};

// The globe button of the sign-in frame: a menu of the ten languages, each in its own name.
class LanguageButton : public MenuAnchorButton {
    Q_OBJECT
public:
    static constexpr double faceSize = 44;
    static constexpr double radius = 14;
    static constexpr double iconSize = 19;
    static constexpr double iconStroke = 1.8;
    static constexpr double entryHeight = 48;

    explicit LanguageButton(QWidget *parent = nullptr);

    // One entry per supported language, in menu order, valued "lang:" and the code; the current one is checked.
    static QList<MenuEntry> languageItems(const AppSettings &settings);
    // Applies a picked value of the language menu.
    static void pickLanguage(AppSettings &settings, const QString &value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void activeChanged(bool active) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relabel();

    AnimatedValue m_active;
};

// The avatar of the signed-in user with the menu of the header, settings and log out.
class ProfileButton : public MenuAnchorButton {
    Q_OBJECT
public:
    static constexpr double avatarSize = 30;
    static constexpr double denseAvatarSize = 24;
    static constexpr double padding = 2;
    static constexpr double ringWidth = 2;
    static constexpr double headerHeight = 64;
    static constexpr double headerAvatarSize = 38;
    static constexpr double dividerHeight = 16;

    explicit ProfileButton(QWidget *parent = nullptr);
    ~ProfileButton() override;

    UserAvatar *avatar() const { return m_avatar; }
    double avatarEdge() const;

    // One pickable entry of the menu: icon and label, in the danger colours when asked.
    static MenuEntry item(const QString &value, AppIcons icon, const QString &label, bool danger = false);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void activeChanged(bool active) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void attach(AppServices *services);
    void refresh();
    void placeAvatar();
    QList<MenuEntry> entries();
    void onPick(const QString &value);
    QCoro::Task<void> _logOut();

    ServicesFollower *m_services = nullptr;
    ToolbarFollower *m_toolbar = nullptr;
    Subscription m_auth;
    UserAvatar *m_avatar = nullptr;
    QString m_name;
    std::optional<QString> m_photo;
    AnimatedValue m_active;
};

// The light/dark switch: a sun while the theme is dark, else a moon. Using it leaves the system
// mode for the explicit opposite of the theme shown now.
class ThemeToggleButton : public AppIconButton {
    Q_OBJECT
public:
    explicit ThemeToggleButton(double size, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restyle();
};

// The tools at the end of a top bar: full screen and the theme toggle on wide windows, and the
// profile menu always. Inside a toolbar density the gaps between them shrink.
class TopBarTools : public QWidget {
    Q_OBJECT
public:
    static constexpr double buttonSize = 36;
    static constexpr double buttonIconSize = 19;

    explicit TopBarTools(bool compact, QWidget *parent = nullptr);
    ~TopBarTools() override;

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);

    // Null while not shown.
    AppIconButton *fullScreenButton() const;
    ThemeToggleButton *themeToggle() const;
    ProfileButton *profileButton() const { return m_profile; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attach(AppServices *services);
    void relayout();
    void restyle();

    bool m_compact;
    ServicesFollower *m_services = nullptr;
    ToolbarFollower *m_toolbar = nullptr;
    Subscription m_settings;
    QHBoxLayout *m_layout;
    AppIconButton *m_fullScreen;
    ThemeToggleButton *m_theme;
    ProfileButton *m_profile;
    QSpacerItem *m_afterFullScreen;
    QSpacerItem *m_afterTheme;
};

} // namespace velmora
