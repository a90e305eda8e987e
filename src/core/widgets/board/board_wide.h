#pragma once

class QWidget;

namespace velmora {

// Whether a window is wide enough for the board layouts: at least 900. It reads the window's
// width, so a view that asks it asks again when its window is resized.
struct BoardContext {
    static constexpr double wideFrom = 900;

    static bool isWide(double windowWidth) { return windowWidth >= wideFrom; }
    // The width of view's window.
    static bool boardWide(const QWidget *view);
};

inline bool boardWide(const QWidget *view)
{
    return BoardContext::boardWide(view);
}

} // namespace velmora
