#include "file_picker_plugin.h"

#include <QFileDialog>
#include <QMimeDatabase>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace velmora::plugins {

FilePickerPlugin::FilePickerPlugin(QWidget *window) : m_window(window) {}

QString FilePickerPlugin::nameFilterOf(const engine::FileTypeFilter &filter)
{
    QMimeDatabase mimes;
    QStringList patterns;
    for (const QString &name : filter.mimeTypes) {
        const QMimeType type = mimes.mimeTypeForName(name);
        if (!type.isValid())
            continue;
        for (const QString &pattern : type.globPatterns()) {
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    QString label = filter.label;
    // Brackets in the label would be read as the start of the patterns.
    label.replace(u'(', u'[').replace(u')', u']');
    return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

void FilePickerPlugin::pickFiles(const engine::FilePickerOptions &options, Done done)
{
    auto *dialog = new QFileDialog(m_window, options.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!options.filters.empty()) {
        QStringList filters;
        for (const auto &filter : options.filters)
            filters << nameFilterOf(filter);
        dialog->setNameFilters(filters);
    }
    auto answer = std::make_shared<Done>(std::move(done));
    connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList paths = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        if (auto call = std::exchange(*answer, nullptr))
            call(paths);
    });
    // Closing the window while the dialog is open still answers, with nothing chosen.
    connect(dialog, &QObject::destroyed, this, [this, answer] {
        // On a later turn: the caller must not run inside the window's destruction.
        QTimer::singleShot(0, this, [answer] {
            if (auto call = std::exchange(*answer, nullptr))
                call({});
        });
    });
    dialog->open();
}

} // namespace velmora::plugins
