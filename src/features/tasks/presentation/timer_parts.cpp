/*
 * Shared building blocks for timer views: layout and label factories, a card painter, and a
 * pressable row. The row keeps its callback and highlight painting apart, so content can follow
 * the highlight even where the row itself paints no tint.
 */
#include "features/tasks/presentation/timer_parts.h"

#include "core/theme/app_theme.h"
#include "core/widgets/views/display_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

// Passing the widget to the constructor installs the layout on it, so the widget must not have a
// layout yet. The margins are set explicitly because the style's defaults would apply otherwise.
QVBoxLayout *timerColumn(QWidget *widget, int spacing, QMargins margins)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *timerLine(QWidget *widget, int spacing, QMargins margins)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

DisplayText *timerText(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines)
{
    auto *label = new DisplayText(value, style, role);
    label->setMaxLines(maxLines);
    return label;
}

// Opens its own painter on the widget, so call it from that widget's paintEvent() while no other
// painter is active there.
void paintTimerCard(QWidget *widget, double radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(widget);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.surface);
    // A 1 wide pen is centred on its path. Insetting by half keeps the whole border inside: a 100
    // wide widget gets a path from 0.5 to 99.5 and a stroke from 0 to 100.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QString taskLine(const QString &key, const QString &title)
{
    return key.isEmpty() ? title : key + u' ' + title;
}

TimerPressRow::TimerPressRow(std::function<void()> action, double minHeight, double radius, QWidget *parent)
    : Pressable(parent), m_radius(radius)
{
    setAction(std::move(action));
    setMinimumHeight(int(minHeight));
}

void TimerPressRow::pressStateChanged(const PressState &state)
{
    // An empty std::function throws when called, so the callback stays optional through this test.
    // It is told the current highlight without comparing it to the previous one.
    if (onHighlight)
        onHighlight(state.highlighted());
    update();
}

void TimerPressRow::paintEvent(QPaintEvent *)
{
    if (m_radius <= 0 || !pressState().highlighted())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppThemeContext::colors(this).surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace velmora
