#pragma once

#include "core/widgets/side_pane/pane_width.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace velmora {

class PrefsKeyValueStore;
class SideSheetOutcome;

// Closes the side sheet that the content was built for: with a value, or none (dismissed).
template <typename R> using SidePanelClose = std::function<void(std::optional<R>)>;

// The side sheet over the window: a scrim, and at the end edge a panel as tall as the window that
// slides in (ease-out cubic, 200 ms) and out (ease-in cubic). Its width is the remembered pane
// width, resized and reset by the strip at its start edge. A click on the scrim or Escape closes it
// without a value. Built by showSidePanel.
class SideSheet : public QWidget {
    Q_OBJECT
public:
    using Close = std::function<void(std::any)>;
    using Builder = std::function<QWidget *(Close close)>;

    SideSheet(QWidget *window, PrefsKeyValueStore &store, Builder builder, std::shared_ptr<SideSheetOutcome> outcome);
    ~SideSheet() override;

    // Starts closing with a value (an empty one: dismissed); later calls change nothing.
    void close(std::any value);
    bool isClosing() const { return m_closing; }

    QWidget *panel() const { return m_panel; }
    QWidget *content() const { return m_content; }
    PaneResizeHandle *resizeHandle() const { return m_handle; }
    double sheetWidth();
    // The route's animation, 0 closed to 1 open, and the slide it drives.
    double progress() const { return m_t; }
    double slide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _layOut();
    void _finish();

    PaneWidth m_width;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_restoreFocus;
    QWidget *m_panel;
    QPointer<QWidget> m_content;
    PaneResizeHandle *m_handle;
    QVariantAnimation *m_animation;
    double m_t = 0;
    bool m_closing = false;
    std::any m_result;
    std::shared_ptr<SideSheetOutcome> m_outcome;
};

// Opens content as a side sheet in the overlay host of context; answers the value the sheet closed
// with, an empty one when dismissed.
QCoro::Task<std::any> openSideSheet(QWidget *context, SideSheet::Builder builder, PrefsKeyValueStore &store);

// Shows content as a side sheet over the page and answers the value it was closed with, none when
// it was dismissed. The builder gets the function that closes the sheet.
template <typename R>
QCoro::Task<std::optional<R>> showSidePanel(QWidget *context, std::function<QWidget *(SidePanelClose<R>)> builder,
                                            PrefsKeyValueStore &store)
{
    SideSheet::Builder erased = [builder = std::move(builder)](SideSheet::Close close) {
        return builder([close = std::move(close)](std::optional<R> value) {
            close(value ? std::any(std::move(*value)) : std::any());
        });
    };
    auto open = openSideSheet(context, std::move(erased), store);
    std::any result = co_await std::move(open);
    if (!result.has_value())
        co_return std::nullopt;
    co_return std::any_cast<R>(std::move(result));
}

} // namespace velmora
