#pragma once

#include "core/network/json_read.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

class AppLocalizations;

// A byte count with a unit: below 10 one decimal unless whole, otherwise rounded; B to TB.
QString formatBytes(double bytes);

// formatBytes isolated as left-to-right text, for a size inside a sentence of either direction.
QString isolatedBytes(double bytes);

// How a plan value is written.
enum class PlanFormat { count, bytes, days, flag };

// One row of the plan comparison.
struct PlanRow {
    std::string_view key;
    PlanFormat format;
};

// The comparison rows, in order.
const std::vector<PlanRow> &planRows();
// The limit keys of the usage bars, in order; the first one, storage, is written in bytes.
const std::vector<std::string_view> &usageKeys();

// The labels of a comparison row and of a usage bar; an unlisted key is returned as it is.
QString planLabel(const AppLocalizations &l10n, std::string_view key);
QString usageLabel(const AppLocalizations &l10n, std::string_view key);

// One cell of the comparison. A value of a kind the format cannot write reads "—".
QString planValue(const AppLocalizations &l10n, const Json *value, PlanFormat format);

// The account object's "is_premium" when it is the JSON true; anything else is not premium.
bool premiumOf(const Json &account);
// The account object's "limits" when it is an object, else an empty object.
Json limitsOf(const Json &account);

// A used amount or a limit of an object: a number truncated to an integer, none for anything
// else (absent, null, a value of another kind), never failing.
std::optional<qint64> planNumber(const Json &object, std::string_view key);

} // namespace velmora
