#pragma once

#include <QStringView>

#include <memory>

namespace velmora {
class AppLocalizations;
}

namespace velmora::l10n_detail {

// The catalogue of a bare language code, or null when no data file gives that
// language. Generated with the language classes.
std::unique_ptr<AppLocalizations> makeCatalogue(QStringView code);

} // namespace velmora::l10n_detail
