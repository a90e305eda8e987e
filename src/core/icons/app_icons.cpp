/*
 * Keeps one table row per icon and derives the name, the asset path and the mirroring flag from
 * it. The enum value is the row index and nothing else ties the two lists together, so they must
 * keep the same order.
 */
#include "core/icons/app_icons.h"

namespace velmora {

namespace {

struct Entry {
    const char *name;
    bool mirrors;
};

// In the order of the enum.
constexpr Entry entries[] = {
    {"alertTriangle", false},
    {"arrowRight", true},
    {"barChart", false},
    {"bell", false},
    {"briefcase", false},
    {"briefcasePlus", false},
    {"calendar", false},
    {"check", false},
    {"checkCircle", false},
    {"chevronDown", false},
    {"chevronLeft", true},
    {"chevronRight", true},
    {"chevronUp", false},
    {"circle", false},
    {"circleDot", false},
    {"clock", false},
    {"columns", false},
    {"contract", false},
    {"copy", false},
    {"creditCard", false},
    {"dollar", false},
    {"download", false},
    {"edit", false},
    {"externalLink", true},
    {"eye", false},
    {"file", false},
    {"fileSheet", false},
    {"fileText", false},
    {"filter", false},
    {"folder", false},
    {"fullscreen", false},
    {"globe", false},
    {"gripVertical", false},
    {"image", false},
    {"infoCircle", false},
    {"link", false},
    {"list", false},
    {"lock", false},
    {"logout", true},
    {"message", false},
    {"monitor", false},
    {"moon", false},
    {"paperclip", false},
    {"pause", false},
    {"play", false},
    {"plus", false},
    {"rotateCcw", false},
    {"search", false},
    {"send", true},
    {"settings", false},
    {"shield", false},
    {"smartphone", false},
    {"star", false},
    {"sun", false},
    {"trash", false},
    {"typeBug", false},
    {"typeStory", false},
    {"typeTask", false},
    {"upload", false},
    {"user", false},
    {"userPlus", false},
    {"users", false},
    {"verified", false},
    {"x", false},
};
// Catches a missing or surplus row, but not two rows swapped. A new icon needs the enum member,
// its row at the same position and a higher count.
static_assert(std::size(entries) == AppIconInfo::count);

// The index is not checked: icon must be a real member, 0 to 63.
const Entry &entry(AppIcons icon)
{
    return entries[static_cast<int>(icon)];
}

std::array<AppIcons, AppIconInfo::count> allIcons()
{
    std::array<AppIcons, AppIconInfo::count> result{};
    // Relies on the enum giving no explicit values, so that its members run from 0 without gaps.
    for (int i = 0; i < AppIconInfo::count; ++i)
        result[i] = static_cast<AppIcons>(i);
    return result;
}

} // namespace

// Filled by an ordinary function call during static initialisation, so static initialisers in
// other files must not count on its contents.
const std::array<AppIcons, AppIconInfo::count> AppIconInfo::all = allIcons();

QString AppIconInfo::name(AppIcons icon)
{
    return QString::fromLatin1(entry(icon).name);
}

QString AppIconInfo::assetName(AppIcons icon)
{
    QString result;
    // "checkCircle" turns into "check-circle": the capital C adds a hyphen and then its lower-case
    // form. Names start in lower case, so no hyphen comes first.
    for (const QChar c : name(icon)) {
        if (c.isUpper()) {
            result += QLatin1Char('-');
            result += c.toLower();
        } else {
            result += c;
        }
    }
    return result;
}

QString AppIconInfo::asset(AppIcons icon)
{
    // A relative path: StrokeIconLoader::picture puts the resource prefix ":/" in front.
    return QStringLiteral("assets/icons/") + assetName(icon) + QStringLiteral(".svg");
}

bool AppIconInfo::mirrors(AppIcons icon)
{
    return entry(icon).mirrors;
}

QString enumText(AppIcons icon)
{
    return QStringLiteral("AppIcons.") + AppIconInfo::name(icon);
}

} // namespace velmora
