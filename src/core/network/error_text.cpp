/*
 * Turns a caught error into the text to show for it. The pointer overload unwraps its exception
 * and passes it to the reference overload, which prefers a message over a code.
 */
#include "core/network/error_text.h"

#include "core/network/api_exception.h"
#include "l10n/app_localizations.h"

namespace velmora {

QString errorText(const AppLocalizations &l10n, const std::exception &error)
{
    const auto *api = dynamic_cast<const ApiException *>(&error);
    // Errors of other types carry no code to choose by.
    if (!api)
        return l10n.errGeneric();
    if (!api->message().isEmpty())
        return api->message();
    const QString &code = api->code();
    if (code == QLatin1String("network"))
        return l10n.errNetwork();
    if (code == QLatin1String("unauthorized"))
        return l10n.errUnauthorized();
    if (code == QLatin1String("forbidden"))
        return l10n.errForbidden();
    if (code == QLatin1String("not_found"))
        return l10n.errNotFound();
    if (code == QLatin1String("too_many_requests"))
        return l10n.errTooManyRequests();
    if (code == QLatin1String("server"))
        return l10n.errServer();
    return l10n.errGeneric();
}

QString errorText(const AppLocalizations &l10n, const std::exception_ptr &error)
{
    // Rethrowing is how the exception behind the pointer is reached. A null pointer, or something
    // thrown that is no std::exception, ends at the generic text below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(l10n, e);
    } catch (...) {
    }
    return l10n.errGeneric();
}

} // namespace velmora
