/*
 * Reads and writes text, images and copied files on the system clipboard. Each method fetches the
 * clipboard anew through one helper and treats a missing one as empty when reading, or as nothing
 * done when writing. The setters that need more than plain text build a QMimeData first and hand
 * it over only when complete, so rejected input leaves the previous contents in place.
 */
#include "clipboard_plugin.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace velmora::plugins {

namespace {

QClipboard *clipboard()
{
    // QGuiApplication::clipboard() needs a GUI application, so under a plain QCoreApplication, or
    // none, this gives null.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // Addresses that are not local files are dropped, so a mixed list gives a shorter result.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

QString ClipboardPlugin::text() const
{
    QClipboard *board = clipboard();
    return board ? board->text() : QString();
}

QStringList ClipboardPlugin::files() const
{
    QClipboard *board = clipboard();
    const QMimeData *data = board ? board->mimeData() : nullptr;
    if (!data)
        return {};
    if (data->hasFormat(QLatin1String(gnomeCopiedFiles))) {
        // "copy" or "cut" on the first line, then one address a line.
        QList<QUrl> urls;
        const QList<QByteArray> lines = data->data(QLatin1String(gnomeCopiedFiles)).split('\n');
        // Starts at 1 to pass over the line with the verb; cut and copied files are reported
        // alike.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.isEmpty())
                urls << QUrl::fromEncoded(line);
        }
        // When this format yields no local path, the ordinary address list below still gets its
        // chance.
        if (const QStringList paths = localPaths(urls); !paths.isEmpty())
            return paths;
    }
    return data->hasUrls() ? localPaths(data->urls()) : QStringList();
}

QByteArray ClipboardPlugin::imagePng() const
{
    QClipboard *board = clipboard();
    const QMimeData *data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The clipboard may offer an image that does not convert to a QImage; that reads as no image.
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

void ClipboardPlugin::setText(const QString &text)
{
    if (QClipboard *board = clipboard())
        board->setText(text);
}

void ClipboardPlugin::setSecretText(const QString &text)
{
    QClipboard *board = clipboard();
    if (!board)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    // The hint travels beside the text in the same object, so an ordinary paste still works.
    data->setData(QString::fromLatin1(passwordManagerHint), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data, so it must not be deleted here.
    board->setMimeData(data);
}

bool ClipboardPlugin::setImagePng(const QByteArray &png)
{
    QClipboard *board = clipboard();
    const QImage image = QImage::fromData(png);
    // Bytes that do not decode to an image leave the clipboard as it was.
    if (!board || image.isNull())
        return false;
    auto *data = new QMimeData;
    data->setImageData(image);
    board->setMimeData(data);
    return true;
}

bool ClipboardPlugin::setFiles(const QStringList &paths)
{
    QClipboard *board = clipboard();
    if (!board || paths.isEmpty())
        return false;
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const QString &path : paths) {
        // One relative path rejects the whole list, before the clipboard is touched.
        if (!QDir::isAbsolutePath(path))
            return false;
        const QUrl url = QUrl::fromLocalFile(path);
        urls << url;
        copied += '\n' + url.toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setData(QLatin1String(gnomeCopiedFiles), copied);
    board->setMimeData(data);
    return true;
}

} // namespace velmora::plugins
