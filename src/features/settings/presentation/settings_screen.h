#pragma once

#include "core/icons/app_icons.h"
#include "core/observable.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/controls/segmented_control.h"
#include "features/settings/presentation/desktop_section.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class AppScaffold;
class AppServices;
class DesktopSection;
class DisplayText;
class SegmentedControl;
class SelectTile;

// One row of the settings hub: the icon on a tile, the title over the subtitle, a chevron.
class NavRow : public Pressable {
    Q_OBJECT
public:
    static constexpr double minHeight = 64;
    static constexpr double tileSize = 40;
    static constexpr double radius = 14;

    NavRow(AppIcons icon, const QString &title, const QString &subtitle, Action onTap, QWidget *parent = nullptr);

    AppIcons icon() const { return m_icon; }
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    DisplayText *m_title;
    DisplayText *m_subtitle;
};

// The page of "/settings": the account card, the rows to the settings pages and the plan, the
// desktop section on the desktop window, and theme and language.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);
    ~SettingsScreen() override;

    AppScaffold *scaffold() const { return m_scaffold; }
    // Null while no account is loaded.
    QWidget *accountCard() const { return m_card; }
    QList<NavRow *> navRows() const { return m_rows; }
    DesktopSection *desktopSection() const { return m_desktop; }
    SegmentedControl *themeControl() const { return m_theme; }
    QList<SelectTile *> languageTiles() const { return m_languages; }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Once the page is in the view tree: the services and the catalogue are found from there.
    void setUp();
    void scheduleRebuild();
    void rebuild();
    void rebuildCard();
    void fillRows(QVBoxLayout *into);
    void fillAppearance(QVBoxLayout *into);

    AppServices *m_services = nullptr;
    AppScaffold *m_scaffold = nullptr;
    QVBoxLayout *m_cardSlot = nullptr;
    QVBoxLayout *m_rowsSlot = nullptr;
    QVBoxLayout *m_appearanceSlot = nullptr;
    QPointer<QWidget> m_card;
    QPointer<DesktopSection> m_desktop;
    QPointer<SegmentedControl> m_theme;
    QList<NavRow *> m_rows;
    QList<SelectTile *> m_languages;
    bool m_rebuildQueued = false;
    Subscription m_settingsHeard;
    Subscription m_accountHeard;
};

} // namespace velmora
