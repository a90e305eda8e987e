#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace velmora::host {

namespace {

const QByteArray showRequest = "show\n";
const QByteArray acknowledged = "ok\n";

QString folderOr(QString folder)
{
    // The runtime folder is the user's own (0700); Qt makes a private one where none is set.
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(folderOr(std::move(folder))),
      m_lock(QDir(m_folder).absoluteFilePath(QStringLiteral("velmora.instance.lock")))
{
    // A holder that is alive keeps the name however long it runs; one that is gone loses it.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64)
                        socket->abort();
                    return;
                }
                if (socket->readLine(64) == showRequest) {
                    socket->write(acknowledged);
                    socket->flush();
                    emit showRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).absoluteFilePath(QStringLiteral("velmora.instance"));
}

QString SingleInstance::lockPath() const
{
    return m_lock.fileName();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    for (;;) {
        const bool locked = m_lock.tryLock(0);
        // A folder where no lock can be made leaves nobody to wait for.
        if (locked || m_lock.error() != QLockFile::LockFailedError) {
            // Nobody else holds the name, so a socket file left there belongs to a program that is gone.
            QLocalServer::removeServer(socketPath());
            m_server.listen(socketPath());
            return Claim::owner;
        }
        switch (ask(std::chrono::milliseconds(deadline.remainingTime()))) {
        case Ask::answered:
            return Claim::handedOver;
        case Ask::silent:
            return Claim::unanswered;
        case Ask::refused:
            // The holder is not listening yet, or no longer: try again shortly.
            break;
        }
        if (deadline.hasExpired())
            return Claim::unanswered;
        QThread::msleep(20);
    }
}

SingleInstance::Ask SingleInstance::ask(std::chrono::milliseconds limit) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(std::max<qint64>(limit.count(), 0))))
        return Ask::refused;
    // A program is listening; it answers once its event loop runs, which may
    // take a while when it is still starting on a busy machine.
    const QDeadlineTimer deadline(limit);
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Ask::silent;
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Ask::refused; // it closed on its way out
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return socket.state() == QLocalSocket::ConnectedState ? Ask::silent : Ask::refused;
    }
    return socket.readLine(64) == acknowledged ? Ask::answered : Ask::silent;
}

void SingleInstance::close()
{
    m_server.close();
}

} // namespace velmora::host
