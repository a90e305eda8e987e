#pragma once

#include "core/network/api_client.h"
#include "features/settings/data/settings_models.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>

namespace velmora {

// The failure of an operation that waits for two requests together: each
// request's own failure, or null for the one that succeeded. Deliberately not
// an ApiException, so screens show the generic error text for it.
class JointRequestError : public std::runtime_error {
public:
    JointRequestError(std::exception_ptr first, std::exception_ptr second);
    const std::exception_ptr first;
    const std::exception_ptr second;
};

// The client of the account-settings endpoints. It holds only the shared REST
// client, so every screen makes its own. Nothing here logs a body or a secret.
class SettingsApi {
public:
    explicit SettingsApi(ApiClient &api) : m_api(&api) {}

    QCoro::Task<void> updateProfile(Json changes);
    QCoro::Task<void> changeUsername(QString password, QString username);
    QCoro::Task<void> uploadPhoto(QString localPath);
    QCoro::Task<void> deletePhoto();
    QCoro::Task<void> changePassword(QString current, QString password, QString repeated);
    QCoro::Task<PhoneCodeSent> requestPhone(QString password, QString phone);
    // `method` none: no proof; "session": a proof by the session's age, without code.
    QCoro::Task<void> verifyPhone(QString code, std::optional<QString> method, QString proofCode);
    // None when the unlink is done; the proof still wanted otherwise.
    QCoro::Task<std::optional<PhoneUnlinkPending>> unlinkPhone(std::optional<QString> method, QString proofCode,
                                                               QString password);
    QCoro::Task<TotpSetup> startTotp(QString password);
    // The one-use recovery codes.
    QCoro::Task<QStringList> enableTotp(QString code);
    QCoro::Task<void> disableTotp(QString code, QString password);
    QCoro::Task<SecurityData> security();
    // An empty id, "." and ".." send nothing.
    QCoro::Task<void> revokeSession(QString sessionId);
    QCoro::Task<void> revokeOthers();
    QCoro::Task<void> logoutEverywhere();
    QCoro::Task<PlanData> plan(Json limits);
    QCoro::Task<StorageData> storage();

    // The proof keys of a phone body, added to `body` in their order.
    static void addProof(Json &body, const std::optional<QString> &method, const QString &proofCode);

private:
    ApiClient *m_api;
};

} // namespace velmora
