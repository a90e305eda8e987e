#pragma once

#include "core/observable.h"
#include "core/timers.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace velmora {

namespace engine {
class Clipboard;
}

// Copies secrets (an authenticator key, recovery codes): marked so clipboard histories skip
// them, and wiped after a while and when the program quits, unless the user has copied
// something else since.
class SecretClipboard {
public:
    static constexpr std::chrono::seconds keepFor{60};

    SecretClipboard(engine::Clipboard &clipboard, StartTimer startTimer);
    ~SecretClipboard();
    SecretClipboard(const SecretClipboard &) = delete;
    SecretClipboard &operator=(const SecretClipboard &) = delete;

    void copy(const QString &text);
    // Wipes the clipboard when it still holds the last secret.
    void wipe();

private:
    engine::Clipboard &m_clipboard;
    StartTimer m_startTimer;
    QString m_secret;
    Subscription m_expiry;
    QObject m_context; // the quit hook dies with this object
};

} // namespace velmora
