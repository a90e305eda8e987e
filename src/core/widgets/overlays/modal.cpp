/*
 * Lays a modal over the overlay host of its opener, as a centred dialog on wide windows and a
 * bottom sheet on narrow ones. ModalOverlay owns the scrim, the frame, the focus and the
 * animation, while AppModal and ModalActions supply the usual content inside the frame. User
 * gestures go through dismiss(), which a hold can refuse, and an answer goes through closeModal()
 * to close(). The overlay then leaves the shared stack, reports its result once and deletes itself
 * after animating out. The stack and the counter are plain statics, so this all belongs on the GUI
 * thread.
 */
#include "core/widgets/overlays/modal.h"

#include "core/icons/app_icons.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double stackedScrimAlpha = 0.22;
constexpr int dialogMarginX = 16;
constexpr int dialogMarginY = 24;
constexpr double dialogRadius = 28;
constexpr double sheetRadius = 28;
// A share of the host's height: on a host 1000 high a sheet ends at 920 and leaves a strip of
// scrim to press.
constexpr double sheetMaxHeight = 0.92;
// The distance a dialog travels upwards while it fades in.
constexpr double dialogRise = 8;
constexpr double dialogShadowOffset = 24;
constexpr double dialogShadowBlur = 64;

int &openModals()
{
    static int count = 0;
    return count;
}

// In opening order, so the last entry is the modal that owns the keyboard.
QList<ModalOverlay *> &stack()
{
    static QList<ModalOverlay *> list;
    return list;
}

// Asked before colours are read during painting, since a widget may be painted with no theme above
// it.
bool hasTheme(const QWidget *w)
{
    return ThemeScope::of(w) != nullptr;
}

// Wrapped text needs more height in less width, so the layout is asked first, then the widget, and
// the plain size hint only when neither depends on width.
int heightFor(QWidget *w, int width)
{
    if (QLayout *l = w->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(width);
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    return w->sizeHint().height();
}

// The dialog's rounded surface; a sheet's content draws its own.
class ModalFrame : public QWidget {
public:
    ModalFrame(ModalPresentation presentation, QWidget *parent) : QWidget(parent), m_presentation(presentation) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_presentation != ModalPresentation::dialog || !hasTheme(this))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeContext::colors(this).surface);
        p.drawRoundedRect(QRectF(rect()), dialogRadius, dialogRadius);
    }

private:
    ModalPresentation m_presentation;
};

// The drag handle at the top of a sheet; dragging it down far enough closes the sheet.
class Grabber : public QWidget {
public:
    explicit Grabber(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::OpenHandCursor);
    }
    // 8 above the bar, the bar's 4, and 6 below it, 18 in all; paintEvent() draws the bar at those
    // offsets.
    QSize sizeHint() const override { return {36, 8 + 4 + 6}; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Global coordinates keep the distance right even if the widget itself moves during the
        // drag.
        m_start = event->globalPosition().y();
        m_dragging = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        ModalOverlay *overlay = ModalOverlay::of(this);
        const double pulled = event->globalPosition().y() - m_start;
        // A third of the sheet, but at least 48: a 300-high frame needs a pull of more than 100, a
        // 120-high one more than 48. It goes through dismiss(), so a hold blocks it.
        if (overlay && pulled > std::max(48.0, overlay->frame()->height() / 3.0))
            overlay->dismiss();
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!hasTheme(this))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeContext::colors(this).track);
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
    }

private:
    double m_start = 0;
    bool m_dragging = false;
};

// A scroll view as tall as its content, so that the modal shrinks it only when room is short.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        QWidget *w = widget();
        // Before the first layout the viewport may have no width, so the content's own preferred
        // width is used to measure the height.
        return w ? QSize(w->sizeHint().width(), heightFor(w, viewport()->width() > 0 ? viewport()->width() : w->sizeHint().width()))
                 : QScrollArea::sizeHint();
    }
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    // Relies on hasHeightForWidth() being false without a widget, because the widget is not
    // checked here.
    int heightForWidth(int width) const override { return heightFor(widget(), width); }
    // A zero minimum lets the layout squeeze the body and make it scroll, while header and actions
    // keep their height.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// The action row's box with its divider line on top.
class ActionsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasTheme(this))
            return;
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), AppThemeContext::colors(this).divider);
    }
};

} // namespace

QString enumText(ModalSize size)
{
    switch (size) {
    case ModalSize::sm:
        return QStringLiteral("ModalSize.sm");
    case ModalSize::md:
        return QStringLiteral("ModalSize.md");
    case ModalSize::lg:
        return QStringLiteral("ModalSize.lg");
    }
    return {};
}

double maxWidthOf(ModalSize size)
{
    switch (size) {
    case ModalSize::sm:
        return 420;
    case ModalSize::md:
        return 560;
    case ModalSize::lg:
        return 880;
    }
    // Reached only by a value outside the enum, which gets the medium width.
    return 560;
}

QString enumText(ModalPresentation presentation)
{
    return presentation == ModalPresentation::dialog ? QStringLiteral("_Presentation.dialog")
                                                     : QStringLiteral("_Presentation.sheet");
}

// The limit itself is wide: exactly wideWindowFrom gives a dialog, anything below it a sheet.
ModalPresentation presentationFor(double windowWidth)
{
    // A width that is not a number counts as wide.
    return windowWidth < wideWindowFrom ? ModalPresentation::sheet : ModalPresentation::dialog;
}

// The presentation is chosen once from the host's width and stays, even if the window is resized
// across the limit. The previously focused widget is noted here, before the modal takes the focus,
// so close() can give it back.
ModalOverlay::ModalOverlay(QWidget *opener, const ModalBuilder &builder, ModalSize size, Done done)
    : QWidget(overlayHost(opener)), m_opener(opener), m_previousFocus(QApplication::focusWidget()), m_size(size),
      m_presentation(presentationFor(overlayHost(opener)->width())), m_done(std::move(done)),
      m_progress(this, AppMotion::transition, 0, QEasingCurve::OutCubic)
{
    // The scrim is fixed when the modal opens: a lighter one over another modal.
    m_scrim = AppThemeContext::colors(opener).scrim;
    // This modal is not counted yet, so one or more means another is already open.
    if (openModals() >= 1)
        m_scrim.setAlphaF(stackedScrimAlpha);

    setFocusPolicy(Qt::ClickFocus);
    m_frame = new ModalFrame(m_presentation, this);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_content = builder(m_frame);
    if (m_content) {
        // A builder may ignore the parent it is given; the content must still end up under the
        // frame, where of() can find the overlay.
        if (m_content->parentWidget() != m_frame)
            m_content->setParent(m_frame);
        frameLayout->addWidget(m_content);
    }
    // Counted only once built: a builder that throws leaves no open modal behind.
    ++openModals();
    stack().append(this);
    // The frame reports layout requests and the host reports resizes; eventFilter() answers both
    // with place().
    m_frame->installEventFilter(this);
    parentWidget()->installEventFilter(this);
    // A modal goes with the view that opened it (a page left by a sign-out); its answer is dropped.
    // Dismissed on a later turn: the opener's own guards see it gone only once its destructor ended.
    connect(opener, &QObject::destroyed, this, [this] {
        m_opener = nullptr; // gone, even while its destructor still runs
        QMetaObject::invokeMethod(this, &ModalOverlay::dismiss, Qt::QueuedConnection);
    });
    // Pulls the focus back when it lands on the page below. Only the top modal does so, or stacked
    // ones would fight over it, and focus in other windows is left alone.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!m_closing && top() == this && now && now != this && now->window() == window() && !isAncestorOf(now))
            focusFirst();
    });

    m_progress.setOnStep([this] {
        place();
        // On the way out this is the end of the animation, and nothing else needs the overlay any
        // more.
        if (m_closing && m_progress.value() <= 0)
            deleteLater();
    });
    setGeometry(parentWidget()->rect());
    // Placed at progress 0 before it is shown, so that it does not appear at its final position
    // first.
    place();
    show();
    raise();
    focusFirst();
    m_progress.animateTo(1);
    place();
}

ModalOverlay::~ModalOverlay()
{
    // QWidget's destructor moves the focus away, after this object stopped being a ModalOverlay.
    disconnect(m_focusWatch);
    if (!m_closing) {
        // Destroyed with its window while open: it still counts as closed, and whoever waits
        // hears of it (a waiter never resumed would stay suspended for good).
        --openModals();
        stack().removeOne(this);
        // Emptied before the call, so the callback cannot run twice. The false tells it to treat
        // the opener as gone.
        if (Done done = std::exchange(m_done, nullptr))
            done(std::any(), false);
    }
}

// The walk starts at the widget itself, so an overlay passed in finds itself. Null means the
// widget is not inside a modal.
ModalOverlay *ModalOverlay::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(const_cast<QWidget *>(w)))
            return overlay;
    }
    return nullptr;
}

std::optional<ModalPresentation> ModalOverlay::presentationOf(const QWidget *widget)
{
    if (ModalOverlay *overlay = of(widget))
        return overlay->presentation();
    return std::nullopt;
}

ModalOverlay *ModalOverlay::top()
{
    return stack().isEmpty() ? nullptr : stack().last();
}

int ModalOverlay::openCount()
{
    return openModals();
}

// Works out the frame for the current progress t, which moves it by up to its rise or its own
// height but does not change its size.
QRect ModalOverlay::frameGeometry() const
{
    const double t = m_progress.value();
    const int w = width(), h = height();
    if (m_presentation == ModalPresentation::dialog) {
        const int availW = std::max(0, w - 2 * dialogMarginX);
        const int availH = std::max(0, h - 2 * dialogMarginY);
        const int fw = std::min(int(maxWidthOf(m_size)), availW);
        const int fh = std::min(m_content ? heightFor(m_frame, fw) : 0, availH);
        // On a 1000x800 host, a small dialog 300 high gets width 420, x = 16 + (968 - 420) / 2 =
        // 290 and y = 24 + (752 - 300) / 2 = 250; at t = 0 it starts 8 lower, at 258.
        const int y = dialogMarginY + (availH - fh) / 2 + int(std::lround((1 - t) * dialogRise));
        return {dialogMarginX + (availW - fw) / 2, y, fw, fh};
    }
    const int fh = std::min(m_content ? heightFor(m_frame, w) : 0, int(h * sheetMaxHeight));
    // A 400-high sheet on an 800-high host goes from y = 800, just out of sight, through 600 at t
    // = 0.5 to 400 at rest.
    return {0, h - fh + int(std::lround((1 - t) * fh)), w, fh};
}

// The one place that applies size, position and fade. Animation steps, host resizes and layout
// requests of the frame all end here.
void ModalOverlay::place()
{
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    m_frame->setGeometry(frameGeometry());
    // The dialog fades in and out; the effect is dropped at rest so that it costs nothing there.
    const double t = m_progress.value();
    if (m_presentation == ModalPresentation::dialog && t < 1) {
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_frame->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_frame);
            m_frame->setGraphicsEffect(fade);
        }
        fade->setOpacity(t);
    } else if (m_frame->graphicsEffect()) {
        // Clearing the effect also deletes it; the next fade makes a new one.
        m_frame->setGraphicsEffect(nullptr);
    }
    update();
}

QList<QWidget *> ModalOverlay::focusChain() const
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window, so the walk ends on coming back to the
    // overlay and keeps just the usable tab stops below it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            chain.append(w);
    }
    return chain;
}

void ModalOverlay::focusFirst()
{
    // Focus already inside stays where it is, for example in a field that focused itself.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        return;
    const auto chain = focusChain();
    if (!chain.isEmpty())
        chain.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    // Tab cycles inside the modal and never reaches the page below it.
    const auto chain = focusChain();
    if (chain.isEmpty()) {
        // Nothing inside takes focus (a hold disabled the focused button): the modal keeps it, so
        // its keys (Escape) still reach it.
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
        return true;
    }
    qsizetype i = chain.indexOf(QApplication::focusWidget());
    // With the focus outside the chain, the start is picked so that the step below lands on the
    // first control going forward and on the last going back.
    if (i < 0)
        i = next ? chain.size() - 1 : 0;
    const qsizetype n = chain.size();
    // The added n keeps the index positive: with three controls, back from 0 gives -1 % 3 = -1,
    // and (-1 + 3) % 3 = 2.
    chain.at(((next ? i + 1 : i - 1) % n + n) % n)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Reporting the key as handled stops Qt from looking for a next widget outside the modal.
    return true;
}

// For gestures that give no answer. close() does not look at holds, so code that has a result can
// still close a held modal.
void ModalOverlay::dismiss()
{
    if (!isHeld())
        close();
}

void ModalOverlay::hold()
{
    // Holds nest, and only the first one turns the controls busy.
    if (m_holds++ > 0)
        return;
    for (AppModal *modal : findChildren<AppModal *>())
        modal->setBusy(true);
}

void ModalOverlay::release()
{
    // With two holds, the first release goes from 2 to 1 and stops; the second reaches 0 and frees
    // the controls. A release without a hold is ignored.
    if (m_holds == 0 || --m_holds > 0)
        return;
    for (AppModal *modal : findChildren<AppModal *>())
        modal->setBusy(false);
    // The busy controls lost the focus; the keyboard comes back into the modal, so Escape and
    // Tab work again once the request has ended.
    if (this == top())
        focusFirst();
}

// Holds the modal around a widget for the lifetime of this object, so early returns and exceptions
// release it too. Outside a modal it does nothing.
ModalHold::ModalHold(const QWidget *inside) : m_overlay(ModalOverlay::of(inside))
{
    if (m_overlay)
        m_overlay->hold();
}

ModalHold::~ModalHold()
{
    if (m_overlay)
        m_overlay->release();
}

void ModalOverlay::close(std::any result)
{
    // Later calls are ignored, so the first result wins.
    if (m_closing)
        return;
    m_closing = true;
    --openModals();
    // Taken off the stack before top() is asked below, which then gives the modal underneath
    // rather than this one.
    stack().removeOne(this);
    // While it animates out, clicks already reach what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->setEnabled(false);
    if (ModalOverlay *below = top())
        below->focusFirst();
    else if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    m_progress.animateTo(0);
    // With no animation running, no further step would come to delete the overlay.
    if (!m_progress.isRunning())
        deleteLater();
    // Moved to a local and called last, when counter, stack and focus are settled, so the callback
    // may open another modal.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(result), !m_opener.isNull());
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == m_frame && event->type() == QEvent::LayoutRequest))
        place();
    // The events are only observed; the host and the frame still handle them.
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // A press on the scrim dismisses. Every press that arrives here is accepted, so none travels
    // on to the page.
    if (!m_frame->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double t = m_progress.value();
    QColor scrim = m_scrim;
    // The scrim's own opacity is scaled by the progress: 0.4 at half way paints as 0.2.
    scrim.setAlphaF(scrim.alphaF() * t);
    p.fillRect(rect(), scrim);
    if (m_presentation != ModalPresentation::dialog || !hasTheme(this))
        return;
    // One soft shadow under the dialog: offset (0, 24), blur 64.
    QColor shadow = AppThemeContext::colors(this).shadow;
    shadow.setAlphaF(shadow.alphaF() * t);
    paint::shadow(p, QRectF(m_frame->geometry()), dialogRadius, shadow, QPointF(0, dialogShadowOffset), dialogShadowBlur);
}

// True only when this call closed the modal; false outside a modal or when it was already closing.
bool closeModal(const QWidget *widget, std::any value)
{
    ModalOverlay *overlay = ModalOverlay::of(widget);
    if (!overlay || overlay->isClosing())
        return false;
    overlay->close(std::move(value));
    return true;
}

namespace detail {

std::shared_ptr<ModalWait> openModal(QWidget *context, const ModalBuilder &builder, ModalSize size)
{
    // Shared by the callback and the caller, because either may be finished with it first.
    auto wait = std::make_shared<ModalWait>();
    // Not leaked: the host is its parent, and it deletes itself after closing.
    new ModalOverlay(context, builder, size, [wait](std::any result, bool openerAlive) {
        wait->done = true;
        // The answer of a modal whose opener is gone is dropped.
        wait->value = openerAlive ? std::move(result) : std::any();
        // The result is stored before resuming, since the waiter may read it at once. Taking the
        // handle out first means it is resumed only once.
        if (auto h = std::exchange(wait->waiter, nullptr))
            h.resume();
    });
    return wait;
}

} // namespace detail

void showAppModal(QWidget *context, const ModalBuilder &builder, ModalSize size,
                  std::function<void(std::any result)> onClosed)
{
    new ModalOverlay(context, builder, size, [onClosed = std::move(onClosed)](std::any result, bool openerAlive) {
        // The callback is skipped when the opener is gone, so it can rely on the opener still
        // existing when it runs.
        if (openerAlive && onClosed)
            onClosed(std::move(result));
    });
}

// ModalActions

ModalActions::ModalActions(QList<QWidget *> buttons, QWidget *leading, QWidget *parent)
    : QWidget(parent), m_buttons(std::move(buttons)), m_leading(leading)
{
    for (QWidget *b : m_buttons)
        b->setParent(this);
    if (m_leading)
        m_leading->setParent(this);
    // A first arrangement before the window is known; followWindow() repeats it when the row is
    // put in place or shown.
    relayout();
}

void ModalActions::followWindow()
{
    QWidget *w = window();
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    // When the row is its own window no filter is needed, as relayout() then uses the wide form
    // whatever the size.
    if (w && w != this)
        w->installEventFilter(this);
    relayout();
}

bool ModalActions::event(QEvent *event)
{
    // Qt sends ParentChange only to the widget that was moved. If an ancestor moved instead, Show
    // is what brings the new window to notice.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    return QWidget::event(event);
}

bool ModalActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ModalActions::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    QList<QWidget *> all = m_buttons;
    if (m_leading)
        all << m_leading;
    for (QWidget *w : all) {
        auto *button = qobject_cast<AppButton *>(w);
        // The last button is treated as the main action and shows the progress; the others are
        // just disabled.
        if (button && !m_buttons.isEmpty() && w == m_buttons.last()) {
            button->setLoading(busy);
        } else if (auto *pressable = qobject_cast<Pressable *>(w)) {
            // After the busy time a control without an action stays disabled instead of coming
            // back as a dead button.
            pressable->setEnabled(!busy && pressable->hasAction());
        } else {
            w->setEnabled(!busy);
        }
    }
}

void ModalActions::relayout()
{
    // Measured by the window, not by this row, with the same limit as the modal. A row that is its
    // own window counts as wide.
    const bool wide = presentationFor(window() == this ? wideWindowFrom : window()->width()) == ModalPresentation::dialog;
    if (m_laidOut && wide == m_wide)
        return;
    m_laidOut = true;
    m_wide = wide;
    // A widget can have just one layout. Deleting it leaves the buttons alive, as they are
    // children of this row.
    delete layout();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (m_leading)
        row->addWidget(m_leading);
    // Wide rows push the buttons to the right; on a sheet the last button fills the space instead.
    if (wide)
        row->addStretch(1);
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QWidget *b = m_buttons.at(i);
        const bool stretch = !wide && i == m_buttons.size() - 1;
        if (auto *button = qobject_cast<AppButton *>(b))
            button->setExpand(stretch);
        else
            b->setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
        row->addWidget(b, stretch ? 1 : 0);
    }
}

// AppModal

AppModal::AppModal(AppModalOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Created for dialogs too; applyPresentation() decides whether it is seen.
    m_grabber = new Grabber(this);
    m_layout->addWidget(m_grabber);

    // The close button is part of the header, so a modal without a title has neither.
    if (m_options.title) {
        m_header = new QWidget(this);
        auto *row = new QHBoxLayout(m_header);
        row->setSpacing(0);
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(4);
        auto *title = new QLabel(*m_options.title, m_header);
        title->setObjectName(QStringLiteral("modalTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(AppTextStyles::title.font());
        column->addWidget(title);
        if (m_options.subtitle && !m_options.subtitle->isEmpty()) {
            auto *subtitle = new QLabel(*m_options.subtitle, m_header);
            subtitle->setObjectName(QStringLiteral("modalSubtitle"));
            subtitle->setTextFormat(Qt::PlainText);
            subtitle->setWordWrap(true);
            subtitle->setFont(AppTextStyles::small.font());
            column->addWidget(subtitle);
        }
        row->addLayout(column, 1);
        const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(parent);
        m_close = new AppIconButton(AppIcons::x, l10n ? l10n->close() : QStringLiteral("Close"),
                                    [this] {
                                        // The overlay is looked up at the click, because the modal
                                        // may be moved into one after it was built.
                                        if (ModalOverlay *overlay = ModalOverlay::of(this))
                                            overlay->dismiss();
                                    },
                                    AppIconButtonVariant::ghost, m_header);
        m_close->setBoxSize(36);
        m_close->setIconSize(18);
        m_close->setCircle(true);
        // The close button sits 4 higher than the title.
        row->addWidget(m_close, 0, Qt::AlignTop);
        m_layout->addWidget(m_header);
    }

    // An empty widget stands in for a missing body, so the code below need not check for one.
    QWidget *body = m_options.body ? m_options.body : new QWidget;
    if (m_options.scroll) {
        m_scrollArea = new FittingScrollArea(this);
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls, not to the scroll view
        m_scrollArea->setWidgetResizable(true);
        // The content is held to the viewport's width and has to wrap, so it grows in height only.
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea->viewport()->setAutoFillBackground(false);
        m_bodyBox = new QWidget;
        auto *l = new QVBoxLayout(m_bodyBox);
        l->addWidget(body);
        m_scrollArea->setWidget(m_bodyBox);
        m_bodyBox->setAutoFillBackground(false); // setWidget turns it on; the modal's surface shows through
        m_layout->addWidget(m_scrollArea, 1);
    } else {
        m_bodyBox = new QWidget(this);
        auto *l = new QVBoxLayout(m_bodyBox);
        l->addWidget(body);
        m_layout->addWidget(m_bodyBox, 1);
    }

    if (m_options.actions) {
        m_actionsBox = new ActionsBox(this);
        auto *l = new QVBoxLayout(m_actionsBox);
        l->addWidget(m_options.actions);
        m_layout->addWidget(m_actionsBox);
    }
    // Sets margins, visibility and colours together, so it must come after the boxes it touches
    // have been made.
    applyPresentation();
}

// Called by the overlay when its first hold begins and its last one ends.
void AppModal::setBusy(bool busy)
{
    if (m_close)
        m_close->setEnabled(!busy && m_close->hasAction());
    if (m_options.actions)
        m_options.actions->setBusy(busy);
}

bool AppModal::event(QEvent *event)
{
    switch (event->type()) {
    // A new parent can change the presentation, and a new palette the colours; both are worked out
    // again.
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::PaletteChange:
        applyPresentation();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AppModal::applyPresentation()
{
    // Outside an overlay it is styled as a dialog.
    m_presentation = ModalOverlay::presentationOf(this).value_or(ModalPresentation::dialog);
    const bool sheet = m_presentation == ModalPresentation::sheet;
    const int e = sheet ? 18 : 24;
    m_grabber->setVisible(sheet);
    // The title column has a top margin of 4 of its own, so the title sits at 6 on a sheet and 22
    // in a dialog, while the close button starts 4 higher.
    if (m_header)
        m_header->layout()->setContentsMargins(e, (sheet ? 6 : 22) - 4, e - 8, 0);
    m_bodyBox->layout()->setContentsMargins(e, sheet ? 16 : 20, e, sheet ? 20 : 24);
    if (m_actionsBox)
        m_actionsBox->layout()->setContentsMargins(e, 14, e, sheet ? 14 : 20);
    if (hasTheme(this)) {
        const AppColors &colors = AppThemeContext::colors(this);
        const std::pair<const char *, QColor> roles[] = {{"modalTitle", colors.text}, {"modalSubtitle", colors.textMuted}};
        for (const auto &[name, color] : roles) {
            // Found by name because title and subtitle are optional; an absent one is skipped.
            if (auto *label = findChild<QLabel *>(QLatin1String(name))) {
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, color);
                label->setPalette(pal);
            }
        }
    }
}

void AppModal::paintEvent(QPaintEvent *)
{
    // In a dialog the surface is painted by ModalFrame instead.
    if (m_presentation != ModalPresentation::sheet || !hasTheme(this))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + sheetRadius);
    // Angles run counter-clockwise from three o'clock, so 180 with a sweep of -90 goes from the
    // left edge over to the top. Only the upper corners are round, since the sheet stands on the
    // bottom edge.
    path.arcTo(QRectF(r.left(), r.top(), 2 * sheetRadius, 2 * sheetRadius), 180, -90);
    path.lineTo(r.right() - sheetRadius, r.top());
    path.arcTo(QRectF(r.right() - 2 * sheetRadius, r.top(), 2 * sheetRadius, 2 * sheetRadius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.fillPath(path, AppThemeContext::colors(this).surface);
}

} // namespace velmora
