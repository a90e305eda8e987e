#pragma once

#include "core/icons/app_icons.h"
#include "core/theme/app_colors.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class DisplayText;

// What EmptyState and ErrorState share: a column as short as its content inside the outer
// padding, a 48 × 48 circle with the icon at 22, then a centred title in bodyLarge 600.
class StatePlaceholder : public QWidget {
    Q_OBJECT
public:
    // The outer padding of every use.
    static QMargins defaultPadding() { return QMargins(24, 24, 24, 24); }

    AppIcons icon() const { return m_icon; }
    DisplayText *title() const { return m_title; }

protected:
    StatePlaceholder(AppIcons icon, double stroke, QColor AppColors::*circle, QColor AppColors::*iconColor,
                     const QMargins &padding, QWidget *parent);

    // The column below the title.
    QVBoxLayout *column() const { return m_column; }

private:
    AppIcons m_icon;
    DisplayText *m_title;
    QVBoxLayout *m_column;
};

} // namespace velmora
