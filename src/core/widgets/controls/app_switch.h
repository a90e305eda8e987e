#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <functional>

namespace velmora {

// The toggle switch. The owner keeps the value: a click, Enter or Space calls the change callback
// with the negated value. Without a callback it is dimmed and ignores input. Only keyboard focus
// changes its look (a ring around the track); hover and press do not.
class AppSwitch : public Pressable {
    Q_OBJECT
public:
    using OnChanged = std::function<void(bool)>;

    AppSwitch(bool value, OnChanged onChanged, const QString &label = {}, QWidget *parent = nullptr);
    ~AppSwitch() override;

    bool value() const { return m_value; }
    void setValue(bool value);
    void setOnChanged(OnChanged onChanged);
    void setLabel(const QString &label) { setAccessibleLabel(label); }

    struct Look {
        double opacity;
        QRectF track;
        QColor trackColor;
        QRectF thumb;
        double focusSpread; // the ring around the track while focused, else 0
        QColor focusColor;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    OnChanged m_onChanged;
    AnimatedValue m_on;    // the track colour
    AnimatedValue m_thumb; // the thumb's place, eased out
};

} // namespace velmora
