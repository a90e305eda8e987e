/*
 * Runs a modal sheet as a coroutine: opening it suspends the caller until the sheet reports a
 * value or goes away. One progress number, 0 to 1, drives both the scrim and the panel's position,
 * and changes of progress, pane width or window size go through the same layout step. Closing runs
 * the progress back to 0, and then the result is handed to an outcome object shared by sheet and
 * caller, so the value outlives the widget.
 */
#include "core/widgets/side_pane/show_side_panel.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmora {

// What the waiting caller hears once the sheet is gone, however it went.
class SideSheetOutcome : public QObject {
    Q_OBJECT
public:
    std::any value;
    bool done = false;
    void finish(std::any result)
    {
        // The first result wins; a later call neither overwrites it nor emits again.
        if (done)
            return;
        done = true;
        // Stored before the signal, because the waiting coroutine may resume inside the emit and
        // read it.
        value = std::move(result);
        emit finished();
    }
signals:
    void finished();
};

namespace {
constexpr double shadowBlur = 48;
} // namespace

SideSheet::SideSheet(QWidget *window, PrefsKeyValueStore &store, Builder builder, std::shared_ptr<SideSheetOutcome> outcome)
    : QWidget(window), m_width(store), m_window(window), m_restoreFocus(QApplication::focusWidget()),
      m_panel(new QWidget(this)), m_animation(new QVariantAnimation(this)), m_outcome(std::move(outcome))
{
    setAccessibleName(L10nContext::l10n(window).close());
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content may keep this function longer than the sheet lives; the guarded pointer then
    // makes the call do nothing.
    m_content = builder([guard = QPointer<SideSheet>(this)](std::any value) {
        if (guard)
            guard->close(std::move(value));
    });
    if (m_content)
        layout->addWidget(m_content);

    m_handle = new PaneResizeHandle(
        {[this](bool active) {
             m_width.setActive(active);
             m_handle->setLineShown(active);
         },
         [this](double delta) {
             if (m_window)
                 m_width.drag(delta, layoutDirection(), m_window->width());
             _layOut();
         },
         [this] {
             if (m_window)
                 m_width.save(m_window->width());
             m_handle->setLineShown(false);
         },
         [this] {
             if (m_window)
                 m_width.reset(m_window->width());
             m_handle->setLineShown(false);
             _layOut();
         }},
        m_panel);

    m_animation->setDuration(int(AppMotion::transition.count()));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toDouble();
        _layOut();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The opening run ends here too, and must leave the sheet up.
        if (m_closing)
            _finish();
    });

    setGeometry(window->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    if (AppMotion::enabled()) {
        m_animation->start();
    } else {
        m_t = 1;
    }
    _layOut();
}

SideSheet::~SideSheet()
{
    // Reached with an outcome when the sheet is destroyed before it finished, say with its window;
    // the caller is then answered with an empty value instead of waiting on.
    if (m_outcome)
        m_outcome->finish(std::any());
}

double SideSheet::slide() const
{
    // Opening eases out, closing eases in.
    const QEasingCurve curve(m_closing ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    return curve.valueForProgress(m_t);
}

double SideSheet::sheetWidth()
{
    return m_width.shown(m_window ? m_window->width() : width());
}

void SideSheet::close(std::any value)
{
    if (m_closing)
        return;
    m_closing = true;
    m_result = std::move(value);
    if (m_restoreFocus)
        m_restoreFocus->setFocus(Qt::OtherFocusReason);
    if (!AppMotion::enabled()) {
        _finish();
        return;
    }
    m_animation->stop();
    // Runs back from the progress reached, in proportionate time: closed at 0.25, it takes a
    // quarter of the full duration.
    m_animation->setStartValue(m_t);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(int(AppMotion::transition.count() * m_t));
    m_animation->start();
}

void SideSheet::_finish()
{
    hide();
    if (m_outcome) {
        // Taken out of the member first, so the destructor finds none and does not answer again.
        auto outcome = std::move(m_outcome);
        outcome->finish(std::move(m_result));
    }
    deleteLater();
}

void SideSheet::_layOut()
{
    if (m_window && geometry() != m_window->rect())
        setGeometry(m_window->rect());
    const double w = sheetWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // From one sheet-width beyond the end edge to its place.
    const double away = (1 - slide()) * w;
    // In a window 1200 wide a sheet of 420 starts at 1200 when the slide is 0 and rests at 780
    // when it is 1.
    const double x = rtl ? -away : width() - w + away;
    m_panel->setGeometry(int(std::lround(x)), 0, int(std::lround(w)), height());
    const int strip = int(PaneResizeHandle::stripWidth);
    m_handle->setGeometry(rtl ? m_panel->width() - strip : 0, 0, strip, height());
    m_handle->raise();
    update();
}

bool SideSheet::eventFilter(QObject *watched, QEvent *event)
{
    // No layout places the sheet in its window, so it follows the window's size through this
    // filter.
    if (watched == m_window && event->type() == QEvent::Resize)
        _layOut();
    return QWidget::eventFilter(watched, event);
}

void SideSheet::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    QColor scrim = colors.scrim;
    // The scrim fades linearly with the progress, while the panel follows the eased slide.
    scrim.setAlphaF(scrim.alphaF() * m_t);
    p.fillRect(rect(), scrim);
    paint::shadow(p, QRectF(m_panel->geometry()), 0, colors.shadow, QPointF(0, 0), shadowBlur);
}

void SideSheet::mousePressEvent(QMouseEvent *event)
{
    // Accepted wherever it lands, so the press does not travel on to the parent widget.
    event->accept();
    // Presses inside the panel that its content left alone do not reach the scrim.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close(std::any());
}

void SideSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::any());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::any> openSideSheet(QWidget *context, SideSheet::Builder builder, PrefsKeyValueStore &store)
{
    auto outcome = std::make_shared<SideSheetOutcome>();
    // Like a modal, in the root of the view tree, where every scope of its content is.
    new SideSheet(overlayHost(context), store, std::move(builder), outcome);
    // The sheet may already have finished inside its constructor; waiting then would miss the
    // signal and never end.
    if (!outcome->done) {
        auto finished = qCoro(outcome.get(), &SideSheetOutcome::finished);
        co_await std::move(finished);
    }
    co_return std::move(outcome->value);
}

} // namespace velmora

#include "show_side_panel.moc"
