/*
 * Reads the SVG text out of a data URI and hands it on only if it holds nothing but simple
 * drawing. svgOfDataUri checks length and characters, splits the head from the content, undoes
 * base64 or percent-encoding, and decodes the bytes by charset, through Qt where it knows the name
 * and through ICU otherwise. The decoded text then has to pass isPlainSvg, which walks the whole
 * document. A failure at any step gives an empty optional.
 */
#include "features/settings/data/qr_svg.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unicode/ucnv.h>

#include <memory>

namespace velmora {

namespace {

const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");

// A list of what is allowed, so an element nobody thought of, such as image, use or style, is
// refused. Names are matched with their case.
bool isShapeElement(QStringView name)
{
    static const QSet<QString> shapes = {
        QStringLiteral("svg"),      QStringLiteral("g"),        QStringLiteral("path"),    QStringLiteral("rect"),
        QStringLiteral("circle"),   QStringLiteral("ellipse"),  QStringLiteral("line"),    QStringLiteral("polyline"),
        QStringLiteral("polygon"),  QStringLiteral("title"),    QStringLiteral("desc"),
    };
    return shapes.contains(name.toString());
}

// "url(" that does not point at "#…" inside the document.
bool namesOutside(QStringView value)
{
    // Lower case first, so "URL(" is found as well. Every occurrence is looked at, past white
    // space and quotes: url( '#a') stays inside, url(a.png) does not.
    const QString folded = value.toString().toLower();
    for (qsizetype at = folded.indexOf(QLatin1String("url(")); at >= 0;
         at = folded.indexOf(QLatin1String("url("), at + 4)) {
        qsizetype i = at + 4;
        while (i < folded.size() && (folded[i].isSpace() || folded[i] == u'"' || folded[i] == u'\''))
            ++i;
        // A value that ends right after "url(" counts as pointing outside.
        if (i >= folded.size() || folded[i] != u'#')
            return true;
    }
    return false;
}

// Bytes in a charset that Qt's own decoders do not name go through ICU, which fails on bad input.
std::optional<QString> decodeWithIcu(const QByteArray &bytes, const QByteArray &charset)
{
    UErrorCode status = U_ZERO_ERROR;
    // The pointer closes the converter on each of the returns below.
    std::unique_ptr<UConverter, void (*)(UConverter *)> converter(ucnv_open(charset.constData(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    // By default ICU puts a substitute character for bad bytes; this callback makes it stop with
    // an error instead.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Room for two UTF-16 units per byte and 16 more. If that were too little, ICU would report an
    // overflow, which is a failure below. The limit on the URI keeps both sizes well within
    // int32_t.
    QString out(bytes.size() * 2 + 16, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.truncate(length);
    return out;
}

std::optional<QString> decodeText(const QByteArray &bytes, const QByteArray &charset)
{
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    // The System encoding depends on the machine, so its name is left to ICU.
    if (encoding && *encoding != QStringConverter::System) {
        // Stateless makes a sequence cut off at the end an error, where a stateful decoder would
        // wait for more bytes.
        QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    return decodeWithIcu(bytes, charset);
}

} // namespace

bool isPlainSvg(const QString &svg)
{
    QXmlStreamReader reader(svg);
    // With namespaces resolved, an element is judged by its namespace and local name, whatever
    // prefix it is written with.
    reader.setNamespaceProcessing(true);
    bool root = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        case QXmlStreamReader::StartElement: {
            if (reader.namespaceUri() != svgNamespace || !isShapeElement(reader.name()))
                return false;
            if (!root && reader.name() != QLatin1String("svg"))
                return false;
            root = true;
            // The name is the local one, so xlink:href is caught like href. Any href is refused,
            // even one to "#a"; only url() may point inside.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                if (attribute.name() == QLatin1String("href") || namesOutside(attribute.value()))
                    return false;
            break;
        }
        default:
            break;
        }
    }
    // The loop also ends on a parse error, and text without any element has no root, so both are
    // checked here.
    return root && !reader.hasError();
}

std::optional<QString> svgOfDataUri(const QString &uri)
{
    if (uri.size() > maxSvgDataUri || !uri.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    // The first comma ends the head; later ones belong to the content.
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // A data URI is ASCII; anything else is not one.
    const QString head = uri.mid(5, comma - 5);
    const QString content = uri.mid(comma + 1);
    // Covers head and content, which also makes the toLatin1 calls below lossless.
    for (const QChar c : uri)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return std::nullopt;

    bool base64 = false;
    QByteArray charset = "US-ASCII";
    const QStringList params = head.split(u';');
    // Starts at 1 because the first part is the media type, which is not looked at. In
    // "image/svg+xml;charset=utf-8;base64" the loop sees the last two parts.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QString param = params[i].trimmed();
        // "base64" counts only as the last parameter; earlier it is passed over.
        if (i == params.size() - 1 && param.compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0) {
            base64 = true;
        } else if (param.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            // Skips the 8 characters of "charset=". The size check below keeps a lone quote from
            // being taken as both the opening and the closing one. If several are given, the last
            // one holds.
            charset = QByteArray::fromPercentEncoding(param.mid(8).toLatin1());
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
        }
    }

    QByteArray bytes;
    if (base64) {
        // Without the abort flag Qt would skip characters that are not base64 and return altered
        // bytes.
        auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        bytes = std::move(*decoded);
    } else {
        bytes = QByteArray::fromPercentEncoding(content.toLatin1());
    }
    auto text = decodeText(bytes, charset);
    // The check runs on the decoded text, the same string that is returned, so the charset cannot
    // hide anything from it.
    if (!text || !isPlainSvg(*text))
        return std::nullopt;
    return text;
}

} // namespace velmora
