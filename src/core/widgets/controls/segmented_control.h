#pragma once

#include "core/widgets/controls/choice_control.h"

#include <QWidget>

#include <vector>

namespace velmora {

class Segment;
class ToolbarFollower;

enum class SegmentedStyle { tinted, raised };
// "SegmentedStyle." followed by the member name.
QString enumText(SegmentedStyle style);

// Single choice among a few segments. The owner keeps the value: a tap calls the change callback
// with the segment's value, also when it is already the chosen one, and the owner sets the new
// value. When no option equals the value, no segment is shown as chosen. Without a callback the
// segments are disabled. Inside a toolbar it takes the compact form (a bordered frame of the
// toolbar's height inside a 44-high box).
class SegmentedControl : public ChoiceControl {
    Q_OBJECT
public:
    template <typename T>
    SegmentedControl(const QList<ChoiceOption<T>> &options, const T &value,
                     std::type_identity_t<std::function<void(const T &)>> onChanged,
                     SegmentedStyle style = SegmentedStyle::tinted, bool expand = false, QWidget *parent = nullptr)
        : SegmentedControl(style, expand, parent)
    {
        init(choice::erase(options), QVariant::fromValue(value), choice::erase<T>(std::move(onChanged)));
    }
    ~SegmentedControl() override;

    SegmentedStyle segmentedStyle() const { return m_style; }
    void setSegmentedStyle(SegmentedStyle style);
    bool expands() const { return m_expand; }
    void setExpand(bool expand);

    bool isCompact() const;
    // The segments in option order.
    QList<Pressable *> segments() const;

    struct Look {
        QRectF box;         // the filled box (regular) or the bordered frame (compact)
        double radius;
        QColor fill;        // regular form
        QColor border;      // compact form
        double borderWidth; // 0 in the regular form
    };
    Look look() const;
    struct SegmentLook {
        QRectF body; // in the control's coordinates
        double radius;
        QColor fill;
        QColor foreground;
        bool shadow;
    };
    SegmentLook segmentLook(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    Pressable *makeView(int index) override;
    void markChosen(Pressable *view, bool chosen) override;
    void viewsRebuilt() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SegmentedControl(SegmentedStyle style, bool expand, QWidget *parent);
    void restyle();
    void place();
    double gap() const;
    double inset() const;

    Segment *segment(size_t index) const;

    SegmentedStyle m_style = SegmentedStyle::tinted;
    bool m_expand = false;
    ToolbarFollower *m_toolbar = nullptr;

    friend class Segment;
};

} // namespace velmora
