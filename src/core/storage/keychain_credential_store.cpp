#include "core/storage/keychain_credential_store.h"

#include "core/platform/platform_call.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {

namespace {

// Every job runs in one thread of the store's own, started at the first job. QtKeychain hands all
// jobs to one executor, which stays in the thread that first used it; and the Secret Service's
// first answer takes several round trips of set-up, each of which would otherwise wait for a free
// turn of the UI thread while that builds the first screen.
class KeychainThread {
public:
    static QObject &worker()
    {
        KeychainThread &self = instance();
        if (!self.m_thread.isRunning())
            self.m_thread.start();
        return self.m_worker;
    }

private:
    KeychainThread()
    {
        m_thread.setObjectName(QStringLiteral("keychain"));
        m_worker.moveToThread(&m_thread);
        // Stopped with the application, whose objects the jobs report to.
        qAddPostRoutine([] {
            QThread &thread = instance().m_thread;
            thread.quit();
            thread.wait();
        });
    }

    static KeychainThread &instance()
    {
        // Never destroyed: a job may still be waiting at exit, and the executor stays too.
        static KeychainThread *instance = new KeychainThread;
        return *instance;
    }

    QThread m_thread;
    QObject m_worker;
};

enum class Operation { read, write, remove };

struct Outcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QString text;
};

QKeychain::Job *newJob(Operation operation, const QString &service, const QString &name, const QString &secret)
{
    QKeychain::Job *job = nullptr;
    switch (operation) {
    case Operation::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Operation::write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(secret);
        job = write;
        break;
    }
    case Operation::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setAutoDelete(false);
    job->setKey(name);
    // Never a plain file when the store is unavailable.
    job->setInsecureFallback(false);
    return job;
}

// Runs the job in the store's thread; the answer comes back in the calling thread.
QCoro::Task<Outcome> run(Operation operation, QString service, QString name, QString secret = {})
{
    // The answer is handed over in the caller's thread, to an object that stays until it is.
    std::shared_ptr<QObject> receiver(new QObject, [](QObject *object) { object->deleteLater(); });
    PlatformCall<Outcome> call([&](PlatformCall<Outcome>::Answer answer) {
        QMetaObject::invokeMethod(
            &KeychainThread::worker(),
            [=] {
                QKeychain::Job *job = newJob(operation, service, name, secret);
                QObject::connect(job, &QKeychain::Job::finished, job, [=](QKeychain::Job *done) {
                    Outcome outcome{done->error(), done->errorString(), {}};
                    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                        outcome.text = read->textData();
                    done->deleteLater();
                    QMetaObject::invokeMethod(
                        receiver.get(), [answer, outcome] { answer(outcome); }, Qt::QueuedConnection);
                });
                job->start();
            },
            Qt::QueuedConnection);
    });
    co_return co_await call;
}

[[noreturn]] void fail(const char *operation, const QString &name, const Outcome &outcome)
{
    throw CredentialStoreError(std::string("cannot ") + operation + " \"" + name.toStdString()
                               + "\" in the credential store (error " + std::to_string(int(outcome.error))
                               + "): " + outcome.message.toStdString());
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString name)
{
    const Outcome outcome = co_await run(Operation::read, m_service, name);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        fail("read", name, outcome);
    co_return outcome.text;
}

QCoro::Task<void> KeychainCredentialStore::write(QString name, QString secret)
{
    const Outcome outcome = co_await run(Operation::write, m_service, name, std::move(secret));
    if (outcome.error != QKeychain::NoError)
        fail("write", name, outcome);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString name)
{
    const Outcome outcome = co_await run(Operation::remove, m_service, name);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fail("remove", name, outcome);
}

} // namespace velmora
