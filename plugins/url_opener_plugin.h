#pragma once

#include "velmora/engine/plugins.h"

#include <QObject>

namespace velmora::plugins {

// Opens addresses through the desktop's handlers (xdg-open and its portal behind QDesktopServices).
class UrlOpenerPlugin : public QObject, public engine::UrlOpener {
    Q_OBJECT
public:
    void open(const QUrl &url, Done done) override;
};

} // namespace velmora::plugins
