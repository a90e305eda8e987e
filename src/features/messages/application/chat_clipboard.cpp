/*
 * Moves content between the system clipboard and a chat. On the way in, readClipboard sorts copied
 * files by extension or writes a copied bitmap to a private file, and whoever takes that file
 * hands its path to releasePasted when done with it. On the way out, copyImage and copyDocument
 * are coroutines that fetch first and touch the clipboard only as their last step. These three
 * catch std::exception, log it and answer an empty or false result.
 */
#include "features/messages/application/chat_clipboard.h"

#include "core/debug_log.h"
#include "core/network/image_bytes.h"
#include "core/network/no_cookie_jar.h"
#include "core/platform/file_picker.h"
#include "core/storage/private_folder.h"
#include "features/ports/data/document_download.h"

#include <QBuffer>
#include <QCoroNetwork>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <stdexcept>

namespace velmora {

namespace {

// The transfer timeout counts time without any bytes moving, so a slow but steady download may
// take longer than this in total.
constexpr std::chrono::seconds stallLimit{30};

// An image of another site: no credentials, no cookies, held to the image limits.
QCoro::Task<QByteArray> fetchPublic(QUrl url)
{
    QNetworkAccessManager http;
    refuseCookies(http);
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", ApiClient::clientAgent().toUtf8());
    // Follows redirects, but not one that leads from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(std::chrono::milliseconds(stallLimit).count()));
    // Declared after the manager and so destroyed before it: a reply is a child of its manager,
    // and in the other order it would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    const auto tooLarge = capReplySize(reply.get(), ImageLimits::maxBytes);
    co_await reply.get();
    // Without a response the attribute is missing and toInt gives 0, which the range test below
    // refuses.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first, so an oversized reply gets this message whatever error or status it also
    // carries.
    if (*tooLarge)
        throw std::runtime_error("the image is too large");
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw std::runtime_error(QStringLiteral("the image could not be fetched: %1 %2")
                                     .arg(status)
                                     .arg(reply->errorString())
                                     .toStdString());
    co_return reply->readAll();
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

const QStringList imageExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("webp"), QStringLiteral("gif")};

std::optional<QString> ClipboardContent::imagePath() const
{
    if (images.isEmpty())
        return std::nullopt;
    return images.first();
}

bool isImagePath(const QString &path)
{
    // With no point lastIndexOf gives -1 and mid(0) is the whole path: "png" alone passes,
    // "/tmp/png" does not.
    const qsizetype dot = path.lastIndexOf(u'.');
    return imageExtensions.contains(path.mid(dot + 1).toLower());
}

ClipboardContent readClipboard(const engine::Clipboard &clipboard)
{
    try {
        ClipboardContent content;
        const QStringList files = clipboard.files();
        // Files take precedence: when there are any, a bitmap offered beside them is not written
        // to disk.
        if (!files.isEmpty()) {
            for (const QString &path : files)
                (isImagePath(path) ? content.images : content.files) << path;
            return content;
        }
        const QByteArray png = clipboard.imagePng();
        if (png.isEmpty())
            return {};
        // Each paste gets a new folder, because releasePasted removes the folder of the path it is
        // given.
        content.images << writePrivateFile(makePrivateFolder(), QStringLiteral("pasted.png"), png);
        content.fromBitmap = true;
        return content;
    } catch (const std::exception &error) {
        logFailure("readClipboard", error);
        return {};
    }
}

void releasePasted(const QString &path)
{
    removePrivateFolderOf(path);
}

QCoro::Task<bool> copyImage(ApiClient &client, engine::Clipboard &clipboard, QString address)
{
    try {
        QByteArray bytes;
        if (auto target = apiTargetOf(client, address)) {
            // Started apart from the co_await: the compiler mishandles temporaries there.
            auto fetching = client.bytes(target->path, std::move(target->query));
            bytes = co_await std::move(fetching);
        } else {
            const QUrl url(address);
            // Schemes such as file: or data: end here, before a request is made.
            if (!isWebAddress(url))
                co_return false;
            auto fetching = fetchPublic(url);
            bytes = co_await std::move(fetching);
        }
        // fetchPublic has its own cap; this check holds the API branch to the same limit.
        if (bytes.size() > ImageLimits::maxBytes)
            co_return false;
        const QImage frame = decodeImage(bytes);
        if (frame.isNull())
            co_return false;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG"))
            co_return false;
        co_return clipboard.setImagePng(png);
    } catch (const std::exception &error) {
        logFailure("copyImage", error);
        co_return false;
    }
}

QCoro::Task<bool> copyDocument(ApiClient &client, engine::Clipboard &clipboard, MentionedDocument doc)
{
    try {
        auto downloading = downloadDocument(client, doc.name, QStringLiteral("/ports/documents/%1/download/").arg(doc.id));
        const QString path = co_await std::move(downloading);
        // The clipboard gets the path, not the bytes, so the file has to stay on disk for a later
        // paste and is not removed here.
        co_return clipboard.setFiles({path});
    } catch (const std::exception &error) {
        logFailure("copyDocument", error);
        co_return false;
    }
}

engine::FileTypeFilter imageTypeGroup(const QString &label)
{
    return FileTypes::images(label);
}

} // namespace velmora
