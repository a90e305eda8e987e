#pragma once

#include <QString>
#include <exception>

namespace velmora {

class AppLocalizations;

// The one line shown for a caught error: the service's own message when it
// sent one, else a text chosen by the error's code. Never empty.
QString errorText(const AppLocalizations &l10n, const std::exception &error);
QString errorText(const AppLocalizations &l10n, const std::exception_ptr &error);

} // namespace velmora
