/*
 * Turns wheel movement at the top of a scroll area into a pull, and a long enough pull into a
 * refresh. An event filter on the viewport adds up the movement, _place translates the sum into
 * the indicator's position and arc, and crossing the threshold starts a coroutine that spins the
 * indicator until the refresh task ends. A pull that stops short is dropped by a timer.
 */
#include "core/widgets/views/pull_to_refresh.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

namespace {

constexpr double shadowRoom = 8;
// A wheel notch pulls as far as a short trackpad stroke.
constexpr double pixelsPerNotch = 40;

// Looked up once, in setContent: a scroll area added to the content later is not watched.
QAbstractScrollArea *outermostScrollArea(QWidget *content)
{
    if (!content)
        return nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(content))
        return area;
    return content->findChild<QAbstractScrollArea *>();
}

} // namespace

class PullToRefresh::Indicator : public QWidget {
public:
    explicit Indicator(QWidget *parent) : QWidget(parent)
    {
        // 40 for the circle and 8 on each side for its shadow, 56 in all; a widget cannot paint
        // outside its own bounds.
        const int side = int(indicatorSize + 2 * shadowRoom);
        resize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        hide();
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }
    void setSpinning(bool spinning)
    {
        if (spinning) {
            m_clock.start();
            m_timer.start();
        } else {
            m_timer.stop();
        }
        update();
    }
    bool spinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(shadowRoom, shadowRoom, indicatorSize, indicatorSize);
        paint::shadow(p, circle, indicatorSize / 2, colors.shadow, QPointF(0, 1), 6);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.surface);
        p.drawEllipse(circle);
        const QRectF arc = circle.adjusted(10, 10, -10, -10);
        if (spinning()) {
            paint::spinner(p, arc, colors.accent, stroke, m_clock.elapsed());
            return;
        }
        // While pulling, the arc grows with the pull.
        QPen pen(colors.accent, stroke);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double half = stroke / 2;
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so the
        // negative span runs clockwise. At progress 0.5 the arc starts at 54 degrees (864) and
        // spans 144 (-2304); at 1 it starts at 18 and spans 288.
        p.drawArc(arc.adjusted(half, half, -half, -half), int((90 - 360 * 0.2 * m_progress) * 16),
                  int(-m_progress * 0.8 * 360 * 16));
    }

private:
    double m_progress = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

PullToRefresh::PullToRefresh(QWidget *parent) : QWidget(parent), m_indicator(new Indicator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // A refresh owns the indicator while it runs, so the timer must not move it.
        if (m_refreshing)
            return;
        m_pull = 0;
        _place();
    });
}

// A running _run can outlive the widget; it shares this flag and reads it before touching any
// member again.
PullToRefresh::~PullToRefresh()
{
    *m_alive = false;
}

void PullToRefresh::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    if (m_content) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    // Done before m_area is replaced, or the old viewport would go on sending its events here.
    if (m_area)
        m_area->viewport()->removeEventFilter(this);
    m_content = content;
    m_area = outermostScrollArea(content);
    if (m_area)
        m_area->viewport()->installEventFilter(this);
    if (content) {
        layout()->addWidget(content);
        content->show();
    }
    // The indicator is a sibling of the content, and a newly added child would cover it.
    m_indicator->raise();
}

// A quarter of the height within 60 to 120: height 200 gives 60, 400 gives 100 and 800 gives 120.
double PullToRefresh::threshold() const
{
    return std::clamp(height() * 0.25, 60.0, 120.0);
}

void PullToRefresh::refresh()
{
    if (m_refreshing)
        return;
    auto run = _run();
    Q_UNUSED(run); // runs on by itself
}

QCoro::Task<void> PullToRefresh::_run()
{
    // Set before the first suspension, so a second refresh call returns at once.
    m_refreshing = true;
    m_pull = 0;
    m_settle.stop();
    m_indicator->setSpinning(true);
    _place();
    // The copy lives in the coroutine, so the flag can still be read after the widget is gone.
    auto alive = m_alive;
    if (m_onRefresh) {
        try {
            auto task = m_onRefresh();
            co_await std::move(task);
        } catch (...) {
            // A reload reports its own failures; the indicator only has to stop.
        }
    }
    if (!*alive)
        co_return;
    m_refreshing = false;
    m_indicator->setSpinning(false);
    _place();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && m_area && watched == m_area->viewport())
        return _wheel(static_cast<QWheelEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

// Returning false leaves the event to the scroll area: during a refresh, away from the top, for
// mostly sideways movement, and for scrolling down with no pull under way. Scrolling back during a
// pull shrinks it, not below 0.
bool PullToRefresh::_wheel(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used where the device sends them. Otherwise 120 angle units make one notch
    // of 40 pixels, so a threshold of 100 is crossed at the third notch.
    const double dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * pixelsPerNotch;
    const double dx = !pixels.isNull() ? pixels.x() : event->angleDelta().x() / 120.0 * pixelsPerNotch;
    const QScrollBar *bar = m_area->verticalScrollBar();
    const bool atTop = bar->value() == bar->minimum();
    if (m_refreshing || !atTop || std::abs(dx) > std::abs(dy) || (dy <= 0 && m_pull <= 0))
        return false;
    event->accept();
    m_pull = std::max(0.0, m_pull + dy);
    if (m_pull >= threshold()) {
        refresh();
        return true;
    }
    // Each pull event restarts the wait, so the pull is dropped 300 ms after the last one.
    m_settle.start();
    _place();
    return true;
}

void PullToRefresh::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both the centre and the threshold depend on the size.
    _place();
}

void PullToRefresh::_place()
{
    const double progress = m_refreshing ? 1.0 : std::clamp(m_pull / threshold(), 0.0, 1.0);
    const bool shown = m_refreshing || m_pull > 0;
    // The circle's top runs from -40, just above the edge, through 0 at half progress to its rest
    // at 40. The widget itself sits 8 higher, for the shadow margin.
    const double top = -indicatorSize + progress * (indicatorSize + restingOffset);
    m_indicator->move(int((width() - m_indicator->width()) / 2), int(top - shadowRoom));
    m_indicator->setProgress(progress);
    m_indicator->setVisible(shown);
    m_indicator->raise();
}

} // namespace velmora
