#pragma once

#include "velmora/engine/plugins.h"

#include <QMainWindow>
#include <QPointer>

namespace velmora::plugins {

class WindowManagerPlugin : public engine::WindowController {
public:
    explicit WindowManagerPlugin(QMainWindow *window) : m_window(window) {}

    void show() override;
    void hide() override;
    void focus() override;
    bool isVisible() const override;

private:
    QPointer<QMainWindow> m_window;
};

} // namespace velmora::plugins
