/*
 * Records when a view first paints what it is meant to show, writing a monotonic time stamp to the
 * file named by an environment variable. An event filter on the view catches its first paint.
 * Without a content callback that frame counts; with one, the callback is asked during the paint,
 * and once it reports success the next paint in the view's widget tree counts. The probe is a
 * child of the view and deletes itself after writing.
 */
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace velmora {

namespace {

class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *view, QString file, FirstContent content)
        : QObject(view), m_view(view), m_file(std::move(file)), m_content(std::move(content))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_state == State::waiting || m_state == State::done)
            return QObject::eventFilter(watched, event);
        if (m_state == State::first && watched == m_view) {
            m_view->removeEventFilter(this);
            if (!m_content) {
                _stampAfterThisFrame();
            } else {
                // Asked during the paint: what it shows is what the first frame shows.
                m_state = State::waiting;
                // The state is already waiting here, so a callback that answers at once is
                // accepted too. The guarded pointer covers an answer that comes after the view,
                // and the probe with it, has been destroyed.
                m_content(m_view, [self = QPointer<FirstFrame>(this)](bool loaded) {
                    if (self)
                        self->_contentShown(loaded);
                });
            }
        } else if (m_state == State::contentPainted) {
            // The application-wide filter also sees paints of other windows and of objects that
            // are not widgets, so only the view and its descendants count.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == m_view || m_view->isAncestorOf(widget))) {
                qApp->removeEventFilter(this);
                _stampAfterThisFrame();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum class State { first, waiting, contentPainted, done };

    void _contentShown(bool loaded)
    {
        // Only the first answer counts: later ones find the state moved on.
        if (m_state != State::waiting)
            return;
        if (!loaded) {
            m_state = State::done;
            _write("failed");
            deleteLater();
            return;
        }
        // The content paints in the next frame; any widget of the page may be the first to.
        m_state = State::contentPainted;
        // A filter on the view alone would miss paints delivered to its child widgets.
        qApp->installEventFilter(this);
    }

    void _stampAfterThisFrame()
    {
        m_state = State::done;
        // Once this paint has been handed to the window system.
        QTimer::singleShot(0, this, [this] {
            // Written as whole nanoseconds: 12 s and 5 ns become 12000000005. The seconds are
            // widened to 64 bits before they are multiplied.
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            _write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
            deleteLater();
        });
    }

    void _write(const QByteArray &text) const
    {
        QFile out(m_file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text);
    }

    QWidget *m_view;
    QString m_file;
    FirstContent m_content;
    State m_state = State::first;
};

} // namespace

void watchFirstFrame(QWidget *view, FirstContent content)
{
    const QString file = qEnvironmentVariable("VELMORA_FIRST_FRAME_FILE");
    if (!file.isEmpty())
        new FirstFrame(view, file, std::move(content));
}

} // namespace velmora
