#pragma once

// Task views under the program's own root view, nested in the main window as the host nests it:
// theme, language, services and overlays come from where they come in the program. The page is
// laid over the router's first screen; time runs by hand (the fixture's clock).
#include "app/app_services.h"
#include "app/velmora_app.h"
#include "core/theme/app_motion.h"
#include "core/widgets/overlays/modal.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace velmora::test {

class TaskStage : public QObject {
public:
    explicit TaskStage(int width = 900, int height = 640)
    {
        AppMotion::setEnabled(false);
        root = new VelmoraApp(*app.services, {});
        app.window->setCentralWidget(root);
        app.window->resize(width, height);
        page = new QWidget(root);
        page->setAutoFillBackground(true);
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(12);
        root->installEventFilter(this);
        app.window->show();
        app.window->activateWindow();
        if (!QTest::qWaitForWindowActive(app.window.get()))
            qWarning("the test window did not become active");
        fit();
    }
    ~TaskStage() override
    {
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        QApplication::processEvents();
    }

    // Places w on the page, in order, and lets it settle.
    template <typename W> W *add(W *w, Qt::Alignment alignment = Qt::AlignLeading)
    {
        layout->addWidget(w, 0, alignment);
        QApplication::processEvents();
        return w;
    }
    void resize(int width, int height)
    {
        app.window->resize(width, height);
        QApplication::processEvents();
        fit();
    }
    void setTheme(ThemeMode mode)
    {
        app.services->settings().setThemeMode(mode);
        QApplication::processEvents();
    }
    void setLanguage(const QString &code)
    {
        app.services->settings().setLocale(code);
        QApplication::processEvents();
    }
    AppServices &services() { return *app.services; }
    ManualClock &clock() { return app.clock; }

    // The whole window as the user sees it, modals included.
    bool save(const QString &name) const
    {
        QDir dir(QStringLiteral(VELMORA_BUILD_DIR "/gallery"));
        dir.mkpath(QStringLiteral("."));
        QApplication::processEvents();
        return app.window->grab().save(dir.filePath(name));
    }

    AppFixture app;
    VelmoraApp *root = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *layout = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == root && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        page->setGeometry(root->rect());
        page->raise();
    }
};

// The answer of a sheet opened now, once it has closed.
template <typename T> struct Answer {
    std::optional<std::optional<T>> value; // outer: closed yet
    bool closed() const { return value.has_value(); }
};

template <typename T> QCoro::Task<void> keep(QCoro::Task<std::optional<T>> task, std::shared_ptr<Answer<T>> answer)
{
    answer->value = co_await std::move(task);
}

} // namespace velmora::test
