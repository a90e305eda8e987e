#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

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

// A text laid out once at one width, so that measuring it and painting it share one shaping.
class LaidText {
public:
    LaidText(const DisplayTextLayout &look, const QString &text, double width, Qt::LayoutDirection direction);
    ~LaidText();
    LaidText(LaidText &&) noexcept;
    LaidText &operator=(LaidText &&) noexcept;

    double width() const { return m_width; }
    Qt::LayoutDirection direction() const { return m_direction; }
    int lineCount() const { return m_count; }
    // Of the line boxes, at least one line height.
    double height() const { return m_height; }
    // The width of the widest line as laid out.
    double naturalWidth() const;
    // Whether it paints at width as a text laid out at width would.
    bool paintsAsAt(double width) const;
    // Breaks the lines again at another width; the shaping is kept.
    void relayAt(double width);
    void paint(QPainter &painter, QPointF topLeft, const QColor &color) const;

private:
    DisplayTextLayout m_look;
    QString m_text;
    double m_width;
    Qt::LayoutDirection m_direction;
    std::unique_ptr<QTextLayout> m_layout;
    int m_count = 0;
    bool m_cut = false; // the last line shown is cut with an ellipsis
    double m_height = 0;
    double m_lastTop = 0;
    double m_lastHeight = 0;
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
    // The text laid out at width in the widget's direction, kept until the text or its look changes.
    const LaidText &laidAt(int width) const;

    QString m_text;
    TextStyle m_style;
    QColor AppColors::*m_role;
    std::optional<QColor> m_color;
    bool m_strikeOut = false;
    DisplayTextLayout m_layout;
    mutable std::optional<double> m_naturalWidth;
    mutable std::optional<int> m_oneLineHeight;
    mutable QHash<int, int> m_heights;
    mutable std::optional<LaidText> m_laid;
};

} // namespace velmora
