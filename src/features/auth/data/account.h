#pragma once

#include "core/network/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// The signed-in user as "/auth/me/" describes it. The object is kept whole (the
// session record stores it) and every property is read from it on access.
class Account {
public:
    // Throws JsonTypeError when the value is not an object or one of the
    // properties below has a value of another kind: such an account is never kept.
    explicit Account(Json json);

    const Json &json() const { return m_json; }

    qint64 id() const;
    QString username() const;
    QString fullName() const;
    QString firstName() const;
    QString lastName() const;
    std::optional<QString> photo() const; // the address of the photo
    QString language() const;             // a language code
    bool isVerified() const;
    bool isPremium() const;
    bool phoneVerified() const;
    bool hasTelegram() const;
    // When the user name may be changed again.
    std::optional<QDateTime> usernameChangeAt() const;

    // The full name when it is not empty (blanks count as a name), else the user name.
    QString displayName() const;
    // A copy whose "language" is the code: replaced where it stands, or added last.
    Account withLanguage(const QString &code) const;

    bool operator==(const Account &other) const { return m_json == other.m_json; }

private:
    Json m_json;
};

} // namespace velmora
