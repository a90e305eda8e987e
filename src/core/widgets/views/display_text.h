#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmora {

// Text laid out in lines a line height apart (further where its faces need more room), aligned to the start, centre or end, at most a
// number of lines (0: no limit), the last one shown cut with an ellipsis when there is more.
struct DisplayTextLayout {
    QFont font;
    double lineHeight = 0;
    int maxLines = 0;
    Qt::Alignment alignment = Qt::AlignLeading;

    int lineCount(const QString &text, double width) const;
    // Of the line boxes, each at least lineHeight and as tall as the faces on its line need.
    double height(const QString &text, double width) const;
    double naturalWidth(const QString &text) const;
    // The text at the top of rect; alignment follows direction (leading is the right in right-to-left).
    void paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
               Qt::LayoutDirection direction) const;
};

// A read-only text of the design system's views: a type style, a colour role (or a colour of its
// own), an alignment and a line limit. Server text is shown as it is, never as markup.
class DisplayText : public QWidget {
    Q_OBJECT
public:
    DisplayText(const QString &text, const TextStyle &style, QColor AppColors::*role, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    const TextStyle &style() const { return m_style; }
    void setStyle(const TextStyle &style);
    void setWeight(int weight);
    void setColorRole(QColor AppColors::*role);
    // A colour of its own in place of the role; none goes back to the role.
    void setColor(std::optional<QColor> color);
    QColor color() const;
    void setAlignment(Qt::Alignment alignment);
    void setMaxLines(int lines);
    // A line through the text (a finished task's title).
    void setStrikeOut(bool on);
    bool strikeOut() const { return m_strikeOut; }
    int maxLines() const { return m_layout.maxLines; }
    // The number of lines shown at the current width.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    // Layouts ask the same sizes many times; each is measured once until the text or its layout changes.
    void forgetSizes();
    double naturalWidth() const;
    int heightAt(int width) const;
    int oneLineHeight() const;

    QString m_text;
    TextStyle m_style;
    QColor AppColors::*m_role;
    std::optional<QColor> m_color;
    bool m_strikeOut = false;
    DisplayTextLayout m_layout;
    mutable std::optional<double> m_naturalWidth;
    mutable std::optional<int> m_oneLineHeight;
    mutable QHash<int, int> m_heights;
};

} // namespace velmora
