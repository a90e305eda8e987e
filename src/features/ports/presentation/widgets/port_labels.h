#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/views/status_badge.h"
#include "features/ports/data/port_models.h"

#include <QCoroTask>
#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace velmora {

class AppLocalizations;

// Labels of port values; an unknown status shows itself, an unknown role is a member, an unknown
// visibility is private.
QString portStatusLabel(const AppLocalizations &l10n, const QString &status);
QString portRoleLabel(const AppLocalizations &l10n, const QString &role);
QString portVisibilityLabel(const AppLocalizations &l10n, const QString &visibility);
QString portVisibilityHint(const AppLocalizations &l10n, const QString &visibility);
AppIcons portVisibilityIcon(const QString &visibility);

// The one colour of a port status wherever it is coloured.
QColor portStatusColor(const QString &status);
BadgeTone portStatusTone(const QString &status);

// The wire form of a date: yyyy-MM-dd from the date's own fields, the year padded to four digits.
QString dateText(const QDate &date);

// The local calendar day of the port's deadline; none when it does not read as a date.
std::optional<QDate> portDeadlineDay(const Port &port);
// An open port whose deadline day lies before today (a deadline of today is not late).
bool portIsLate(const Port &port, const QDate &today = QDate::currentDate());

// Text of the service set apart from the text around it, whatever its direction.
QString isolatedText(const QString &text);

// The status chosen in a sheet of "track", "risk" and "review"; none when dismissed.
QCoro::Task<std::optional<QString>> pickPortStatus(QWidget *context, QString current);

} // namespace velmora
