#pragma once

#include "velmora/engine/engine.h"

#include <QMainWindow>

namespace velmora::host {

// The program's one window; the engine's view is its content and it keeps the system's frame.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(engine::Engine &engine);
    // Gives the view back to the engine, its owner.
    ~MainWindow() override;

    // What a second launch asks for: show, raise and focus.
    void reopen();
};

} // namespace velmora::host
