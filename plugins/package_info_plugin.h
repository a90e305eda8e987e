/*
 * Declares the package-info plug-in, which holds no state and answers two const queries.
 */
#pragma once

#include "velmora/engine/plugins.h"

namespace velmora::plugins {

class PackageInfoPlugin : public engine::PackageInfo {
public:
    QString appName() const override;
    QString version() const override;
};

} // namespace velmora::plugins
