#include "window_manager_plugin.h"

#include <QMainWindow>
#include <QtTest>

using namespace velmora;
using Event = engine::WindowController::Event;

// Whether the program is in front is the window system's to say, so this runs on a real display.
class TestWindowFront : public QObject {
    Q_OBJECT

private slots:
    void frontWhenTheProgramIsActivated()
    {
        QMainWindow window;
        plugins::WindowManagerPlugin plugin(&window, [] {});
        int front = 0;
        plugin.addListener([&](Event event) { front += event == Event::front; });
        for (int round = 1; round <= 2; ++round) {
            plugin.show();
            plugin.focus();
            QTRY_COMPARE(front, round);
            plugin.hide();
            QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        }
        QCOMPARE(front, 2);
    }
};

QTEST_MAIN(TestWindowFront)
#include "test_window_front.moc"
