#pragma once

#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/choice_control.h"

#include <QPointer>
#include <QWidget>

#include <type_traits>

#include <vector>

class QScrollArea;

namespace velmora {

class Chip;
class ChipFlow;
class ToolbarFollower;

// Single choice among chips, wrapping onto as many lines as needed or in one horizontally
// scrolling row. The owner keeps the value, as with SegmentedControl: every tap calls the change
// callback, also on the chosen chip; without a callback the chips are disabled.
class ChipGroup : public ChoiceControl {
    Q_OBJECT
public:
    template <typename T>
    ChipGroup(const QList<ChoiceOption<T>> &options, const T &value,
                     std::type_identity_t<std::function<void(const T &)>> onChanged,
              bool singleRow = false, QWidget *parent = nullptr)
        : ChipGroup(singleRow, parent)
    {
        init(choice::erase(options), QVariant::fromValue(value), choice::erase<T>(std::move(onChanged)));
    }
    ~ChipGroup() override;

    bool isSingleRow() const { return m_scroll != nullptr; }

    QList<Pressable *> chips() const;
    // The scroll area of a single row; null when the chips wrap.
    QScrollArea *scrollArea() const { return m_scroll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    Pressable *makeView(int index) override;
    void markChosen(Pressable *view, bool chosen) override;
    void viewsRebuilt() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ChipGroup(bool singleRow, QWidget *parent);

    ChipFlow *m_flow;
    QScrollArea *m_scroll = nullptr;
};

// One chip: its option, its selected flag and its tap. Public for the controls that show a single
// chip as a filter.
class Chip : public Pressable {
    Q_OBJECT
public:
    Chip(ChoiceOption<QVariant> option, QWidget *parent = nullptr);
    ~Chip() override;

    const ChoiceOption<QVariant> &option() const { return m_option; }
    bool isChosen() const { return selected().value_or(false); }
    // A chip made in its state takes it without animating.
    void setChosen(bool chosen, bool animate = true);
    // Cut the label with an ellipsis below its natural width (never inside a scrolling row).
    void setMayShrink(bool mayShrink) { m_mayShrink = mayShrink; }
    // A view drawn before the label in place of the option's icon (a mark); the chip takes it over.
    void setLeading(QWidget *leading);
    // The label is cut with an ellipsis beyond this width.
    void setMaxLabelWidth(double width);

    struct Look {
        QRectF body;
        double radius;
        double padding;
        QColor fill;
        QColor foreground;
        QColor countColor;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLeading();
    double labelWidth() const;
    double bodyHeight() const;
    double padding() const;
    double fixedWidth() const;

    ChoiceOption<QVariant> m_option;
    bool m_mayShrink = true;
    QPointer<QWidget> m_leading;
    double m_maxLabelWidth = 0; // 0: no limit
    ToolbarFollower *m_toolbar;
    AnimatedValue m_selection;
    AnimatedValue m_highlight;
};

} // namespace velmora
