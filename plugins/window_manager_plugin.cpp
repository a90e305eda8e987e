#include "window_manager_plugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::plugins {

namespace {

// No real window reaches this far; beyond it pixel arithmetic would overflow.
constexpr double farthest = 1 << 20;

double bounded(double value, double low)
{
    return std::isfinite(value) ? std::clamp(value, low, farthest) : 0.0;
}

QRect toPixels(const QRectF &rect)
{
    return QRectF(bounded(rect.x(), -farthest), bounded(rect.y(), -farthest), bounded(rect.width(), 0),
                  bounded(rect.height(), 0))
        .toRect();
}

// The title bar sits on the top edge: the window can be grabbed while a piece of
// that edge this wide and this high shows on a screen.
constexpr int grabWidth = 64;
constexpr int grabHeight = 32;

bool reachable(const QRect &rect)
{
    const QRect topEdge(rect.left(), rect.top(), rect.width(), grabHeight);
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen *screen) {
        const QRect seen = screen->availableGeometry() & topEdge;
        return seen.width() >= grabWidth && seen.height() >= grabHeight;
    });
}

double distance(const QRect &area, const QPoint &point)
{
    const double dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const double dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return std::hypot(dx, dy);
}

QScreen *nearestScreen(const QRect &rect)
{
    QScreen *nearest = QGuiApplication::primaryScreen();
    double best = std::numeric_limits<double>::infinity();
    for (QScreen *screen : QGuiApplication::screens()) {
        const double d = distance(screen->availableGeometry(), rect.center());
        if (d < best) {
            best = d;
            nearest = screen;
        }
    }
    return nearest;
}

// Where a box of this size sits centred in the area; a box larger than the area keeps its top left corner inside.
QPoint centredIn(const QSize &size, const QRect &area)
{
    QRect box(QPoint(), size);
    box.moveCenter(area.center());
    return QPoint(std::max(box.left(), area.left()), std::max(box.top(), area.top()));
}

} // namespace

WindowManagerPlugin::WindowManagerPlugin(QWidget *window, std::function<void()> quit)
    : m_window(window), m_quit(std::move(quit))
{
    if (!m_quit) {
        m_quit = [] {
            // Queued, so that the caller finishes first; exit, because a plain quit can be refused by a window.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        };
    }
    m_resizeQuiet.setSingleShot(true);
    m_resizeQuiet.setInterval(resizeQuietPeriod);
    connect(&m_resizeQuiet, &QTimer::timeout, this, [this] { notify(Event::resizeEnded); });
    if (m_window)
        m_window->installEventFilter(this);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                notify(Event::front);
        });
    }
}

void WindowManagerPlugin::prepare(const engine::WindowOptions &options)
{
    if (!m_window)
        return;
    m_window->setWindowTitle(options.title);
    m_window->setMinimumSize(options.minimumSize.toSize());
    setState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void WindowManagerPlugin::setPreventClose(bool on)
{
    m_preventClose = on;
}

void WindowManagerPlugin::show()
{
    if (m_window)
        m_window->show();
}

void WindowManagerPlugin::hide()
{
    if (m_window)
        m_window->hide();
}

void WindowManagerPlugin::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

bool WindowManagerPlugin::isVisible() const
{
    return m_window && m_window->isVisible();
}

void WindowManagerPlugin::minimize()
{
    if (m_window)
        setState(m_window->windowState() | Qt::WindowMinimized);
}

void WindowManagerPlugin::restore()
{
    if (m_window)
        setState(m_window->windowState() & ~Qt::WindowMinimized);
}

void WindowManagerPlugin::maximize()
{
    if (m_window)
        setState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowManagerPlugin::unmaximize()
{
    if (m_window)
        setState(m_window->windowState() & ~Qt::WindowMaximized);
}

bool WindowManagerPlugin::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

bool WindowManagerPlugin::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

void WindowManagerPlugin::setFullScreen(bool on)
{
    if (!m_window)
        return;
    const Qt::WindowStates state = m_window->windowState();
    setState(on ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

bool WindowManagerPlugin::isFullScreen() const
{
    return m_window && m_window->isFullScreen();
}

QRectF WindowManagerPlugin::bounds() const
{
    return m_window ? QRectF(m_window->geometry()) : QRectF();
}

void WindowManagerPlugin::setBounds(const QRectF &bounds)
{
    if (!m_window)
        return;
    QRect rect = toPixels(bounds);
    if (!reachable(rect)) {
        // Saved on a screen that is gone, or pushed off by a change of layout.
        const QRect area = nearestScreen(rect)->availableGeometry();
        rect.setSize(rect.size().boundedTo(area.size()));
        rect.moveTopLeft(centredIn(rect.size(), area));
    }
    m_window->setGeometry(rect);
}

void WindowManagerPlugin::setSize(const QSizeF &size)
{
    if (m_window)
        m_window->resize(toPixels(QRectF(QPointF(), size)).size());
}

void WindowManagerPlugin::centre()
{
    if (!m_window)
        return;
    // Before the first show the frame is unknown and the content is centred instead.
    m_window->move(centredIn(m_window->frameGeometry().size(), m_window->screen()->availableGeometry()));
}

void WindowManagerPlugin::startDragging()
{
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemMove();
}

void WindowManagerPlugin::close()
{
    if (m_window)
        m_window->close();
}

void WindowManagerPlugin::destroy()
{
    m_preventClose = false;
    if (m_window)
        m_window->hide();
    m_quit();
}

int WindowManagerPlugin::addListener(Listener listener)
{
    const int id = ++m_nextId;
    m_listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void WindowManagerPlugin::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

bool WindowManagerPlugin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (!m_preventClose) {
            // The one window is gone, and with it every way back: a close before the
            // application took the window over ends the program as destroy() does.
            if (event->spontaneous())
                m_quit();
            return false;
        }
        event->ignore();
        // Answered on a later turn, once the window system is done with the close.
        QMetaObject::invokeMethod(this, [this] { notify(Event::close); }, Qt::QueuedConnection);
        return true;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const Qt::WindowStates now = m_window->windowState();
        if ((before ^ now) & Qt::WindowMaximized)
            notify(now & Qt::WindowMaximized ? Event::maximize : Event::unmaximize);
        if ((before ^ now) & Qt::WindowFullScreen)
            notify(now & Qt::WindowFullScreen ? Event::enterFullScreen : Event::leaveFullScreen);
        break;
    }
    case QEvent::Move:
        notify(Event::moved);
        break;
    case QEvent::Resize:
        m_resizeQuiet.start();
        break;
    case QEvent::Show:
        // Spontaneous shows are the window coming back from minimized; it was visible all along.
        if (!event->spontaneous())
            notify(Event::shown);
        break;
    default:
        break;
    }
    return false;
}

void WindowManagerPlugin::setState(Qt::WindowStates state)
{
    if (m_window->windowState() != state)
        m_window->setWindowState(state);
}

void WindowManagerPlugin::notify(Event event)
{
    // A listener may remove itself or another one while being called.
    const auto snapshot = m_listeners;
    for (const auto &[id, listener] : snapshot) {
        const bool stillThere = std::any_of(m_listeners.begin(), m_listeners.end(),
                                            [id = id](const auto &entry) { return entry.first == id; });
        if (stillThere)
            (*listener)(event);
    }
}

} // namespace velmora::plugins
