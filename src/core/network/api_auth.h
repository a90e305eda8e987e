#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

// What the REST client needs of the session: the tokens, read as each request
// is built, and the two ways a token refresh changes the session.
class ApiAuth {
public:
    virtual ~ApiAuth() = default;

    virtual std::optional<QString> accessToken() const = 0;
    virtual std::optional<QString> refreshToken() const = 0;
    // Replaces the access token, and the refresh token when one came; completes once stored.
    virtual QCoro::Task<void> saveTokens(QString access, std::optional<QString> refresh) = 0;
    // Ends the session locally: the service rejected the refresh token.
    virtual QCoro::Task<void> clear() = 0;
};

} // namespace velmora
