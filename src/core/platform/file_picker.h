#pragma once

#include "velmora/engine/plugins.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

// Filters of the open-file dialog, by MIME type.
namespace FileTypes {
// PNG, JPEG, WebP and GIF.
engine::FileTypeFilter images(const QString &label);
// Text, word-processor and spreadsheet files, PDF, and the images above.
engine::FileTypeFilter documents(const QString &label);
} // namespace FileTypes

// The desktop's open-file dialog, awaited without a nested event loop.
class FilePicker {
public:
    explicit FilePicker(std::shared_ptr<engine::FilePicker> platform) : m_platform(std::move(platform)) {}

    // The chosen local paths, none when cancelled or when there is no dialog (logged).
    QCoro::Task<QStringList> pick(engine::FilePickerOptions options) const;
    // One file, or none.
    QCoro::Task<std::optional<QString>> pickOne(QString title, engine::FileTypeFilter filter) const;

private:
    std::shared_ptr<engine::FilePicker> m_platform;
};

} // namespace velmora
