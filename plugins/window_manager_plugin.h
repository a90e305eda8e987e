#pragma once

#include "velmora/engine/plugins.h"

#include <QWidget>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

namespace velmora::plugins {

// The host's main window behind the window controller. The window keeps the
// system's decorations, so a hidden title bar is not asked of the window manager.
class WindowManagerPlugin : public QObject, public engine::WindowController {
public:
    // X11 tells nobody when the user lets go of a window edge, so a resize counts
    // as ended once the size has stayed the same for this long.
    static constexpr std::chrono::milliseconds resizeQuietPeriod{250};

    // quit ends the program after destroy(); by default the application's event loop ends.
    explicit WindowManagerPlugin(QWidget *window, std::function<void()> quit = {});

    void prepare(const engine::WindowOptions &options) override;
    void setPreventClose(bool on) override;
    void show() override;
    void hide() override;
    void focus() override;
    bool isVisible() const override;
    void minimize() override;
    void restore() override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void setFullScreen(bool on) override;
    bool isFullScreen() const override;
    QRectF bounds() const override;
    // Bounds that leave the window out of reach on every attached screen are
    // moved onto the nearest one.
    void setBounds(const QRectF &bounds) override;
    void setSize(const QSizeF &size) override;
    void centre() override;
    void startDragging() override;
    void close() override;
    void destroy() override;

    int addListener(Listener listener) override;
    void removeListener(int id) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setState(Qt::WindowStates state);
    void notify(Event event);

    // A plain widget: the event filter still sees the window while it is half destroyed.
    QPointer<QWidget> m_window;
    std::function<void()> m_quit;
    bool m_preventClose = false;
    QTimer m_resizeQuiet;
    int m_nextId = 0;
    std::vector<std::pair<int, std::shared_ptr<Listener>>> m_listeners;
};

} // namespace velmora::plugins
