#pragma once

// A credential store in memory. Every operation takes a turn of the event loop,
// as the real one does, so a caller that did not wait for it would be caught.
#include "core/storage/credential_store.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>

#include <chrono>
#include <map>
#include <memory>

namespace velmora::test {

class MemoryCredentialStore final : public CredentialStore {
public:
    std::map<QString, QString> items;
    // Locked, missing or refusing: every operation of that kind fails.
    bool failReads = false, failWrites = false, failRemoves = false;
    // Reads wait while this is set, as behind an unlock prompt nobody answers.
    bool holdReads = false;
    int writes = 0, removes = 0;

    // Runs the event loop until no operation waits for its turn (at most 5 s), so a test can
    // end without leaving a caller to resume after its objects are gone.
    void settle() const
    {
        QDeadlineTimer limit(5000);
        while (m_pending->value > 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::optional<QString> item(const QString &name) const
    {
        const auto it = items.find(name);
        return it == items.end() ? std::nullopt : std::optional(it->second);
    }

    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        Pending running(m_pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        while (holdReads)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failReads)
            throw CredentialStoreError("the store is locked");
        co_return item(name);
    }
    QCoro::Task<void> write(QString name, QString secret) override
    {
        Pending running(m_pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failWrites)
            throw CredentialStoreError("the store refused the write");
        items[name] = secret;
        ++writes;
    }
    QCoro::Task<void> remove(QString name) override
    {
        Pending running(m_pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failRemoves)
            throw CredentialStoreError("the store refused the removal");
        items.erase(name);
        ++removes;
    }

private:
    struct Count {
        int value = 0;
    };
    // Counts an operation while it runs; the frame holds the count, the store may go first.
    struct Pending {
        explicit Pending(std::shared_ptr<Count> count) : count(std::move(count)) { ++this->count->value; }
        ~Pending() { --count->value; }
        std::shared_ptr<Count> count;
    };
    std::shared_ptr<Count> m_pending = std::make_shared<Count>();
};

} // namespace velmora::test
