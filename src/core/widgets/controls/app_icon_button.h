#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QColor>

#include <optional>

namespace velmora {

class ToolbarFollower;

enum class AppIconButtonVariant { ghost, surface, danger };

// "AppIconButtonVariant." followed by the member name.
QString enumText(AppIconButtonVariant variant);

// A square or round button that shows only an icon; its tooltip is also its accessible label.
// It is never drawn smaller than 44 outside a toolbar; inside one it takes the toolbar's height
// in a hit area 6 wider than itself.
class AppIconButton : public Pressable {
    Q_OBJECT
public:
    AppIconButton(AppIcons icon, const QString &tooltip, Action action = {},
                  AppIconButtonVariant variant = AppIconButtonVariant::ghost, QWidget *parent = nullptr);
    ~AppIconButton() override;

    void setAction(Action action) override;

    AppIcons icon() const { return m_icon; }
    void setIcon(AppIcons icon);
    void setTooltipText(const QString &tooltip);
    AppIconButtonVariant variant() const { return m_variant; }
    void setVariant(AppIconButtonVariant variant);
    // The edge of the square box (44 at almost every use, also 40 and 36).
    double boxSize() const { return m_boxSize; }
    void setBoxSize(double size);
    double iconSize() const { return m_iconSize; }
    void setIconSize(double size);
    bool isCircle() const { return m_circle; }
    void setCircle(bool circle);
    bool hasDot() const { return m_dot; }
    void setDot(bool dot);
    // Replaces the resting icon colour of the variant.
    void setIconColor(std::optional<QColor> color);

    struct Look {
        QRectF box;
        double radius;
        double opacity;
        QColor fill;
        QColor iconColor;
        double ringWidth; // 0 without focus; drawn inside the box's edge
        QColor ringColor;
        std::optional<QRectF> dot;
        QColor dotColor;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    double edge() const;

    AppIcons m_icon;
    AppIconButtonVariant m_variant;
    double m_boxSize = 44;
    double m_iconSize = 19;
    bool m_circle = false;
    bool m_dot = false;
    std::optional<QColor> m_iconColor;

    ToolbarFollower *m_toolbar;
    AnimatedValue m_edge;
    AnimatedValue m_highlight;
    AnimatedValue m_focus;
    AnimatedValue m_opacity;
};

} // namespace velmora
