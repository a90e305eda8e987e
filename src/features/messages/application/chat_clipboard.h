#pragma once

// What a paste brings (copied files, or a copied bitmap saved as a file), copying a message's
// image or a mentioned document to the clipboard, and the file-dialog filter of images.
#include "core/network/api_client.h"
#include "features/messages/data/message.h"
#include "velmora/engine/plugins.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace velmora {

// What a paste brings.
struct ClipboardContent {
    QStringList images; // local image files, in the clipboard's order
    QStringList files;  // the other local files, in the clipboard's order
    bool fromBitmap = false; // images holds the one file written for a pasted bitmap

    std::optional<QString> imagePath() const;
    bool isEmpty() const { return images.isEmpty() && files.isEmpty(); }
    bool operator==(const ClipboardContent &) const = default;
};

// png, jpg, jpeg, webp and gif.
extern const QStringList imageExtensions;

// The text after the last "." (the whole path without one), lower-cased, is an image extension.
bool isImagePath(const QString &path);

// The copied files, split into images and others; else a copied bitmap, written as
// "pasted.png" into a private folder of its own; else nothing. Never fails: what cannot
// be read counts as empty.
ClipboardContent readClipboard(const engine::Clipboard &clipboard);

// Removes the private folder of a pasted bitmap once it is sent or dropped (they all go at
// exit). Any other path is left alone.
void releasePasted(const QString &path);

// Puts the image at `address` on the clipboard as a PNG of its first frame. A path or an
// address of the API origin is fetched with the session's credentials, any other http(s)
// address without; the image limits of the cache apply. False on any failure, the clipboard
// then unchanged.
QCoro::Task<bool> copyImage(ApiClient &client, engine::Clipboard &clipboard, QString address);

// Downloads the document into a private folder and puts that file on the clipboard; the
// clipboard's own answer, false on any failure.
QCoro::Task<bool> copyDocument(ApiClient &client, engine::Clipboard &clipboard, MentionedDocument doc);

// The open-file dialog's filter of the image files above, named label.
engine::FileTypeFilter imageTypeGroup(const QString &label);

} // namespace velmora
