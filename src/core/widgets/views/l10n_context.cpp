/*
 * Ties a text catalogue to a root widget and finds it again from the views below, by handing each
 * call to WidgetScope.
 */
#include "core/widgets/views/l10n_context.h"

#include "core/layout/widget_scope.h"
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace velmora {

void L10nContext::provide(const QWidget *root, const AppLocalizations *catalogue)
{
    WidgetScope<const AppLocalizations>::provide(root, catalogue);
}

void L10nContext::withdraw(const QWidget *root, const AppLocalizations *catalogue)
{
    WidgetScope<const AppLocalizations>::withdraw(root, catalogue);
}

const AppLocalizations *L10nContext::find(const QWidget *view)
{
    return WidgetScope<const AppLocalizations>::find(view);
}

// Throws where find returns null, so code that may run before its view is placed should call find.
const AppLocalizations &L10nContext::l10n(const QWidget *view)
{
    if (const AppLocalizations *catalogue = find(view))
        return *catalogue;
    throw std::logic_error("L10nContext: no catalogue above this widget");
}

} // namespace velmora
