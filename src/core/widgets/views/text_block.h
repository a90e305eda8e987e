#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"

#include <QFont>
#include <QWidget>

class QPainter;

namespace velmora {

// Plain text laid out at a line height (a multiple of the font size), wrapping at word boundaries
// or cut to one line with an ellipsis; an optional trailing part in another colour.
struct TextLayoutSpec {
    QFont font;
    double lineHeight = 0; // in pixels
    bool oneLine = false;

    double height(const QString &text, double width) const;
    double naturalWidth(const QString &text) const;
    void paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
               Qt::LayoutDirection direction, int trailingFrom = -1, const QColor &trailingColor = {}) const;
};

// A text view in a colour role of the theme, for captions, labels and messages of form rows.
class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(const TextStyle &style, QColor AppColors::*role, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // A part after the text in another colour role ("*" of a required field).
    void setTrailing(const QString &text, QColor AppColors::*role);
    void setWeight(int weight);
    void setLineHeight(double multiple);
    void setOneLine(bool oneLine);
    void setColorRole(QColor AppColors::*role);
    QColor AppColors::*colorRole() const { return m_role; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_spec.oneLine; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    TextStyle m_style;
    TextLayoutSpec m_spec;
    QString m_text;
    QString m_trailing;
    QColor AppColors::*m_role;
    QColor AppColors::*m_trailingRole = nullptr;
};

} // namespace velmora
