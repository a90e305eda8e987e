/*
 * Writes one debug line per failure; the exception overload reads what() as UTF-8 and hands it on.
 */
#include "core/debug_log.h"

#include <QDebug>

namespace velmora {

void logFailure(const char *className, const QString &error)
{
    qDebug().noquote() << QLatin1String(className) + QStringLiteral(": ") + error;
}

void logFailure(const char *className, const std::exception &error)
{
    logFailure(className, QString::fromUtf8(error.what()));
}

} // namespace velmora
