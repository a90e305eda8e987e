#pragma once

#include <QColor>

#include <array>

namespace velmora {

// The colour roles of one theme. Views never pick a literal colour for anything that has a role here.
struct AppColors {
    QColor accent;
    QColor accentText;
    QColor accentHover;
    QColor accentSoft;
    QColor accentRing;
    QColor danger;
    QColor dangerSoft;
    QColor dangerText;
    QColor success;
    QColor successSoft;
    QColor warning;
    QColor warningSoft;
    QColor info;
    QColor infoSoft;
    QColor background;
    QColor surface;
    QColor surfaceAlt;
    QColor surfaceMuted;
    QColor track;
    QColor border;
    QColor divider;
    QColor text;
    QColor textStrong;
    QColor textBody;
    QColor textSecondary;
    QColor textMuted;
    QColor textSubtle;
    QColor textFaint;
    QColor link;
    QColor gradientStart;
    QColor scrim;
    QColor shadow;
    std::array<QColor, 6> avatarPalette;

    // Every colour role in field order, for code that treats all roles alike.
    static const std::array<QColor AppColors::*, 32> roles;

    static const AppColors &light();
    static const AppColors &dark();

    // The set at fraction t between this one (0) and other (1), channel by channel; no other gives this set.
    AppColors lerp(const AppColors *other, double t) const;

    bool operator==(const AppColors &) const = default;
};

} // namespace velmora
