#pragma once

// A credential store in memory. Every operation takes a turn of the event loop,
// as the real one does, so a caller that did not wait for it would be caught.
#include "core/storage/credential_store.h"

#include <QCoroTimer>

#include <chrono>
#include <map>

namespace velmora::test {

class MemoryCredentialStore final : public CredentialStore {
public:
    std::map<QString, QString> items;
    // Locked, missing or refusing: every operation of that kind fails.
    bool failReads = false, failWrites = false, failRemoves = false;
    int writes = 0, removes = 0;

    std::optional<QString> item(const QString &name) const
    {
        const auto it = items.find(name);
        return it == items.end() ? std::nullopt : std::optional(it->second);
    }

    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failReads)
            throw CredentialStoreError("the store is locked");
        co_return item(name);
    }
    QCoro::Task<void> write(QString name, QString secret) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failWrites)
            throw CredentialStoreError("the store refused the write");
        items[name] = secret;
        ++writes;
    }
    QCoro::Task<void> remove(QString name) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failRemoves)
            throw CredentialStoreError("the store refused the removal");
        items.erase(name);
        ++removes;
    }
};

} // namespace velmora::test
