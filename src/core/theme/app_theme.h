#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_radius.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <chrono>
#include <memory>

class QVariantAnimation;
class QWidget;

namespace velmora {

enum class Brightness { light, dark };

// The theme mode of the user's settings.
enum class ThemeMode { system, light, dark };

// The theme data that the application root installs: a colour set, its brightness and the
// palette that Qt's own widgets read.
struct AppTheme {
    Brightness brightness = Brightness::light;
    AppColors colors;

    static const AppTheme &light();
    static const AppTheme &dark();

    // Qt's palette for a colour set (also for the sets between two while the theme changes).
    static QPalette palette(const AppColors &colors);

    static constexpr double iconSize = 20; // in the colour AppColors::textMuted
    static constexpr double tooltipPaddingX = 10;
    static constexpr double tooltipPaddingY = 6;
    static constexpr BorderRadius tooltipRadius = AppRadius::all(10);
    static constexpr std::chrono::milliseconds tooltipDelay{500};
    static constexpr BorderRadius menuRadius = AppRadius::all(18);
    static constexpr double menuElevation = 12;
    static constexpr double scrollbarThickness = 6;
    static constexpr double scrollbarRadius = 10;

private:
    static AppTheme build(const AppColors &colors, Brightness brightness);
};

// Provides the theme to a root widget and everything below it. Follows the theme mode (and,
// in system mode, the system's light or dark palette); a change animates the colours over
// AppMotion::themeChange, and every widget below gets a palette change at each step.
class ThemeScope : public QObject {
    Q_OBJECT
public:
    explicit ThemeScope(QWidget *host, ThemeMode mode = ThemeMode::system);
    ~ThemeScope() override;

    // The scope of widget or the nearest one above it; null when there is none.
    static ThemeScope *of(const QWidget *widget);

    ThemeMode mode() const { return m_mode; }
    void setMode(ThemeMode mode);

    // The theme that the mode chooses.
    const AppTheme &theme() const;
    // The colours to draw with now: between the old and the new set while a change animates.
    const AppColors &colors() const { return m_colors; }
    bool isDark() const { return theme().brightness == Brightness::dark; }

    // Whether the platform's own palette is dark (the system mode follows it).
    static bool systemIsDark();

signals:
    // After every step of a change, once the host's palette holds the new colours.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retarget();
    void apply(const AppColors &colors);

    QPointer<QWidget> m_host;
    ThemeMode m_mode;
    bool m_systemDark = false;
    const AppTheme *m_target = nullptr;
    AppColors m_colors;
    AppColors m_from;
    QVariantAnimation *m_animation = nullptr;
};

// What a view reads of the current theme.
struct AppThemeContext {
    // The colour set of the theme above widget; a widget with no theme above it is a
    // programming error (std::logic_error), never a silent default.
    static const AppColors &colors(const QWidget *widget);
    static bool isDark(const QWidget *widget);
};

} // namespace velmora
