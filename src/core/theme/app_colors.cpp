/*
 * Builds the light and dark colour sets and blends one set into another. Each set is made in full
 * on its first request and then shared for the rest of the run. A blend walks the roles table for
 * the single colours and the avatar palette in a loop of its own. A new colour field therefore
 * needs a value in both makers and an entry in roles, or a blended set carries it as an invalid
 * colour.
 */
#include "core/theme/app_colors.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The value is read as AARRGGBB with its alpha kept, which the QColor constructor taking a QRgb
// would drop; 0x850A0C14 gives an alpha of 133.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// A base colour with its alpha replaced; the 8-bit alpha is the rounded fraction (0.16 gives 41).
QColor withAlpha(quint32 base, double alpha)
{
    QColor c = QColor::fromRgba(base);
    c.setAlpha(int(std::lround(alpha * 255)));
    return c;
}

// The clamp keeps a fraction outside 0 to 1 from leaving the channel's range: from 0.2 to 0.6, t =
// 0.5 gives 0.4, while t = 3 would reach 1.4 and ends at 1.
float lerpChannel(float a, float b, double t)
{
    return float(std::clamp(a + (b - a) * t, 0.0, 1.0));
}

// Alpha is blended like the other channels and colours are not premultiplied, so a translucent
// role also passes through the opacities in between.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(lerpChannel(a.redF(), b.redF(), t), lerpChannel(a.greenF(), b.greenF(), t),
                            lerpChannel(a.blueF(), b.blueF(), t), lerpChannel(a.alphaF(), b.alphaF(), t));
}

// The translucent roles share their base colours between the two sets.
constexpr quint32 accentBase = 0xFF204ECF;
constexpr quint32 dangerBase = 0xFFDC2626;
constexpr quint32 successBase = 0xFF16A34A;
constexpr quint32 warningBase = 0xFFF59E0B;
constexpr quint32 infoBase = 0xFF0D9488;

AppColors makeLight()
{
    AppColors c;
    c.accent = argb(0xFF204ECF);
    c.accentText = argb(0xFF1A3FA6);
    c.accentHover = argb(0xFF1A3FA6);
    c.accentSoft = withAlpha(accentBase, 0.16);
    c.accentRing = withAlpha(accentBase, 0.42);
    c.danger = argb(0xFFDC2626);
    c.dangerSoft = withAlpha(dangerBase, 0.14);
    c.dangerText = argb(0xFFDC2626);
    c.success = argb(0xFF16A34A);
    c.successSoft = withAlpha(successBase, 0.15);
    // The solid colour is darker than warningBase, which only tints warningSoft; changing one
    // leaves the other as it is. The same holds for info and infoBase.
    c.warning = argb(0xFFB45309);
    c.warningSoft = withAlpha(warningBase, 0.16);
    c.info = argb(0xFF0F766E);
    c.infoSoft = withAlpha(infoBase, 0.15);
    c.background = argb(0xFFF3F4F8);
    c.surface = argb(0xFFFFFFFF);
    c.surfaceAlt = argb(0xFFF7F7F9);
    c.surfaceMuted = argb(0xFFFBFBFD);
    c.track = argb(0xFFEDEDF3);
    c.border = argb(0xFFE4E4EB);
    c.divider = argb(0xFFEDEDF3);
    c.text = argb(0xFF2D2D3F);
    c.textStrong = argb(0xFF1A1A2E);
    c.textBody = argb(0xFF2D2D3F);
    c.textSecondary = argb(0xFF555570);
    c.textMuted = argb(0xFF6E6E84);
    c.textSubtle = argb(0xFF6E6E84);
    c.textFaint = argb(0xFFA2A2B4);
    c.link = argb(0xFF204ECF);
    c.gradientStart = argb(0xFF2B4EFF);
    // The leading byte is the alpha: 0x85 is 133 of 255, about 52 %, and 0x47 in the shadow below
    // is 71, about 28 %.
    c.scrim = argb(0x850A0C14);
    c.shadow = argb(0x47000000);
    // Entry i blends with entry i of the dark set, so both lists need the same order. A list
    // shorter than the array still compiles and leaves invalid colours at its end.
    c.avatarPalette = {argb(0xFF6A5FD8), argb(0xFF2A9A80), argb(0xFFC96F22),
                       argb(0xFFC94D8C), argb(0xFF3F80D0), argb(0xFF7F8F20)};
    return c;
}

AppColors makeDark()
{
    AppColors c;
    c.accent = argb(0xFF3D5FD6);
    c.accentText = argb(0xFF7F9AF5);
    c.accentHover = argb(0xFF4A6AE0);
    c.accentSoft = withAlpha(accentBase, 0.16);
    c.accentRing = withAlpha(accentBase, 0.42);
    c.danger = argb(0xFFDC2626);
    c.dangerSoft = withAlpha(dangerBase, 0.14);
    c.dangerText = argb(0xFFF07070);
    c.success = argb(0xFF5AD17A);
    c.successSoft = withAlpha(successBase, 0.15);
    c.warning = argb(0xFFF2C14E);
    c.warningSoft = withAlpha(warningBase, 0.16);
    c.info = argb(0xFF5EEAD4);
    c.infoSoft = withAlpha(infoBase, 0.15);
    c.background = argb(0xFF131320);
    c.surface = argb(0xFF1C1C28);
    c.surfaceAlt = argb(0xFF242433);
    c.surfaceMuted = argb(0xFF20202D);
    c.track = argb(0xFF33334A);
    c.border = argb(0xFF33334A);
    c.divider = argb(0xFF2A2A3C);
    c.text = argb(0xFFD6D6E0);
    c.textStrong = argb(0xFFECECF3);
    c.textBody = argb(0xFFD6D6E0);
    c.textSecondary = argb(0xFFABABBD);
    c.textMuted = argb(0xFF8F8FA5);
    c.textSubtle = argb(0xFF8F8FA5);
    c.textFaint = argb(0xFF5F5F76);
    c.link = argb(0xFF7F9AF5);
    // White here but blue in the light set, so a theme change runs through the tints between: the
    // red channel goes from 43 to 255 and is about 149 halfway.
    c.gradientStart = argb(0xFFFFFFFF);
    c.scrim = argb(0x850A0C14);
    c.shadow = argb(0x73000000);
    c.avatarPalette = {argb(0xFF7D74E2), argb(0xFF2FA284), argb(0xFFC97A2E),
                       argb(0xFFCF5F97), argb(0xFF4B8BD6), argb(0xFF8C9E2C)};
    return c;
}

} // namespace

// Pointers to members let lerp reach each field without naming it. The avatar palette is an array
// and has no place here. The size is fixed in the header: raised without a new entry, it would
// leave a null pointer at the end.
const std::array<QColor AppColors::*, 32> AppColors::roles = {
    &AppColors::accent,        &AppColors::accentText,  &AppColors::accentHover,  &AppColors::accentSoft,
    &AppColors::accentRing,    &AppColors::danger,      &AppColors::dangerSoft,   &AppColors::dangerText,
    &AppColors::success,       &AppColors::successSoft, &AppColors::warning,      &AppColors::warningSoft,
    &AppColors::info,          &AppColors::infoSoft,    &AppColors::background,   &AppColors::surface,
    &AppColors::surfaceAlt,    &AppColors::surfaceMuted, &AppColors::track,       &AppColors::border,
    &AppColors::divider,       &AppColors::text,        &AppColors::textStrong,   &AppColors::textBody,
    &AppColors::textSecondary, &AppColors::textMuted,   &AppColors::textSubtle,   &AppColors::textFaint,
    &AppColors::link,          &AppColors::gradientStart, &AppColors::scrim,      &AppColors::shadow,
};

// The set is built on the first call, and the reference stays valid until the program ends.
const AppColors &AppColors::light()
{
    static const AppColors set = makeLight();
    return set;
}

const AppColors &AppColors::dark()
{
    static const AppColors set = makeDark();
    return set;
}

// With no other set the result is a copy of this one, whatever t is.
AppColors AppColors::lerp(const AppColors *other, double t) const
{
    if (!other)
        return *this;
    AppColors result;
    for (auto role : roles)
        result.*role = lerpColor(this->*role, other->*role, t);
    for (std::size_t i = 0; i < avatarPalette.size(); ++i)
        result.avatarPalette[i] = lerpColor(avatarPalette[i], other->avatarPalette[i], t);
    return result;
}

} // namespace velmora
