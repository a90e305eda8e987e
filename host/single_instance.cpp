#include "single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace velmora::host {

namespace {
const QByteArray showRequest = "show\n";
const QByteArray acknowledged = "ok\n";
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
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

QString SingleInstance::socketPath()
{
    // The runtime folder is the user's own (0700); Qt makes a private one where none is set.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(dir).absoluteFilePath(QStringLiteral("velmora.instance"));
}

SingleInstance::Forward SingleInstance::forwardToRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return Forward::noneRunning;
    // A program is listening; it answers once its event loop runs, which may
    // take a while when it is still starting on a busy machine.
    const int answerMs = 5 * timeoutMs;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(answerMs))
        return Forward::unanswered;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerMs))
            return Forward::unanswered;
    }
    return socket.readLine(64) == acknowledged ? Forward::handedOver : Forward::unanswered;
}

bool SingleInstance::listen()
{
    // Nobody answered, so a socket file left there belongs to a program that is gone.
    QLocalServer::removeServer(socketPath());
    return m_server.listen(socketPath());
}

} // namespace velmora::host
