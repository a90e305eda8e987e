#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QPointer>

namespace velmora {

class ToolbarFollower;

// A compact button that opens a picker and shows the current choice: the leading view (an avatar,
// a port badge, an icon), the label and a down chevron. Its action opens the picker; without one the
// chevron is hidden and the button keeps full opacity. Active (a filter is set) tints it.
class SelectButton : public Pressable {
    Q_OBJECT
public:
    // The button takes the leading view over.
    SelectButton(const QString &label, Action action, QWidget *leading, QWidget *parent = nullptr);
    ~SelectButton() override;

    void setAction(Action action) override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QWidget *leading() const { return m_leading; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The label is hidden and becomes the tooltip.
    bool isIconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly);
    double maxLabelWidth() const { return m_maxLabelWidth; }
    void setMaxLabelWidth(double width);

    struct Look {
        QRectF box;
        double radius;
        double paddingStart;
        double paddingEnd;
        QColor fill;
        QColor border;
        double borderWidth;
        QColor labelColor;
        QColor chevronColor;
        std::optional<QRectF> label;
        std::optional<QRectF> chevron;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void place();
    double bodyHeight() const;
    double labelWidth() const;
    double naturalWidth() const;

    QString m_label;
    QPointer<QWidget> m_leading;
    bool m_active = false;
    bool m_iconOnly = false;
    double m_maxLabelWidth = 200;
    ToolbarFollower *m_toolbar;
    AnimatedValue m_highlight;
    AnimatedValue m_activeTint;
};

} // namespace velmora
