#pragma once

#include "core/network/json_read.h"

#include <QMap>
#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Every failure of a call to the service: an error status, or no usable answer at all.
class ApiException : public std::exception {
public:
    // Field name → that field's first message, in the order of the error body.
    using FieldErrors = std::vector<std::pair<QString, QString>>;

    ApiException(int statusCode, QString code, QString message = QString(), FieldErrors fieldErrors = {},
                 Json body = Json::object());

    // No answer: connection failure, time-out, an answer that cannot be read.
    static ApiException network();
    // A local file to upload cannot be opened or read.
    static ApiException file();
    // An answer read as JSON that grew beyond JsonRead::maxBodyBytes; it was not read to the end.
    static ApiException tooLarge();
    // An answer outside 200..299. `body` is the decoded body: JSON, the raw text
    // as a JSON string when it was not JSON, or null when it was empty.
    // The body is taken over, never copied: an error body may be large.
    static ApiException fromBody(int statusCode, Json body);
    // The machine code of a bare status.
    static QString codeOfStatus(int statusCode);

    int statusCode() const { return m_statusCode; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const FieldErrors &fieldErrors() const { return m_fieldErrors; }
    // The first message of one field, "" when it has none.
    QString fieldError(const QString &field) const;
    // The first message of every field, by field.
    QMap<QString, QString> firstFieldErrors() const;
    const Json &body() const { return *m_body; }

    // "ApiException(<status>, <code>, <message>)"
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    QString m_code;
    QString m_message;
    FieldErrors m_fieldErrors;
    std::shared_ptr<const Json> m_body; // shared: exceptions are copied on their way up
    std::string m_what;
};

} // namespace velmora
