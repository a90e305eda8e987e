/*
 * Turns a failed call into one exception value with a status, a machine code, a readable message
 * and per-field messages. Failures without a usable answer get status 0 and a fixed code. For an
 * error status, fromBody collects the field messages first, because both the code and the message
 * may fall back on them. The constructor then takes over the parts and renders the what() text
 * once.
 */
#include "core/network/api_exception.h"

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

// A non-empty text is itself; a list gives the first message of its first
// element only; anything else has none. Walked in a loop: a body may nest deeply.
std::optional<QString> firstMessage(const Json &value)
{
    const Json *at = &value;
    // Stops at an empty list, so [["a","b"],"c"] gives "a", but [[],"c"] gives nothing: later
    // siblings are not tried.
    while (at->is_array() && !at->empty())
        at = &at->front();
    if (!at->is_string())
        return std::nullopt;
    const auto &s = at->get_ref<const std::string &>();
    if (s.empty())
        return std::nullopt;
    return QString::fromStdString(s);
}

std::optional<QString> firstMessageOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : firstMessage(*it);
}

} // namespace

// m_what is built from the members, not the moved-from parameters, so it must stay declared after
// the status, code and message that toString reads.
ApiException::ApiException(int statusCode, QString code, QString message, FieldErrors fieldErrors, Json body)
    : m_statusCode(statusCode)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_fieldErrors(std::move(fieldErrors))
    , m_body(std::make_shared<const Json>(std::move(body)))
    , m_what(toString().toStdString())
{
}

ApiException ApiException::network()
{
    return ApiException(0, QStringLiteral("network"));
}

ApiException ApiException::file()
{
    return ApiException(0, QStringLiteral("file"));
}

ApiException ApiException::tooLarge()
{
    // Shares its code with a 413 answer; the status, 0 or 413, tells them apart.
    return ApiException(0, QStringLiteral("too_large"));
}

QString ApiException::codeOfStatus(int statusCode)
{
    switch (statusCode) {
    case 401:
        return QStringLiteral("unauthorized");
    case 403:
        return QStringLiteral("forbidden");
    case 404:
        return QStringLiteral("not_found");
    case 413:
        return QStringLiteral("too_large");
    case 429:
        return QStringLiteral("too_many_requests");
    default:
        // 503 gives "server", 418 gives "http_418".
        return statusCode >= 500 ? QStringLiteral("server") : QStringLiteral("http_%1").arg(statusCode);
    }
}

ApiException ApiException::fromBody(int statusCode, Json body)
{
    if (!body.is_object()) {
        QString message;
        if (body.is_string()) {
            const QString text = QString::fromStdString(body.get_ref<const std::string &>());
            // Longer text, from 200 UTF-16 units up, leaves the message empty.
            if (text.size() < 200)
                message = text;
        }
        return ApiException(statusCode, codeOfStatus(statusCode), message);
    }

    FieldErrors fields;
    for (const auto &[key, value] : body.items()) {
        if (key == "code" || key == "detail")
            continue;
        if (auto message = firstMessage(value))
            fields.emplace_back(QString::fromStdString(key), *message);
    }

    QString code;
    // An empty or non-text "code" counts as absent. Then {"email":["Taken"]} gives "validation"
    // with status 400, but "http_409" with 409.
    if (auto bodyCode = firstMessageOf(body, "code"))
        code = *bodyCode;
    else if (statusCode == 400 && !fields.empty())
        code = QStringLiteral("validation");
    else
        code = codeOfStatus(statusCode);

    QString message;
    if (auto detail = firstMessageOf(body, "detail")) {
        message = *detail;
    } else {
        // Without a detail, a form-wide message wins over the first field's, wherever it stands in
        // the body.
        const auto formWide = std::find_if(fields.begin(), fields.end(),
                                           [](const auto &f) { return f.first == QLatin1String("non_field_errors"); });
        if (formWide != fields.end())
            message = formWide->second;
        else if (!fields.empty())
            message = fields.front().second;
    }
    return ApiException(statusCode, code, message, std::move(fields), std::move(body));
}

QString ApiException::fieldError(const QString &field) const
{
    for (const auto &[name, message] : m_fieldErrors)
        if (name == field)
            return message;
    return QString();
}

QMap<QString, QString> ApiException::firstFieldErrors() const
{
    QMap<QString, QString> first;
    // QMap::insert would overwrite, so the check keeps the earliest message.
    for (const auto &[name, message] : m_fieldErrors)
        if (!first.contains(name))
            first.insert(name, message);
    return first;
}

QString ApiException::toString() const
{
    // The two texts go in through one arg call, so a "%3" inside the code is not taken for a
    // placeholder.
    return QStringLiteral("ApiException(%1, %2, %3)").arg(m_statusCode).arg(m_code, m_message);
}

} // namespace velmora
