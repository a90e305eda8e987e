#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velmora {

// The store is locked, missing, or refused the operation.
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Secrets of the current user kept by the operating system, one text per named item.
// Every operation throws CredentialStoreError when the store cannot do it; there
// is no fallback to anywhere else.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // None when no item has the name.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Replaces the item's text.
    virtual QCoro::Task<void> write(QString name, QString secret) = 0;
    // Removing an item that is not there succeeds.
    virtual QCoro::Task<void> remove(QString name) = 0;
};

} // namespace velmora
