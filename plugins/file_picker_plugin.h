#pragma once

#include "velmora/engine/plugins.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora::plugins {

// The open-file dialog: the desktop portal's where the platform theme offers it, else the
// toolkit's own, window-modal over the main window and opened without a nested event loop.
class FilePickerPlugin : public QObject, public engine::FilePicker {
    Q_OBJECT
public:
    explicit FilePickerPlugin(QWidget *window);

    void pickFiles(const engine::FilePickerOptions &options, Done done) override;

    // "label (*.png *.jpg)" for the file name patterns of the filter's MIME types.
    static QString nameFilterOf(const engine::FileTypeFilter &filter);

private:
    QPointer<QWidget> m_window;
};

} // namespace velmora::plugins
