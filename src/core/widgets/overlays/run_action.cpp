/*
 * Runs a service call for a widget and turns the outcome into a toast, a phone prompt and a bool.
 * The public functions hand over to coroutines that take their arguments by value, so the caller's
 * references may end while a call is suspended. The widget is held in a QPointer and tested after
 * a wait before it is used again.
 */
#include "core/widgets/overlays/run_action.h"

#include "core/layout/widget_scope.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/toast.h"
#include "l10n/app_localizations.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace velmora {

namespace {

// A catalogue of its own, so that a language change during the call cannot pull it away.
std::shared_ptr<const AppLocalizations> catalogueOf(const QWidget *context)
{
    const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(context);
    if (!l10n)
        throw std::logic_error("runAction: no catalogue above this widget");
    return std::shared_ptr<const AppLocalizations>(lookupAppLocalizations(l10n->localeName()));
}

QCoro::Task<bool> run(QPointer<QWidget> context, ServiceAction action, std::optional<QString> success)
{
    // Taken before the action starts: afterwards the widget may be gone, and a missing catalogue
    // throws before any request is made.
    const std::shared_ptr<const AppLocalizations> l10n = catalogueOf(context);
    std::optional<ApiException> failure;
    try {
        co_await action();
    } catch (const ApiException &error) {
        // Kept for later because co_await is not allowed inside a catch block. Other exception
        // types pass through to whoever awaits the task.
        failure = error;
    }
    if (!failure) {
        if (context && success)
            showToast(context, *success, ToastTone::success);
        co_return true;
    }
    if (!context)
        co_return false;
    const QString text = errorText(*l10n, *failure);
    // The answer stays false even if the user goes on to the settings; the action is not run
    // again.
    if (failure->code() == QLatin1String("phone_required")) {
        co_await askPhone(context, text);
        co_return false;
    }
    showToast(context, text, ToastTone::error);
    co_return false;
}

QCoro::Task<void> ask(QPointer<QWidget> context, std::shared_ptr<const AppLocalizations> l10n, QString message)
{
    const bool open = co_await showConfirm(context, l10n->phoneRequiredTitle(), message, l10n->phoneRequiredAction(),
                                           l10n->cancel());
    if (!open || !context)
        co_return;
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(QString::fromLatin1(securitySettingsRoute));
    else
        qWarning() << "askPhone: no navigator for" << securitySettingsRoute;
}

} // namespace

QCoro::Task<bool> runAction(QWidget *context, const ServiceAction &action, std::optional<QString> success)
{
    return run(QPointer<QWidget>(context), action, std::move(success));
}

QCoro::Task<void> askPhone(QWidget *context, const QString &message)
{
    // Not a coroutine itself, so a missing catalogue throws straight from this call, not through
    // the task.
    return ask(QPointer<QWidget>(context), catalogueOf(context), message);
}

} // namespace velmora
