#pragma once

#include <QCoroTask>

class QWidget;

namespace velmora {

class SettingsApi;

// Links a phone number with its Telegram; true when linked.
QCoro::Task<bool> showPhoneLinkSheet(QWidget *context, SettingsApi &api);
// Unlinks the phone and its Telegram; true when unlinked.
QCoro::Task<bool> showPhoneUnlinkSheet(QWidget *context, SettingsApi &api, bool hasTelegram);

} // namespace velmora
