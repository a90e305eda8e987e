#pragma once

#include "core/icons/app_icons.h"
#include "core/theme/app_colors.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

// The six tones of a status pill, each a pair of colour roles.
enum class BadgeTone { neutral, accent, success, warning, danger, info };

// "BadgeTone." followed by the member name.
QString enumText(BadgeTone tone);

struct BadgeToneColors {
    QColor AppColors::*background;
    QColor AppColors::*foreground;

    static BadgeToneColors of(BadgeTone tone);
};

// A coloured status pill 24 high: an optional icon and the label on one line, cut with an ellipsis
// when its space runs out.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double pillHeight = 24;
    static constexpr double paddingX = 10;
    static constexpr double iconSize = 13;
    static constexpr double gap = 5;

    StatusBadge(const QString &label, BadgeTone tone = BadgeTone::neutral, std::optional<AppIcons> icon = std::nullopt,
                QWidget *parent = nullptr);

    QString label() const { return m_label; }
    BadgeTone tone() const { return m_tone; }
    std::optional<AppIcons> icon() const { return m_icon; }
    // The label as drawn at the current width.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    double labelSpace() const;

    QString m_label;
    BadgeTone m_tone;
    std::optional<AppIcons> m_icon;
};

} // namespace velmora
