#pragma once

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

// The path and query of an address below the client's origin: the origin itself in front, or
// a path with one leading "/". None for anything else (another host, "//host/…").
struct ApiTarget {
    QString path;
    Query query;
};
std::optional<ApiTarget> apiTargetOf(const ApiClient &client, QString url);

// Fetches a document's content with the user's credentials into a new private
// folder ("velmora_" + a unique suffix, 0700) as one file (0600) named
// safeFileName(name), and answers the file's path. `url` is a path below the API
// origin with one leading "/" (the origin itself in front is taken off); anything
// else fails as not found without a request. With `inlineView` the service is asked
// for a view in place ("inline=1"). A failed fetch makes no folder; a failure to
// write is a std::runtime_error. The folders of a run are removed when it quits.
QCoro::Task<QString> downloadDocument(ApiClient &client, QString name, QString url, bool inlineView = false);

// One safe file name: separators, reserved and control characters become "_",
// blanks around go, an empty name, "." and ".." become "file", and the name is cut
// to 255 UTF-8 bytes between characters, its extension kept.
QString safeFileName(const QString &name);

// "1023 B", "1.5 KB", "11 KB", "1024 GB".
QString fileSizeText(qint64 bytes);

// The address with "inline=1" in its query (asks the service for a view in place); a query it
// already has is kept, an "inline" in it replaced.
QString inlineAddress(const QString &url);

// Removes the private folders of this run, downloads among them (also done when the application quits).
void removeDownloadFolders();

} // namespace velmora
