#include "core/storage/keychain_credential_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename J> using JobPtr = std::unique_ptr<J, JobDeleter>;

template <typename J> JobPtr<J> newJob(const QString &service, const QString &name)
{
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    job->setKey(name);
    // Never a plain file when the store is unavailable.
    job->setInsecureFallback(false);
    return job;
}

// Runs the job to its end; a backend may finish it inside start().
QCoro::Task<void> run(QKeychain::Job *job)
{
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    if (!*finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    throw CredentialStoreError(std::string("cannot ") + operation + " \"" + job.key().toStdString()
                               + "\" in the credential store (error " + std::to_string(int(job.error())) + "): "
                               + job.errorString().toStdString());
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString name)
{
    const auto job = newJob<QKeychain::ReadPasswordJob>(m_service, name);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainCredentialStore::write(QString name, QString secret)
{
    const auto job = newJob<QKeychain::WritePasswordJob>(m_service, name);
    job->setTextData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        fail("write", *job);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString name)
{
    const auto job = newJob<QKeychain::DeletePasswordJob>(m_service, name);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("remove", *job);
}

} // namespace velmora
