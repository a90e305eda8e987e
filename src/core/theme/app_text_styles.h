#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>

#include <vector>

namespace velmora {

// One step of the type scale. It carries no colour: every use adds the colour of its role.
struct TextStyle {
    double size = 14;       // logical pixels
    int weight = 400;       // 100..900
    double height = 1.35;   // line height as a multiple of the size
    double letterSpacing = 0;

    // Inter at this size and weight, with tabular figures and the fallbacks for Arabic and CJK text.
    QFont font() const;
    // The distance between two baselines, in logical pixels.
    double lineHeight() const { return size * height; }
    TextStyle withWeight(int w) const
    {
        TextStyle s = *this;
        s.weight = w;
        return s;
    }
};

struct AppTextStyles {
    static constexpr const char *fontFamily = "Inter";

    static constexpr TextStyle micro{11, 600, 1.3};
    static constexpr TextStyle caption{12, 400, 1.4};
    static constexpr TextStyle small{13, 400, 1.4};
    static constexpr TextStyle body{14, 400, 1.35};
    static constexpr TextStyle bodyLarge{15, 400, 1.4};
    static constexpr TextStyle heading{16, 700, 1.35};
    static constexpr TextStyle title{19, 700, 1.3, -0.19};
    static constexpr TextStyle titleLarge{20, 700, 1.3};
    static constexpr TextStyle display{24, 700, 1.25, -0.24};

    // "Inter" first, then the Noto faces that cover what Inter lacks; the CJK face follows the
    // language so Japanese, Korean and Chinese each get their own glyph forms.
    static QStringList families(const QString &languageCode);
};

// Loads the packaged Inter faces (once; every TextStyle::font() makes sure of it).
// False when a face could not be loaded; text then falls back to the system's fonts.
bool loadAppFonts();
// Starts loading them on a worker thread (the font database is thread-safe), so a start-up
// does not wait for it; the first loadAppFonts() then waits for that load to finish.
void prepareAppFonts();
// Waits for a load prepareAppFonts() started; the worker uses the font database, so it must
// be done before the application object goes.
void finishAppFonts();

// Loads the application's own font (every text field lays out in it once) and the fonts of styles
// before their first use, and then draws the styles' common glyphs once, one
// step per turn of the event loop, while the UI thread would only wait (a face costs about a
// millisecond: the font configuration is searched; its glyphs about as much again).
// Gone or stopped, it loads nothing more; what it did not reach loads at first use, as before.
class FaceWarmUp : public QObject {
public:
    explicit FaceWarmUp(std::vector<TextStyle> styles, QObject *parent = nullptr);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::vector<TextStyle> m_styles;
    size_t m_next = 0;
    int m_timer = 0;
};

} // namespace velmora
