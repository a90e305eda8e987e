#pragma once

#include <QString>

#include <array>

namespace velmora {

// The closed set of stroke icons; each member names its asset and whether it mirrors in right-to-left text.
enum class AppIcons {
    alertTriangle,
    arrowRight,
    barChart,
    bell,
    briefcase,
    briefcasePlus,
    calendar,
    check,
    checkCircle,
    chevronDown,
    chevronLeft,
    chevronRight,
    chevronUp,
    circle,
    circleDot,
    clock,
    columns,
    contract,
    copy,
    creditCard,
    dollar,
    download,
    edit,
    externalLink,
    eye,
    file,
    fileSheet,
    fileText,
    filter,
    folder,
    fullscreen,
    globe,
    gripVertical,
    image,
    infoCircle,
    link,
    list,
    lock,
    logout,
    message,
    monitor,
    moon,
    paperclip,
    pause,
    play,
    plus,
    rotateCcw,
    search,
    send,
    settings,
    shield,
    smartphone,
    star,
    sun,
    trash,
    typeBug,
    typeStory,
    typeTask,
    upload,
    user,
    userPlus,
    users,
    verified,
    x
};

struct AppIconInfo {
    static constexpr int count = 64;
    static const std::array<AppIcons, count> all;

    // The member name ("alertTriangle").
    static QString name(AppIcons icon);
    // The member name in lower case with a hyphen before each former capital ("alert-triangle").
    static QString assetName(AppIcons icon);
    // "assets/icons/" + the asset name + ".svg".
    static QString asset(AppIcons icon);
    static bool mirrors(AppIcons icon);
};

// "AppIcons." followed by the member name.
QString enumText(AppIcons icon);

} // namespace velmora
