/*
 * Keeps the account as the JSON object the service sent and reads each property from it on
 * request, so the getters and the stored session record share one source. The constructor calls
 * most getters once as a check, which is why callers can use those later without a handler. An
 * account never changes in place; a new language gives a new account.
 */
#include "features/auth/data/account.h"

namespace velmora {

Account::Account(Json json) : m_json(std::move(json))
{
    // Comes first: the getters below look keys up by name and need an object.
    JsonRead::asObject(m_json);
    // Read everything once now: a property that fails later would fail in a paint or a slot.
    id();
    username();
    fullName();
    firstName();
    lastName();
    photo();
    language();
    isVerified();
    isPremium();
    phoneVerified();
    hasTelegram();
}

qint64 Account::id() const
{
    return JsonRead::integer(m_json, "id");
}

QString Account::username() const
{
    return JsonRead::string(m_json, "username");
}

QString Account::fullName() const
{
    return JsonRead::string(m_json, "full_name");
}

QString Account::firstName() const
{
    return JsonRead::string(m_json, "first_name");
}

QString Account::lastName() const
{
    return JsonRead::string(m_json, "last_name");
}

std::optional<QString> Account::photo() const
{
    return JsonRead::stringOrNull(m_json, "photo");
}

QString Account::language() const
{
    return JsonRead::string(m_json, "language");
}

bool Account::isVerified() const
{
    return JsonRead::flag(m_json, "is_verified");
}

bool Account::isPremium() const
{
    return JsonRead::flag(m_json, "is_premium");
}

bool Account::phoneVerified() const
{
    return JsonRead::flag(m_json, "phone_verified");
}

bool Account::hasTelegram() const
{
    return JsonRead::flag(m_json, "has_telegram");
}

std::optional<QDateTime> Account::usernameChangeAt() const
{
    return JsonRead::date(m_json, "username_change_at");
}

QString Account::displayName() const
{
    const QString name = fullName();
    // With no full name and the user name "ann" this gives "ann"; a full name of one blank is
    // returned as it is.
    return name.isEmpty() ? username() : name;
}

Account Account::withLanguage(const QString &code) const
{
    // The copy goes through the constructor and is checked like an answer from the service; this
    // account keeps its old language.
    Json copy = m_json;
    copy["language"] = code.toStdString(); // an ordered object keeps an existing key in its place
    return Account(std::move(copy));
}

} // namespace velmora
