#pragma once

#include "velmora/engine/plugins.h"

namespace velmora::plugins {

// The system clipboard through QClipboard. Copied files are read from "text/uri-list" and
// from "x-special/gnome-copied-files" (file managers of GNOME and its kin), and written as both.
class ClipboardPlugin : public engine::Clipboard {
public:
    QString text() const override;
    QStringList files() const override;
    QByteArray imagePng() const override;
    void setText(const QString &text) override;
    // Marked for clipboard managers with "x-kde-passwordManagerHint: secret".
    void setSecretText(const QString &text) override;
    bool setImagePng(const QByteArray &png) override;
    bool setFiles(const QStringList &paths) override;

    static constexpr char passwordManagerHint[] = "x-kde-passwordManagerHint";
    static constexpr char gnomeCopiedFiles[] = "x-special/gnome-copied-files";
};

} // namespace velmora::plugins
