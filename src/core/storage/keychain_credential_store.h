#pragma once

#include "core/storage/credential_store.h"

namespace velmora {

// The operating system's credential store through QtKeychain: the Secret
// Service on Linux, the keychain on macOS. Items are filed under the service
// name, each item's name being its key.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Velmora"));

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

private:
    QString m_service;
};

} // namespace velmora
