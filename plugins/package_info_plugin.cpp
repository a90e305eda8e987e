/*
 * Answers with the program's name and version, both fixed when the program is compiled.
 */
#include "package_info_plugin.h"

#include "velmora_build_config.h"

namespace velmora::plugins {

QString PackageInfoPlugin::appName() const
{
    return QStringLiteral("Velmora");
}

QString PackageInfoPlugin::version() const
{
    return QStringLiteral(VELMORA_VERSION);
}

} // namespace velmora::plugins
