/*
 * Supplies the rows, labels and cell texts for comparing plans and showing usage, and reads the
 * account's JSON without trusting its shape. Fixed tables give keys in display order; a key then
 * leads to its label through planLabel or usageLabel, and its format tells planValue how to write
 * the number. The readers check the kind of a value before they take it, so an unexpected one ends
 * in a fallback and not in an exception.
 */
#include "features/settings/data/plan_rows.h"

#include "l10n/app_localizations.h"

#include <QStringList>

#include <cmath>

namespace velmora {

namespace {

const QString dash = QStringLiteral("—");

using Label = QString (AppLocalizations::*)() const;

// The label is a pointer to a member function, so the table can be static while the text comes
// from whichever localisation is passed at the call.
struct Labelled {
    std::string_view key;
    Label label;
};

// Only names the rows; planRows decides which are shown and in what order. A key added there needs
// an entry here, or its raw key appears as the label.
const std::vector<Labelled> &planLabels()
{
    static const std::vector<Labelled> labels = {
        {"max_active_ports", &AppLocalizations::settingsLimitActivePorts},
        {"daily_ports", &AppLocalizations::settingsLimitDailyPorts},
        {"port_max_members", &AppLocalizations::settingsLimitMembers},
        {"storage_bytes", &AppLocalizations::settingsLimitStorage},
        {"daily_invites", &AppLocalizations::settingsLimitInvites},
        {"daily_requests", &AppLocalizations::settingsLimitRequests},
        {"open_requests", &AppLocalizations::settingsLimitOpenRequests},
        {"portfolio_max_projects", &AppLocalizations::settingsLimitProjects},
        {"portfolio_project_max_photos", &AppLocalizations::settingsLimitPhotos},
        {"portfolio_max_featured", &AppLocalizations::settingsLimitFeatured},
        {"portfolio_max_skills", &AppLocalizations::settingsLimitSkills},
        {"portfolio_analytics_days", &AppLocalizations::settingsLimitAnalyticsDays},
        {"portfolio_analytics_sources", &AppLocalizations::commonTrafficSources},
    };
    return labels;
}

// This table also sets the order of usageKeys, so moving a line moves its bar, and storage has to
// stay first.
const std::vector<Labelled> &usageLabels()
{
    static const std::vector<Labelled> labels = {
        {"storage_bytes", &AppLocalizations::settingsLimitStorage},
        {"max_active_ports", &AppLocalizations::settingsLimitActivePorts},
        {"daily_ports", &AppLocalizations::settingsUsagePorts},
        {"daily_requests", &AppLocalizations::settingsUsageRequests},
        {"open_requests", &AppLocalizations::settingsUsageOpenRequests},
        {"daily_invites", &AppLocalizations::settingsUsageInvites},
        {"portfolio_max_projects", &AppLocalizations::settingsLimitProjects},
        {"portfolio_max_skills", &AppLocalizations::settingsLimitSkills},
    };
    return labels;
}

QString labelOf(const std::vector<Labelled> &table, const AppLocalizations &l10n, std::string_view key)
{
    for (const Labelled &row : table)
        if (row.key == key)
            return (l10n.*row.label)();
    // The size is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

QString formatBytes(double bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = bytes;
    int unit = 0;
    // The bound of 4 keeps the index inside the five units, so very large sizes stay in TB: 2048
    // TB is written as such.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // 1536 bytes are 1.5 KB and read "1.5 KB", 2048 read "2 KB", and 10752, which is 10.5 KB,
    // reads "11 KB". Rounding comes after the unit is chosen, so 1048575 bytes read "1024 KB".
    const QString number = value < 10 && value != std::floor(value) ? QString::number(value, 'f', 1)
                                                                    : QString::number(std::round(value), 'f', 0);
    return number + u' ' + QLatin1String(units[unit]);
}

QString isolatedBytes(double bytes)
{
    // U+2066 fixes the direction as left to right, where isolatedText would look for a strong
    // character; a size starts with digits, which are not strong.
    return QChar(0x2066) + formatBytes(bytes) + QChar(0x2069);
}

const std::vector<PlanRow> &planRows()
{
    static const std::vector<PlanRow> rows = {
        {"max_active_ports", PlanFormat::count},
        {"daily_ports", PlanFormat::count},
        {"port_max_members", PlanFormat::count},
        {"storage_bytes", PlanFormat::bytes},
        {"daily_invites", PlanFormat::count},
        {"daily_requests", PlanFormat::count},
        {"open_requests", PlanFormat::count},
        {"portfolio_max_projects", PlanFormat::count},
        {"portfolio_project_max_photos", PlanFormat::count},
        {"portfolio_max_featured", PlanFormat::count},
        {"portfolio_max_skills", PlanFormat::count},
        {"portfolio_analytics_days", PlanFormat::days},
        {"portfolio_analytics_sources", PlanFormat::flag},
    };
    return rows;
}

const std::vector<std::string_view> &usageKeys()
{
    // Filled once from usageLabels, so keys and labels cannot drift apart. The views point at
    // string literals and stay valid.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> out;
        for (const Labelled &row : usageLabels())
            out.push_back(row.key);
        return out;
    }();
    return keys;
}

QString planLabel(const AppLocalizations &l10n, std::string_view key)
{
    return labelOf(planLabels(), l10n, key);
}

QString usageLabel(const AppLocalizations &l10n, std::string_view key)
{
    return labelOf(usageLabels(), l10n, key);
}

QString planValue(const AppLocalizations &l10n, const Json *value, PlanFormat format)
{
    // Flags must come before the null check: a missing flag reads as a dash, while a missing
    // number below means unlimited.
    if (format == PlanFormat::flag)
        return value && value->is_boolean() && value->get<bool>() ? QStringLiteral("✓") : dash;
    if (!value || value->is_null())
        return l10n.settingsUnlimited();
    if (!value->is_number())
        return dash;
    // Integers pass through a double too, which is exact up to 2^53. Days and counts then lose any
    // fraction: 2.9 reads as 2.
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return dash;
    switch (format) {
    case PlanFormat::bytes:
        return formatBytes(number);
    case PlanFormat::days:
        return l10n.commonDaysCount(qint64(number));
    default:
        return QString::number(qint64(number));
    }
}

bool premiumOf(const Json &account)
{
    if (!account.is_object())
        return false;
    const auto it = account.find("is_premium");
    // The kind is checked first because get<bool> throws on anything but a boolean; the number 1
    // or the text "true" is not premium.
    return it != account.end() && it->is_boolean() && it->get<bool>();
}

// Returns a copy, so the result may outlive the account it was read from.
Json limitsOf(const Json &account)
{
    if (!account.is_object())
        return Json::object();
    const auto it = account.find("limits");
    return it != account.end() && it->is_object() ? *it : Json::object();
}

std::optional<qint64> planNumber(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    // Unsigned values are capped before the cast, since one above INT64_MAX would turn negative.
    if (it->is_number_integer())
        return it->is_number_unsigned() ? qint64(std::min<quint64>(it->get<quint64>(), quint64(INT64_MAX))) : it->get<qint64>();
    const double number = it->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // 9.2e18 lies just below 2^63, about 9.223e18, so the cast stays in range: 1e30 gives
    // 9200000000000000000 and -2.7 gives -2.
    return qint64(std::trunc(std::clamp(number, -9.2e18, 9.2e18)));
}

} // namespace velmora
