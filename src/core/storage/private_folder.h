#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// A new folder "velmora_" + a unique suffix in the system's temporary folder, open to the user
// alone (0700). The folders of a run are removed when the application quits at the latest.
// Throws std::runtime_error when it cannot be made.
QString makePrivateFolder();

// Writes the bytes as a new file of the user alone (0600) and answers its path; throws
// std::runtime_error when it cannot.
QString writePrivateFile(const QString &folder, const QString &name, const QByteArray &bytes);

// Removes the private folder that holds path (a file directly in it, or the folder itself);
// anything this run did not make is left alone. True when a folder went.
bool removePrivateFolderOf(const QString &path);

// Removes every private folder of this run.
void removePrivateFolders();

} // namespace velmora
