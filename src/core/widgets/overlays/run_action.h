#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

using ServiceAction = std::function<QCoro::Task<void>()>;

// Runs one change on the service and shows its outcome: the success text as a toast, an
// ApiException as an error toast (or, for "phone_required", the offer to open the security
// settings). True when the action completed; any other error is passed on unchanged.
// Nothing is shown once context is gone.
QCoro::Task<bool> runAction(QWidget *context, const ServiceAction &action, std::optional<QString> success = std::nullopt);

// The prompt for "phone_required": on confirm, the security settings page is pushed.
QCoro::Task<void> askPhone(QWidget *context, const QString &message);

inline constexpr const char *securitySettingsRoute = "/settings/security";

} // namespace velmora
