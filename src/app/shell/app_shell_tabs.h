#pragma once

// The pieces of the tab shell's two bars: the tab record, the icon with its unread dot,
// the top navigation's tab, the bottom bar's tab and the create button.
#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QFont>
#include <QString>

namespace velmora {

struct AppColors;

// One section's entry in a bar, derived from the services on every build.
struct ShellTab {
    int branch = 0;
    bool dot = false;
    AppIcons icon = AppIcons::checkCircle;
    QString label;

    bool operator==(const ShellTab &) const = default;
};

namespace app_shell {

// The labels of the top tabs: body text at weight 600.
QFont tabFont();

// The tab's icon at 22 in rect, with the unread dot over its top end corner.
void paintTabIcon(QPainter &painter, const QRectF &rect, const ShellTab &tab, const QColor &color,
                  const AppColors &colors, Qt::LayoutDirection direction);

// A tab of the top navigation: icon and label, or the icon alone with the label as its tooltip.
class TopTab : public Pressable {
    Q_OBJECT
public:
    TopTab(const ShellTab &tab, bool dense, QWidget *parent = nullptr);

    const ShellTab &tab() const { return m_tab; }
    void setTab(const ShellTab &tab);
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    bool labelShown() const { return m_labelShown; }
    void setLabelShown(bool shown);
    bool dense() const { return m_dense; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retip();

    ShellTab m_tab;
    bool m_dense;
    bool m_current = false;
    bool m_labelShown = true;
    AnimatedValue m_selected;
    AnimatedValue m_highlight;
};

// A tab of the compact bottom bar: a pill with the icon above a small label.
class TabItem : public Pressable {
    Q_OBJECT
public:
    explicit TabItem(const ShellTab &tab, QWidget *parent = nullptr);

    const ShellTab &tab() const { return m_tab; }
    void setTab(const ShellTab &tab);
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellTab m_tab;
    bool m_current = false;
    AnimatedValue m_selected;
};

// The bottom bar's central button that opens the new-port flow.
class CreateButton : public Pressable {
    Q_OBJECT
public:
    static constexpr double size = 46;

    explicit CreateButton(QWidget *parent = nullptr);

    // Its tooltip and accessible label.
    void setLabel(const QString &label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // 0.94 while hovered or pressed, else 1.
    double scale() const;
    // The button's shadow, drawn by its parent beneath it (it reaches beyond the button).
    void paintShadow(QPainter &painter) const;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QRectF square(const QRectF &bounds, double scale);

    AnimatedValue m_scale;
};

} // namespace app_shell

} // namespace velmora
