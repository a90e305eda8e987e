#pragma once

#include <QLocalServer>
#include <QObject>

namespace velmora::host {

// One program per user: a later launch asks the running one to show its window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // The user-only socket in the user's runtime folder.
    static QString socketPath();

    enum class Forward { noneRunning, handedOver, unanswered };
    // handedOver: a running program took the request and this process should exit;
    // unanswered: one is listening but did not answer, so this process must not take its place.
    Forward forwardToRunning(int timeoutMs = 2000);
    // Starts answering later launches; false when the socket cannot be opened.
    bool listen();

signals:
    void showRequested();

private:
    QLocalServer m_server;
};

} // namespace velmora::host
