#pragma once

// In-memory stand-ins for the desktop's address opener, file dialog and clipboard.
#include "velmora/engine/plugins.h"

#include <QTimer>

#include <deque>

namespace velmora::test {

// Records every address it is given; answers `accept` on a later turn, as the desktop does.
class FakeUrlOpener : public QObject, public engine::UrlOpener {
public:
    void open(const QUrl &url, Done done) override
    {
        opened << url;
        QTimer::singleShot(0, this, [done = std::move(done), ok = accept] { done(ok); });
    }

    QList<QUrl> opened;
    bool accept = true;
};

// Answers the queued choices in order (none once the queue is empty, as a cancel), on a later turn.
class FakeFilePicker : public QObject, public engine::FilePicker {
public:
    void pickFiles(const engine::FilePickerOptions &options, Done done) override
    {
        asked.push_back(options);
        QStringList paths = choices.empty() ? QStringList() : choices.front();
        if (!choices.empty())
            choices.pop_front();
        QTimer::singleShot(0, this, [done = std::move(done), paths] { done(paths); });
    }

    std::deque<QStringList> choices;
    std::vector<engine::FilePickerOptions> asked;
};

class FakeClipboard : public engine::Clipboard {
public:
    QString text() const override { return m_text; }
    QStringList files() const override { return m_files; }
    QByteArray imagePng() const override { return m_png; }
    void setText(const QString &text) override { clear(), m_text = text; }
    void setSecretText(const QString &text) override { setText(text), m_secret = true; }
    // Whether the text on the clipboard was copied as a secret.
    bool secret() const { return m_secret; }
    bool setImagePng(const QByteArray &png) override
    {
        if (png.isEmpty())
            return false;
        clear();
        m_png = png;
        return true;
    }
    bool setFiles(const QStringList &paths) override
    {
        clear();
        m_files = paths;
        return !paths.isEmpty();
    }
    // What some programs copy: a bitmap together with a text of their own.
    void setImageWithText(const QByteArray &png, const QString &text)
    {
        setImagePng(png);
        m_text = text;
    }

private:
    void clear()
    {
        m_text.clear();
        m_files.clear();
        m_png.clear();
        m_secret = false;
    }
    QString m_text;
    QStringList m_files;
    QByteArray m_png;
    bool m_secret = false;
};

} // namespace velmora::test
