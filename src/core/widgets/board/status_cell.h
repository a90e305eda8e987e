#pragma once

#include "core/widgets/views/display_text.h"
#include "core/widgets/controls/pressable.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

// How a StatusCell looks and acts.
struct StatusCellOptions {
    std::function<void()> onTap;
    std::optional<QString> tooltip;
    bool compact = false;
    QWidget *leading = nullptr;
    bool iconOnly = false;
    bool soft = false;
};

// A coloured status cell of a board row. Plain: the whole cell (or, compact, a centred pill) in the
// colour with a white label; soft: a 28-high pill in a light tint of the colour, with a chevron
// when it can be clicked. A tap action makes it clickable without changing its look.
class StatusCell : public QWidget {
    Q_OBJECT
public:
    using Options = StatusCellOptions;

    StatusCell(const QString &label, const QColor &color, Options options = {}, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSoft() const { return m_options.soft; }
    bool isCompact() const { return m_options.compact && !m_options.soft; }
    bool isIconOnly() const { return m_options.iconOnly && m_options.leading; }
    bool hasChevron() const { return m_options.soft && !isIconOnly() && m_options.onTap; }
    // The clickable surface; null without a tap action.
    Pressable *pressable() const { return m_pressable; }
    // Where the colour is drawn: the whole cell, or the pill.
    QRectF colouredBox() const;
    QColor fillColor() const;
    QColor foreground() const;
    int labelLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts {
        QRectF box;     // coloured area
        QRectF leading; // empty without a leading view
        QRectF label;   // empty when icon-only
        QRectF chevron; // empty without a chevron
    };
    Parts parts() const;
    DisplayTextLayout labelLayout() const;
    // The label shaped once, broken into lines at width: rows ask a cell for its size and
    // its parts many times over.
    const LaidText &laidLabel(double width) const;
    double naturalLabelWidth() const;
    QSizeF contentSize(double labelWidth) const;
    double gap() const;
    QSizeF leadSize() const;

    QString m_label;
    QColor m_color;
    Options m_options;
    QPointer<QWidget> m_leading;
    Pressable *m_pressable = nullptr;
    mutable std::optional<LaidText> m_laid;
    mutable std::optional<double> m_natural;
};

} // namespace velmora
