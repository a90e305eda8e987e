#pragma once

#include <QString>
#include <exception>

namespace velmora {

// "<Class>: <error>" in the debug log, for services that must not raise.
void logFailure(const char *className, const QString &error);
void logFailure(const char *className, const std::exception &error);

} // namespace velmora
