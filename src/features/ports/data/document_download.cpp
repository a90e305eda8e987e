/*
 * Turns a document address into a private local file and shapes the names, sizes and addresses
 * that go with it. downloadDocument first has apiTargetOf split the address into a path and a
 * query, then awaits the bytes from the client, and last writes them under the name that
 * safeFileName returns. An address that apiTargetOf refuses ends the download before the client is
 * asked. The text helpers keep no state between calls.
 */
#include "features/ports/data/document_download.h"

#include "core/network/api_exception.h"
#include "core/storage/private_folder.h"

#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace velmora {

namespace {

constexpr qsizetype maxNameBytes = 255;

// The last `bytes` UTF-8 bytes or fewer of the text's start, ending between two characters.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    // toNextBoundary answers -1 after the end, which stops the loop. Stepping by grapheme keeps a
    // letter together with its combining marks, so the result can be shorter than the limit.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (text.left(at).toUtf8().size() > bytes)
            break;
        kept = at;
    }
    return text.left(kept);
}

} // namespace

std::optional<ApiTarget> apiTargetOf(const ApiClient &client, QString url)
{
    const QString origin = client.origin();
    // The slash belongs to the test so that a longer host which merely begins with the origin
    // doesn't match. It stays in the text as the start of the path.
    if (url.startsWith(origin + u'/'))
        url.remove(0, origin.size());
    // A text starting with "//" would parse as a host rather than a path, so it is refused before
    // QUrl sees it.
    if (!url.startsWith(u'/') || url.startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl parsed(url);
    if (!parsed.isValid() || !parsed.scheme().isEmpty() || !parsed.host().isEmpty())
        return std::nullopt;
    // The path keeps its percent escapes while the query items are decoded. A fragment is dropped,
    // and repeated keys stay separate entries.
    ApiTarget target{parsed.path(QUrl::FullyEncoded), {}};
    for (const auto &[key, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded))
        target.query.emplace_back(key, value.toStdString());
    return target;
}

// The name and address are taken by value because the coroutine outlives the call; the client is a
// reference and must live until the task ends.
QCoro::Task<QString> downloadDocument(ApiClient &client, QString name, QString url, bool inlineView)
{
    auto target = apiTargetOf(client, url);
    if (!target)
        throw ApiException(404, ApiException::codeOfStatus(404));
    if (inlineView) {
        // An "inline" already in the address goes first, so the request carries the key once, with
        // the value 1.
        std::erase_if(target->query, [](const auto &entry) { return entry.first == u"inline"; });
        target->query.emplace_back(QStringLiteral("inline"), "1");
    }
    const QByteArray content = co_await client.bytes(target->path, std::move(target->query));

    co_return writePrivateFile(makePrivateFolder(), safeFileName(name), content);
}

QString safeFileName(const QString &name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || reserved.contains(c))
            c = u'_';
    }
    // Trimming follows the replacement, so a name of one tab becomes "_", while a name of spaces
    // alone becomes "file".
    out = out.trimmed();
    if (out.isEmpty() || out == u"." || out == u"..")
        return QStringLiteral("file");
    if (out.toUtf8().size() <= maxNameBytes)
        return out;
    // Too long for a file system: cut the stem, keep the extension when it leaves room for one.
    const qsizetype dot = out.lastIndexOf(u'.');
    // A dot in first place starts no extension, so ".profile" counts as all stem.
    const QString extension = dot > 0 ? out.mid(dot) : QString();
    const qsizetype extensionBytes = extension.toUtf8().size();
    if (extension.isEmpty() || extensionBytes >= maxNameBytes / 2)
        return cutToBytes(out, maxNameBytes);
    // For 300 ASCII letters and ".pdf" the stem is cut to 251 bytes, which makes 255 with the
    // extension. An extension of 127 bytes or more is cut along with the rest above.
    return cutToBytes(out.left(dot), maxNameBytes - extensionBytes) + extension;
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // The step stops at GB, so larger sizes show as a growing number of GB.
    while (value >= 1024 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    // One decimal appears only below 10 and only for a fraction: 1536 bytes give "1.5 KB", 2048
    // give "2 KB".
    const QString number = value < 10 && value != std::floor(value) ? QString::number(value, 'f', 1)
                                                                    : QString::number(std::round(value), 'f', 0);
    return number + u' ' + QLatin1String(units[unit]);
}

QString inlineAddress(const QString &url)
{
    QUrl address(url);
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("inline"));
    query.addQueryItem(QStringLiteral("inline"), QStringLiteral("1"));
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}

void removeDownloadFolders()
{
    removePrivateFolders();
}

} // namespace velmora
