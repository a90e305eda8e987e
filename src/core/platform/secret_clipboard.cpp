/*
 * Puts a secret on the clipboard and remembers it, so that the timer, the program's quit or the
 * destructor can later take back that text and no other.
 */
#include "core/platform/secret_clipboard.h"

#include "velmora/engine/plugins.h"

#include <QCoreApplication>

namespace velmora {

SecretClipboard::SecretClipboard(engine::Clipboard &clipboard, StartTimer startTimer)
    : m_clipboard(clipboard), m_startTimer(std::move(startTimer))
{
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_context, [this] { wipe(); });
}

SecretClipboard::~SecretClipboard()
{
    wipe();
}

void SecretClipboard::copy(const QString &text)
{
    m_expiry.reset();
    m_secret = text;
    m_clipboard.setSecretText(text);
    m_expiry = m_startTimer(keepFor, [this] { wipe(); });
}

void SecretClipboard::wipe()
{
    m_expiry.reset();
    // A wipe may come more than once, for example at quit and then from the destructor; after the
    // first there is nothing left to compare.
    if (m_secret.isEmpty())
        return;
    if (m_clipboard.text() == m_secret)
        m_clipboard.setText(QString());
    m_secret.clear();
}

} // namespace velmora
