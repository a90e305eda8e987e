#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {

class AppSwitch;
class DisplayText;

// A settings row: the title and an optional subtitle, and a switch. A click anywhere on the row
// toggles it as the switch does; the row keeps no value, the owner sets it.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(bool)>;

    static constexpr double minHeight = 44;

    ToggleRow(const QString &title, const QString &subtitle, bool value, OnChanged onChanged,
              QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    AppSwitch *toggle() const { return m_switch; }
    DisplayText *title() const { return m_title; }
    // Null without a subtitle.
    DisplayText *subtitle() const { return m_subtitle; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_value;
    OnChanged m_onChanged;
    AppSwitch *m_switch;
    DisplayText *m_title;
    DisplayText *m_subtitle = nullptr;
    bool m_pressed = false;
};

} // namespace velmora
