#pragma once

#include "core/widgets/paint/animation.h"

#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppIconButton;

// The maximum width of a dialog; a bottom sheet always takes the window's width.
enum class ModalSize { sm, md, lg };
// "ModalSize." followed by the member name.
QString enumText(ModalSize size);
double maxWidthOf(ModalSize size);

// From this window width modals are dialogs, action rows sit at the end and toasts are narrow.
inline constexpr double wideWindowFrom = 640;

// How a modal is shown: a dialog from a window width of 640, a bottom sheet below it.
enum class ModalPresentation { dialog, sheet };
QString enumText(ModalPresentation presentation);
ModalPresentation presentationFor(double windowWidth);

// The builder gets the modal's own widget as parent, so the content finds every scope above it.
using ModalBuilder = std::function<QWidget *(QWidget *parent)>;

// One open modal: a child of the main window that covers it with a scrim and holds the content
// as a centred dialog or a bottom sheet. The top modal keeps keyboard focus inside itself;
// Escape and a click on the scrim close it without a result.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    // Delivered once when the modal closes; `openerAlive` is false when the widget that opened it is gone.
    using Done = std::function<void(std::any result, bool openerAlive)>;

    ModalOverlay(QWidget *opener, const ModalBuilder &builder, ModalSize size, Done done);
    ~ModalOverlay() override;

    // The modal that holds widget, null when it is not inside one.
    static ModalOverlay *of(const QWidget *widget);
    // The presentation of the modal that holds widget; none outside a modal.
    static std::optional<ModalPresentation> presentationOf(const QWidget *widget);
    // The modal opened last and not yet closed.
    static ModalOverlay *top();
    // Modals opened and not yet closed, in the whole program.
    static int openCount();

    ModalPresentation presentation() const { return m_presentation; }
    ModalSize modalSize() const { return m_size; }
    QColor scrimColor() const { return m_scrim; }
    QWidget *frame() const { return m_frame; }
    QWidget *content() const { return m_content; }
    bool isClosing() const { return m_closing; }

    // Closes with a result (an empty one for a dismissal); a second close does nothing.
    void close(std::any result = {});
    // Closes without a result, unless the modal is held.
    void dismiss();

    // A held modal waits for its request (closing a port, a payment): Escape, the scrim, dragging
    // the sheet down and the close button do nothing, and the action row shows its busy state.
    // Holds nest; the content still closes the modal with its result.
    void hold();
    void release();
    bool isHeld() const { return m_holds > 0; }

    // The frame's place in the overlay for the overlay's current size.
    QRect frameGeometry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void focusFirst();
    QList<QWidget *> focusChain() const;

    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_previousFocus;
    ModalSize m_size;
    ModalPresentation m_presentation;
    QColor m_scrim;
    QWidget *m_frame = nullptr;
    QWidget *m_content = nullptr;
    Done m_done;
    bool m_closing = false;
    QMetaObject::Connection m_focusWatch;
    int m_holds = 0;
    AnimatedValue m_progress;
};

// Holds the modal that holds a widget for as long as it lives (see ModalOverlay::hold).
class ModalHold {
public:
    explicit ModalHold(const QWidget *inside);
    ~ModalHold();
    ModalHold(const ModalHold &) = delete;
    ModalHold &operator=(const ModalHold &) = delete;

private:
    QPointer<ModalOverlay> m_overlay;
};

// Closes the modal that holds widget with value; false when widget is not inside an open modal.
bool closeModal(const QWidget *widget, std::any value = {});

namespace detail {

struct ModalWait {
    bool done = false;
    std::any value;
    std::coroutine_handle<> waiter;
};

struct ModalAwaiter {
    std::shared_ptr<ModalWait> wait;
    ModalAwaiter(std::shared_ptr<ModalWait> w) : wait(std::move(w)) {}
    ModalAwaiter(ModalAwaiter &&) = default;
    ~ModalAwaiter()
    {
        if (wait)
            wait->waiter = nullptr;
    }
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
    std::any await_resume() { return std::move(wait->value); }
};

std::shared_ptr<ModalWait> openModal(QWidget *context, const ModalBuilder &builder, ModalSize size);

template <typename T> QCoro::Task<std::optional<T>> waitModal(std::shared_ptr<ModalWait> wait)
{
    std::any value = co_await ModalAwaiter(wait);
    if (!value.has_value())
        co_return std::nullopt;
    co_return std::any_cast<T>(std::move(value));
}

} // namespace detail

// Opens a modal at once and answers the value it was closed with, or none when it was dismissed
// (scrim, Escape, close button) or when the opener is gone by then.
template <typename T>
QCoro::Task<std::optional<T>> showAppModal(QWidget *context, const ModalBuilder &builder,
                                           ModalSize size = ModalSize::md)
{
    auto wait = detail::openModal(context, builder, size);
    return detail::waitModal<T>(wait);
}

// The same with a callback, which is not called when the opener is gone by then.
void showAppModal(QWidget *context, const ModalBuilder &builder, ModalSize size,
                  std::function<void(std::any result)> onClosed);

// The action row of a modal: the buttons at the end on a wide window, the main (last) one
// stretched on a narrow one; the leading button, such as a destructive action, at the start.
class ModalActions : public QWidget {
    Q_OBJECT
public:
    explicit ModalActions(QList<QWidget *> buttons, QWidget *leading = nullptr, QWidget *parent = nullptr);

    const QList<QWidget *> &buttons() const { return m_buttons; }
    QWidget *leading() const { return m_leading; }
    // Busy: the main (last) button shows its progress, the others take no input.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isWide() const { return m_wide; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void followWindow();

    QList<QWidget *> m_buttons;
    QWidget *m_leading;
    QPointer<QWidget> m_window;
    bool m_wide = true;
    bool m_laidOut = false;
    bool m_busy = false;
};

struct AppModalOptions {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    QWidget *body = nullptr;
    ModalActions *actions = nullptr;
    bool scroll = false;
};

// The content frame of every modal: header with title and close button, the body and the
// action row, with the paddings of the presentation it is shown in (a dialog outside a modal).
class AppModal : public QWidget {
    Q_OBJECT
public:
    explicit AppModal(AppModalOptions options, QWidget *parent = nullptr);

    ModalPresentation presentation() const { return m_presentation; }
    AppIconButton *closeButton() const { return m_close; }
    QWidget *grabber() const { return m_grabber; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    ModalActions *actions() const { return m_options.actions; }
    // While its modal is held: no closing from the header, the action row busy.
    void setBusy(bool busy);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPresentation();

    AppModalOptions m_options;
    ModalPresentation m_presentation = ModalPresentation::dialog;
    QVBoxLayout *m_layout;
    QWidget *m_grabber;
    QWidget *m_header = nullptr;
    AppIconButton *m_close = nullptr;
    QWidget *m_bodyBox;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_actionsBox = nullptr;
};

} // namespace velmora
