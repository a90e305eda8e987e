#include "url_opener_plugin.h"

#include <QDesktopServices>
#include <QTimer>

namespace velmora::plugins {

void UrlOpenerPlugin::open(const QUrl &url, Done done)
{
    const bool ok = QDesktopServices::openUrl(url);
    // Callers expect the answer on a later turn, as from an asynchronous desktop.
    QTimer::singleShot(0, this, [done = std::move(done), ok] {
        if (done)
            done(ok);
    });
}

} // namespace velmora::plugins
