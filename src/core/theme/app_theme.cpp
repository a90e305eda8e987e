/*
 * Keeps a host widget coloured in the light or dark theme and fades between the two. A new mode or
 * a changed system palette leads to retarget, which picks the theme and starts the animation; each
 * of its steps blends the colours and hands them to apply, which sets the palettes and emits
 * changed. AppThemeContext looks up the scope for a widget and reads its current colours, which
 * during a fade lie between the two sets.
 */
#include "core/theme/app_theme.h"

#include "core/layout/widget_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_style.h"
#include "core/theme/app_text_styles.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

#include <stdexcept>

namespace velmora {

// The same object must come back on each call, because retarget compares themes by address.
const AppTheme &AppTheme::light()
{
    static const AppTheme theme = build(AppColors::light(), Brightness::light);
    return theme;
}

const AppTheme &AppTheme::dark()
{
    static const AppTheme theme = build(AppColors::dark(), Brightness::dark);
    return theme;
}

AppTheme AppTheme::build(const AppColors &colors, Brightness brightness)
{
    return AppTheme{brightness, colors};
}

QPalette AppTheme::palette(const AppColors &c)
{
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c.background);
        p.setColor(group, QPalette::WindowText, c.text);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, c.surfaceAlt);
        p.setColor(group, QPalette::Text, c.text);
        p.setColor(group, QPalette::PlaceholderText, c.textFaint);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
        // Selection is a translucent wash over text that keeps its colour.
        p.setColor(group, QPalette::Highlight, c.accentRing);
        p.setColor(group, QPalette::HighlightedText, c.text);
        p.setColor(group, QPalette::Link, c.link);
        p.setColor(group, QPalette::LinkVisited, c.link);
        // Tooltips are inverted: the strong text colour is the ground and the window background
        // the text, so they are dark in the light theme and light in the dark one.
        p.setColor(group, QPalette::ToolTipBase, c.textStrong);
        p.setColor(group, QPalette::ToolTipText, c.background);
        p.setColor(group, QPalette::Light, c.surface);
        p.setColor(group, QPalette::Midlight, c.divider);
        // AppStyle paints the scroll bar thumb with Mid and the menu border with Dark.
        p.setColor(group, QPalette::Mid, c.track);
        p.setColor(group, QPalette::Dark, c.border);
        p.setColor(group, QPalette::Shadow, c.shadow);
    }
    // These come after the loop, which has just given the disabled group the normal text colours.
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.textFaint);
    p.setColor(QPalette::Disabled, QPalette::Text, c.textFaint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.textFaint);
    return p;
}

// The scope is a child of the host, so it is deleted with it at the latest; the host must not be
// null.
ThemeScope::ThemeScope(QWidget *host, ThemeMode mode) : QObject(host), m_host(host), m_mode(mode)
{
    installAppStyle();
    WidgetScope<ThemeScope>::provide(host, this);
    // Must be known before theme() is asked below, since the system mode depends on it.
    m_systemDark = systemIsDark();
    host->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(std::chrono::milliseconds(AppMotion::themeChange).count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { apply(m_from.lerp(&m_target->colors, t.toDouble())); });

    // The first theme is applied at once, without a fade.
    m_target = &theme();
    host->setFont(AppTextStyles::body.font());
    apply(m_target->colors);
}

ThemeScope::~ThemeScope()
{
    WidgetScope<ThemeScope>::withdraw(m_host, this);
}

ThemeScope *ThemeScope::of(const QWidget *widget)
{
    return WidgetScope<ThemeScope>::find(widget);
}

// An explicit mode ignores the system; only ThemeMode::system follows m_systemDark.
const AppTheme &ThemeScope::theme() const
{
    const bool dark = m_mode == ThemeMode::dark || (m_mode == ThemeMode::system && m_systemDark);
    return dark ? AppTheme::dark() : AppTheme::light();
}

void ThemeScope::setMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    retarget();
}

bool ThemeScope::systemIsDark()
{
    // Qt 6.4 has no colour-scheme hint; a platform palette with light text on a dark window is dark.
    const QPalette p = QGuiApplication::palette();
    // Reads the application's palette, which apply leaves alone; the host's would only return the
    // scope's own colours. Equal lightness counts as light.
    return p.color(QPalette::Window).lightnessF() < p.color(QPalette::WindowText).lightnessF();
}

bool ThemeScope::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        const bool dark = systemIsDark();
        if (dark != m_systemDark) {
            // Kept up to date in an explicit mode too, where retarget finds the same theme and
            // stops, so a later switch to the system mode starts from the right value.
            m_systemDark = dark;
            retarget();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemeScope::retarget()
{
    const AppTheme *target = &theme();
    // Going from the system mode to dark on a dark system changes nothing, and a running fade goes
    // on undisturbed.
    if (target == m_target)
        return;
    m_target = target;
    // start() has no effect on a running animation, so without this stop a reversed fade would not
    // begin again at 0.
    m_animation->stop();
    if (!AppMotion::enabled()) {
        apply(target->colors);
        return;
    }
    // From wherever the colours are now, so a change in the middle of another stays smooth.
    m_from = m_colors;
    m_animation->start();
}

void ThemeScope::apply(const AppColors &colors)
{
    // The colours and palettes are in place before changed() goes out, so its receivers never meet
    // the previous set.
    m_colors = colors;
    const QPalette palette = AppTheme::palette(colors);
    if (m_host)
        m_host->setPalette(palette);
    // Tooltips have one palette for the whole application, apart from the host's; with several
    // scopes the last to apply sets it.
    QToolTip::setPalette(palette);
    emit changed();
}

// A missing scope is an error, not a fallback to the light set, so ask only once the widget sits
// below a themed host.
const AppColors &AppThemeContext::colors(const QWidget *widget)
{
    if (auto *scope = ThemeScope::of(widget))
        return scope->colors();
    throw std::logic_error("AppThemeContext: no theme above this widget");
}

bool AppThemeContext::isDark(const QWidget *widget)
{
    if (auto *scope = ThemeScope::of(widget))
        return scope->isDark();
    throw std::logic_error("AppThemeContext: no theme above this widget");
}

} // namespace velmora
