#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <chrono>

namespace velmora::host {

// One program per user. The name is a lock file beside a user-only socket: whoever
// holds the lock runs and answers the socket; a later launch asks it to show its window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the socket and its lock live; the user's runtime folder when empty.
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);

    QString socketPath() const;
    QString lockPath() const;

    enum class Claim {
        owner,      // this process holds the name and answers later launches
        handedOver, // the running program took the show request; this process should exit
        unanswered, // one holds the name but did not answer in time; this process must not take its place
    };
    // Takes the name, or hands this launch over to the program that holds it. A holder
    // that is still starting or already quitting is waited for, up to the limit.
    Claim claim(std::chrono::milliseconds limit = std::chrono::seconds(15));
    // False when this process holds the name but could not open the socket.
    bool listening() const { return m_server.isListening(); }
    // Stops answering; the name stays taken until this object goes, so a launch meanwhile waits.
    void close();

signals:
    void showRequested();

private:
    enum class Ask { answered, refused, silent };
    Ask ask(std::chrono::milliseconds limit) const;

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace velmora::host
