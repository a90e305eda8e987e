#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/paint/animation.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace velmora {

// A toggle chip of the task list's toolbar: a mark, then the label; tinted while selected.
class _FilterChip : public Chip {
    Q_OBJECT
public:
    static constexpr double maxLabel = 200;

    // The chip takes the mark over.
    _FilterChip(const QString &label, bool selected, Action onTap, QWidget *mark, QWidget *parent = nullptr);

    QString label() const { return option().label; }
    bool isOn() const { return isChosen(); }
};

// One selectable row of the filter panel: an icon or a leading view, then the label.
class _SideItem : public Pressable {
    Q_OBJECT
public:
    _SideItem(std::optional<AppIcons> icon, QWidget *leading, const QString &label, bool selected, Action onTap,
              QWidget *parent = nullptr);
    ~_SideItem() override;

    QString label() const { return m_label; }
    bool isOn() const { return selected().value_or(false); }
    QColor fill() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();

    std::optional<AppIcons> m_icon;
    QPointer<QWidget> m_leading;
    QString m_label;
    AnimatedValue m_highlight;
};

} // namespace velmora
