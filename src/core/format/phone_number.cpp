#include "core/format/phone_number.h"

#include "core/format/text_classes.h"
#include "modules/phone/phone_module_abi.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// The file that holds this code: the application library, or a program that carries the code
// itself (tests, tools).
struct OwnFile {
    QString path;
    bool isProgram = false;
};

OwnFile ownFile()
{
    Dl_info info{};
    link_map *map = nullptr;
    if (!dladdr1(reinterpret_cast<void *>(&ownFile), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    if (!map->l_name || !map->l_name[0])
        return {QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), true};
    // A relative name would be read against the working folder.
    const QFileInfo library(QFile::decodeName(map->l_name));
    return {library.isAbsolute() ? library.absoluteFilePath() : QString(), false};
}

// The module sits beside the library, or in ../lib of a program (as the host finds its libraries):
// an absolute path of our own, never one the loader searches for.
QString modulePath()
{
    const OwnFile own = ownFile();
    if (own.path.isEmpty())
        return {};
    const QString folder = QFileInfo(own.path).absolutePath() + (own.isProgram ? QStringLiteral("/../lib") : QString());
    return QDir::cleanPath(folder + QStringLiteral("/" VELMORA_PHONE_MODULE_FILE));
}

const VelmoraPhoneApi *openModule()
{
    const QString path = modulePath();
    if (path.isEmpty()) {
        qCritical().noquote() << "PhoneNumber: cannot find the file that holds this code, so no phone-number module; phone numbers will not parse";
        return nullptr;
    }
    // Never closed: what libphonenumber set up stays with the process.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCritical().noquote() << "PhoneNumber: cannot load" << path + QStringLiteral(":")
                              << QString::fromLocal8Bit(dlerror()) << "- phone numbers will not parse";
        return nullptr;
    }
    const auto entry = reinterpret_cast<VelmoraPhoneApiEntry>(dlsym(handle, VELMORA_PHONE_API_SYMBOL));
    const VelmoraPhoneApi *api = entry ? entry(VELMORA_PHONE_ABI_VERSION) : nullptr;
    if (!api || !api->parse || !api->formatAsTyped) {
        qCritical().noquote() << "PhoneNumber:" << path << "is not a phone-number module of this build; phone numbers will not parse";
        return nullptr;
    }
    return api;
}

// libphonenumber pulls in protobuf and abseil, whose static initialisers cost every start-up
// several milliseconds; the module that uses it is opened at the first phone number instead.
const VelmoraPhoneApi *phoneApi()
{
    static const VelmoraPhoneApi *const api = openModule();
    return api;
}

// region null: an international number.
std::optional<ParsedPhone> parsed(const std::string &input, const char *region)
{
    const VelmoraPhoneApi *api = phoneApi();
    VelmoraParsedPhone number{};
    if (!api || !api->parse(input.c_str(), region, &number))
        return std::nullopt;
    return ParsedPhone{QString::fromLatin1(number.region), QString::number(number.callingCode),
                       QString::fromLatin1(number.national)};
}

bool startsWithExitPrefix(const QString &text)
{
    return trimmedStart(text).startsWith(u"00");
}

// The national significant number as the country writes it, grouped the way it is typed: the
// as-you-type formatter groups partial numbers too, where whole-number formatting gives up.
QString nationalFormatting(const ParsedPhone &phone)
{
    const VelmoraPhoneApi *api = phoneApi();
    if (!api)
        return phone.nationalNumber;
    const std::string typed = '+' + phone.callingCode.toStdString() + phone.nationalNumber.toStdString();
    std::string out(64, '\0');
    size_t length = api->formatAsTyped(typed.c_str(), out.data(), out.size());
    if (length >= out.size()) {
        out.assign(length + 1, '\0');
        length = std::min(api->formatAsTyped(typed.c_str(), out.data(), out.size()), out.size() - 1);
    }
    out.resize(length);
    const QString international = QString::fromStdString(out);
    const QString prefix = u'+' + phone.callingCode;
    if (!international.startsWith(prefix))
        return phone.nationalNumber;
    qsizetype i = prefix.size();
    while (i < international.size() && !international.at(i).isDigit())
        ++i;
    return international.mid(i);
}

} // namespace

QString PhoneNumber::digits(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            out += c;
    }
    return out;
}

QString PhoneNumber::intlDigits(const QString &text)
{
    const QString all = digits(text);
    return startsWithExitPrefix(text) ? all.mid(2) : all;
}

std::optional<ParsedPhone> PhoneNumber::parseIntl(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    return parsed('+' + digits.toStdString(), nullptr);
}

std::optional<ParsedPhone> PhoneNumber::parse(const QString &text)
{
    const QString t = trimmedStart(text);
    const QString d = intlDigits(t);
    if (t.startsWith(u'+') || t.startsWith(u"00"))
        return parseIntl(d);
    if (d.size() < 10) {
        if (d.isEmpty())
            return std::nullopt;
        return parsed(d.toStdString(), defaultRegion);
    }
    return parseIntl(d);
}

QString PhoneNumber::normalize(const QString &text)
{
    if (const auto phone = parse(text))
        return u'+' + phone->callingCode + phone->nationalNumber;
    const QString all = digits(text);
    return all.isEmpty() ? QString() : u'+' + all;
}

QString PhoneNumber::formatInput(const QString &text)
{
    const QString d = intlDigits(text).left(maxDigits);
    if (const auto phone = parseIntl(d)) {
        const QString national = nationalFormatting(*phone);
        if (national.isEmpty())
            return u'+' + phone->callingCode;
        return u'+' + phone->callingCode + u' ' + national;
    }
    return u'+' + d;
}

int PhoneNumber::caretAfterDigits(const QString &text, int count)
{
    if (count <= 0)
        return text.startsWith(u'+') ? 1 : 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i)) && ++seen == count)
            return int(i + 1);
    }
    return int(text.size());
}

TextEditValue PhoneInputFormatter::formatEdit(const TextEditValue &, const TextEditValue &newValue) const
{
    const QString shown = PhoneNumber::formatInput(newValue.text);
    const int length = int(newValue.text.size());
    const int raw = newValue.selection.extent < 0 ? length : std::clamp(newValue.selection.extent, 0, length);

    int before = int(PhoneNumber::digits(newValue.text.left(raw)).size());
    if (startsWithExitPrefix(newValue.text))
        before = std::max(0, before - 2);

    const int caret = raw == length ? int(shown.size()) : PhoneNumber::caretAfterDigits(shown, before);
    return {shown, TextSelection::collapsed(caret)};
}

} // namespace velmora
