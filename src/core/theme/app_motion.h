#pragma once

#include <chrono>

namespace velmora {

// The two durations with which controls animate their own state changes.
struct AppMotion {
    // Hover, press, focus, selection and colour changes.
    static constexpr std::chrono::milliseconds state{150};
    // Expanding and collapsing groups, dialog entrance, step bars and tab indicators.
    static constexpr std::chrono::milliseconds transition{200};
    // The change between the light and the dark theme.
    static constexpr std::chrono::milliseconds themeChange{200};

    // Off makes every animation jump to its end (tests use it).
    static bool enabled();
    static void setEnabled(bool on);
};

} // namespace velmora
