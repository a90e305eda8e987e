#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <optional>

namespace velmora {

// A small pill for a preset value or a removable choice (AppIcons::x before the label). A selected
// pill is tinted; without an action it keeps its colours.
class PresetButton : public Pressable {
    Q_OBJECT
public:
    PresetButton(const QString &label, Action action = {}, bool selected = false,
                 std::optional<AppIcons> icon = std::nullopt, QWidget *parent = nullptr);
    ~PresetButton() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isChosen() const { return selected().value_or(false); }
    void setChosen(bool selected);
    std::optional<AppIcons> icon() const { return m_icon; }
    void setIcon(std::optional<AppIcons> icon);

    struct Look {
        QRectF box;
        double radius;
        QColor fill;
        QColor foreground;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retint();
    QFont labelFont() const;

    QString m_label;
    std::optional<AppIcons> m_icon;
    AnimatedValue m_tint;
};

} // namespace velmora
