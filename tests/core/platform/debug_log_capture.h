#pragma once

#include <QStringList>
#include <QtGlobal>

namespace velmora::test {

// Collects the debug log while it lives, and passes every line on as before.
class DebugLogCapture {
public:
    DebugLogCapture() : m_previous(qInstallMessageHandler(&DebugLogCapture::handle)) { s_current = this; }
    ~DebugLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    DebugLogCapture(const DebugLogCapture &) = delete;
    DebugLogCapture &operator=(const DebugLogCapture &) = delete;

    // The debug lines that begin with the prefix, oldest first.
    QStringList lines(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : m_lines)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && type == QtDebugMsg)
            s_current->m_lines << message;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    inline static DebugLogCapture *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_lines;
};

} // namespace velmora::test
