/*
 * Measures and paints text through one shared QTextLayout setup, so the height a widget asks for
 * comes from the same line breaking as the drawing. TextLayoutSpec does the measuring, eliding and
 * painting from a font, a line height and a one-line flag. TextBlock holds the text, style and
 * colour roles, refreshes the spec in relayout() when the style or line mode changes, and passes
 * text and trailing part to it as one string.
 */
#include "core/widgets/views/text_block.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/text_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velmora {

namespace {

// Lines of text broken to width, in boxes of the line height that grow to fit the faces used.
PlacedLines layOut(QTextLayout &layout, const TextLayoutSpec &look, double width, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(look.oneLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    // QTextLayout does not turn a leading alignment around by itself.
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setFont(look.font);
    return placeLines(layout, width, look.lineHeight, look.oneLine ? 1 : 0);
}

} // namespace

double TextLayoutSpec::height(const QString &text, double width) const
{
    // Empty text still takes one line, so a block does not collapse while it has nothing to show.
    if (text.isEmpty())
        return lineHeight;
    QTextLayout layout(text);
    // One-line text is measured at its own width plus a pixel of slack; the width passed in plays
    // no part, since painting elides instead of wrapping.
    return layOut(layout, *this, oneLine ? naturalWidth(text) + 1 : width, Qt::LeftToRight).height;
}

double TextLayoutSpec::naturalWidth(const QString &text) const
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void TextLayoutSpec::paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                           Qt::LayoutDirection direction, int trailingFrom, const QColor &trailingColor) const
{
    painter.save();
    painter.setPen(color);
    QString shown = text;
    if (oneLine) {
        const QFontMetricsF metrics(font);
        // The half pixel tolerance avoids an ellipsis when the text exceeds the box only by a
        // rounding difference.
        if (metrics.horizontalAdvance(text) > rect.width() + 0.5) {
            shown = metrics.elidedText(text, Qt::ElideRight, rect.width() + 0.5);
            trailingFrom = -1; // the part in another colour was cut away
        }
    }
    QTextLayout layout(shown);
    // A negative index means no trailing part. For "Name*" with trailingFrom 4, the range starts
    // at 4 and has length 1.
    if (trailingFrom >= 0 && trailingFrom < shown.size()) {
        QTextLayout::FormatRange range;
        range.start = trailingFrom;
        range.length = int(shown.size()) - trailingFrom;
        range.format.setForeground(trailingColor);
        layout.setFormats({range});
    }
    layOut(layout, *this, rect.width(), direction);
    // Lines that do not fit the height are cut at the box instead of running past it.
    painter.setClipRect(rect);
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

TextBlock::TextBlock(const TextStyle &style, QColor AppColors::*role, QWidget *parent)
    : QWidget(parent), m_style(style), m_role(role)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    relayout();
}

void TextBlock::relayout()
{
    // The spec holds values derived from m_style, so a setter that changes the style has to come
    // through here or the old font and line height stay in use.
    m_spec.font = m_style.font();
    m_spec.lineHeight = m_style.lineHeight();
    QSizePolicy policy = sizePolicy();
    // Keeps the size policy in step with hasHeightForWidth(): only wrapping text grows taller as
    // it gets narrower.
    policy.setHeightForWidth(!m_spec.oneLine);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void TextBlock::setText(const QString &text)
{
    // Setting the same text again costs no new layout pass or repaint.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TextBlock::setTrailing(const QString &text, QColor AppColors::*role)
{
    m_trailing = text;
    m_trailingRole = role;
    updateGeometry();
    update();
}

void TextBlock::setWeight(int weight)
{
    m_style.weight = weight;
    relayout();
}

void TextBlock::setLineHeight(double multiple)
{
    m_style.height = multiple;
    relayout();
}

void TextBlock::setOneLine(bool oneLine)
{
    m_spec.oneLine = oneLine;
    relayout();
}

void TextBlock::setColorRole(QColor AppColors::*role)
{
    m_role = role;
    // A colour does not change the size, so a repaint is enough.
    update();
}

QSize TextBlock::sizeHint() const
{
    const QString all = m_text + m_trailing;
    const double natural = m_spec.naturalWidth(all);
    // Rounds up so the block is not a fraction too small; the extra pixel keeps text at its
    // natural width from wrapping.
    return {int(std::ceil(natural)), int(std::ceil(m_spec.height(all, natural + 1)))};
}

QSize TextBlock::minimumSizeHint() const
{
    const QString all = m_text + m_trailing;
    // The block may shrink to no width at all. The height is that of the unwrapped text; the extra
    // height of wrapped lines comes from heightForWidth().
    return {0, int(std::ceil(m_spec.height(all, m_spec.naturalWidth(all) + 1)))};
}

int TextBlock::heightForWidth(int width) const
{
    return int(std::ceil(m_spec.height(m_text + m_trailing, width)));
}

void TextBlock::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The trailing part begins where the main text ends in the joined string.
    const int trailingFrom = m_trailing.isEmpty() ? -1 : int(m_text.size());
    m_spec.paint(p, rect(), m_text + m_trailing, c.*m_role, layoutDirection(), trailingFrom,
                 m_trailingRole ? c.*m_trailingRole : QColor());
}

} // namespace velmora
