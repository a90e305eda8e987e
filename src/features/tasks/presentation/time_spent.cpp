/*
 * Turns a task's timer state into one short label and paints it, as an accent pill or as an icon
 * with text. The clock is given a callback to show(), which stores the label in m_text; sizeHint()
 * and paintEvent() then both work from that stored label. A new task or a language change goes
 * through the clock's rebuild() instead of calling show() directly.
 */
#include "features/tasks/presentation/time_spent.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/presentation/live_clock.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

constexpr double iconSize = 12;
constexpr double iconStroke = 1.7;
constexpr double iconGap = 4;
constexpr double pillPaddingX = 8;
constexpr double pillHeight = 22;
constexpr double dotSize = 6;
constexpr double dotGap = 6;

// Used for both measuring in sizeHint() and drawing in paintEvent(), so the reserved width matches
// the drawn text.
QFont stoppedFont()
{
    return AppTextStyles::caption.font();
}

QFont runningFont()
{
    return AppTextStyles::caption.withWeight(600).font();
}

} // namespace

// The running flag is read from m_task because the parameter has already been moved from. This
// relies on m_task being declared before m_clock in the class.
TimeSpent::TimeSpent(TaskItem task, QWidget *parent)
    : QWidget(parent), m_task(std::move(task)),
      m_clock(new LiveClock([this](const QDateTime &now) { show(now); }, bool(m_task.timerStartedAt), this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_clock->resize(0, 0);
}

void TimeSpent::setTask(TaskItem task)
{
    // The task is replaced before the clock is touched, so a show() call that follows from either
    // clock call already sees the new timer state.
    m_task = std::move(task);
    m_clock->setRunning(bool(m_task.timerStartedAt));
    m_clock->rebuild();
}

QString TimeSpent::text() const
{
    return m_text;
}

void TimeSpent::show(const QDateTime &now)
{
    QString text;
    if (m_task.timerStartedAt) {
        text = stopwatchLabel(m_task.liveSession(now)); // the running session only
    } else if (!isEmpty()) {
        // Nothing until it is under a catalogue.
        if (const AppLocalizations *l10n = L10nContext::find(this))
            text = spentLabel(*l10n, m_task.spent);
    }
    // An unchanged label costs neither a layout pass nor a repaint. The layout is asked again when
    // the character count changes: going from 4 to 5 characters calls updateGeometry(), going from
    // 4 to 4 just repaints.
    if (text != m_text) {
        const bool resized = text.size() != m_text.size();
        m_text = text;
        if (resized)
            updateGeometry();
        update();
    }
}

bool TimeSpent::event(QEvent *event)
{
    // The recorded time is worded by the catalogue, so the stored label belongs to the previous
    // language until it is rebuilt.
    if (event->type() == QEvent::LanguageChange)
        m_clock->rebuild();
    return QWidget::event(event);
}

QSize TimeSpent::sizeHint() const
{
    if (isEmpty() || m_text.isEmpty())
        return {0, 0};
    if (isPill()) {
        // With a text 40.3 wide this is 16 + 6 + 6 + 40.3 = 68.3, rounded up to 69 so that the
        // last glyph is not cut short.
        const double width = pillPaddingX * 2 + dotSize + dotGap + paint::textWidth(runningFont(), m_text);
        return {int(std::ceil(width)), int(pillHeight)};
    }
    const double width = iconSize + iconGap + paint::textWidth(stoppedFont(), m_text);
    return {int(std::ceil(width)), int(std::ceil(AppTextStyles::caption.lineHeight()))};
}

void TimeSpent::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    const QRectF bounds = rect();
    const Qt::Alignment start = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    if (isPill()) {
        // The pill takes its width from the hint, not from the bounds, so it keeps hugging its
        // text if the widget is made wider.
        const QSizeF hint = sizeHint();
        const QRectF pill = paint::visual(direction, bounds,
                                          QRectF(0, (bounds.height() - pillHeight) / 2, hint.width(), pillHeight));
        paint::box(painter, pill, pillHeight / 2, c.accentSoft);
        const QRectF dot = paint::visual(direction, bounds,
                                         QRectF(pillPaddingX, bounds.height() / 2 - dotSize / 2, dotSize, dotSize));
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.accentText);
        painter.drawEllipse(dot);
        // The text starts at 8 + 6 + 6 = 20. With a hint of 69 it gets 69 - 20 - 8 = 41, enough
        // for the 40.3 measured in sizeHint().
        const double textStart = pillPaddingX + dotSize + dotGap;
        const QRectF text = paint::visual(direction, bounds,
                                          QRectF(textStart, 0, hint.width() - textStart - pillPaddingX, bounds.height()));
        paint::elidedLine(painter, text, m_text, runningFont(), c.accentText, start);
        return;
    }
    const QRectF icon = paint::visual(direction, bounds,
                                      QRectF(0, (bounds.height() - iconSize) / 2, iconSize, iconSize));
    AppIcon::paint(painter, icon, AppIcons::clock, iconStroke, c.textMuted, direction);
    const QRectF text = paint::visual(direction, bounds,
                                      QRectF(iconSize + iconGap, 0, bounds.width() - iconSize - iconGap, bounds.height()));
    paint::elidedLine(painter, text, m_text, stoppedFont(), c.textMuted, start);
}

} // namespace velmora
