/*
 * Builds the type filters of the open-file dialog and runs the dialog through the platform's
 * plug-in. The plug-in's callback is wrapped in a PlatformCall, so pick simply waits for the list
 * of paths. pickOne is built on pick and reduces that list to a single optional path.
 */
#include "core/platform/file_picker.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"

namespace velmora {

namespace FileTypes {

namespace {

const QStringList imageTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/webp"),
                                QStringLiteral("image/gif")};

} // namespace

engine::FileTypeFilter images(const QString &label)
{
    return {label, imageTypes};
}

engine::FileTypeFilter documents(const QString &label)
{
    QStringList types = {
        QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("application/vnd.oasis.opendocument.text"),
        QStringLiteral("application/rtf"),
        QStringLiteral("text/plain"),
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
        QStringLiteral("text/csv"),
        QStringLiteral("application/pdf"),
    };
    // The shared image list is appended, so a type added there is accepted by both filters; at
    // present this one holds ten document types and four image types.
    types += imageTypes;
    return {label, types};
}

} // namespace FileTypes

QCoro::Task<QStringList> FilePicker::pick(engine::FilePickerOptions options) const
{
    // A reference of the coroutine's own, so the plug-in outlives the wait even when this picker
    // does not.
    std::shared_ptr<engine::FilePicker> platform = m_platform;
    if (!platform) {
        logFailure("FilePicker", QStringLiteral("no file-picker plug-in is registered"));
        co_return QStringList();
    }
    PlatformCall<QStringList> call([platform, options](PlatformCall<QStringList>::Answer answer) {
        platform->pickFiles(options, answer);
    });
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> FilePicker::pickOne(QString title, engine::FileTypeFilter filter) const
{
    engine::FilePickerOptions options;
    options.title = std::move(title);
    options.filters = {std::move(filter)};
    const QStringList paths = co_await pick(std::move(options));
    // A cancelled dialog and an absent plug-in both arrive as an empty list and become none. Were
    // several paths to come back, the first would win.
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths.first();
}

} // namespace velmora
