#pragma once

#include <QCoroTask>

class QWidget;

namespace velmora {

class SettingsApi;

// The change-password sheet; true when the password was changed.
QCoro::Task<bool> showPasswordSheet(QWidget *context, SettingsApi &api);

} // namespace velmora
