#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/pressable.h"

#include <QMargins>
#include <QString>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace velmora {

class DisplayText;

// What the timers tab and the running-timers block draw alike.
QVBoxLayout *timerColumn(QWidget *widget, int spacing = 0, QMargins margins = {});
QHBoxLayout *timerLine(QWidget *widget, int spacing = 0, QMargins margins = {});
DisplayText *timerText(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines = 1);
// A bordered card on the surface with rounded corners.
void paintTimerCard(QWidget *widget, double radius);
// The key and title of a task as one line.
QString taskLine(const QString &key, const QString &title);

// A pressable row, tinted with the alternate surface while hovered or pressed (radius 0: never).
class TimerPressRow : public Pressable {
    Q_OBJECT
public:
    TimerPressRow(std::function<void()> action, double minHeight, double radius, QWidget *parent = nullptr);
    // Told whenever the row's highlight changes; content that follows the pointer restyles on it.
    std::function<void(bool)> onHighlight;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

} // namespace velmora
