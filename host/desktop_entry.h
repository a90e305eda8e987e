#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace velmora::host {

// Reading and writing the few parts of desktop entry files that autostart needs.
namespace desktop_entry {

// One argument of an Exec line, quoted where the format requires it.
QString quoteExecArgument(const QString &argument);
// A whole Exec value (before the file's own string escaping).
QString execLine(const QStringList &arguments);
// The arguments of an Exec value; empty for a malformed one.
QStringList parseExecLine(const QString &exec);

// Escaping of string values inside the file (\\, \n, \t, \r, \s).
QString escapeValue(const QString &value);
QString unescapeValue(const QString &value);

// The keys of the [Desktop Entry] group, values unescaped.
QMap<QString, QString> readMainGroup(const QByteArray &contents);

} // namespace desktop_entry
} // namespace velmora::host
