#include "app/first_frame_probe.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace velmora {

namespace {

class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *view, QString file) : QObject(view), m_file(std::move(file)) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Once this paint has been handed to the window system.
            QTimer::singleShot(0, this, [this] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                QFile out(m_file);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
    bool m_seen = false;
};

} // namespace

void watchFirstFrame(QWidget *view)
{
    const QString file = qEnvironmentVariable("VELMORA_FIRST_FRAME_FILE");
    if (!file.isEmpty())
        new FirstFrame(view, file);
}

} // namespace velmora
