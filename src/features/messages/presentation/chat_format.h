#pragma once

// Small formatting helpers of the chat: day separators, file sizes, and the address and
// credentials of images fetched from the service.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace velmora {

class AppLocalizations;

// "Today", "Yesterday", else the date in the view's language (with the year outside this year).
// Days are counted on the local calendar, so a day of 23 or 25 hours is still one day.
QString dayLabel(const QWidget *context, const QDateTime &time,
                 const QDateTime &now = QDateTime::currentDateTime());
// Both fall on one local calendar day.
bool sameDay(const QDateTime &a, const QDateTime &b);
// Bytes, KB, MB or GB: one decimal below 10, whole numbers from 10.
QString fileSizeLabel(const AppLocalizations &l10n, qint64 bytes);

// The bearer header of the current session, empty when signed out. Hand it only to the image
// cache, which sends credentials to the API origin alone.
std::vector<std::pair<QByteArray, QByteArray>> authHeaders(const QWidget *context);

// A full http(s) address unchanged; a path behind `origin` (with one "/" between), kept only
// when the result still names the origin's scheme, host and port. Anything else is "".
QString absoluteUrl(const QString &url, const QString &origin);
// The same behind the API origin of the view's services.
QString absoluteUrl(const QWidget *context, const QString &url);

} // namespace velmora
