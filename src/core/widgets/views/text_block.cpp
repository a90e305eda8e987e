#include "core/widgets/views/text_block.h"

#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velmora {

namespace {

// Lines of text broken to width; the line boxes are lineHeight apart, the extra leading split
// evenly above and below the glyphs.
int layOut(QTextLayout &layout, const TextLayoutSpec &look, double width, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(look.oneLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    // QTextLayout does not turn a leading alignment around by itself.
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setFont(look.font);
    layout.beginLayout();
    int lines = 0;
    const QFontMetricsF metrics(look.font);
    const double leading = (look.lineHeight - (metrics.ascent() + metrics.descent())) / 2;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * look.lineHeight + leading));
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

double TextLayoutSpec::height(const QString &text, double width) const
{
    if (oneLine || text.isEmpty())
        return lineHeight;
    QTextLayout layout(text);
    return layOut(layout, *this, width, Qt::LeftToRight) * lineHeight;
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
        if (metrics.horizontalAdvance(text) > rect.width() + 0.5) {
            shown = metrics.elidedText(text, Qt::ElideRight, rect.width() + 0.5);
            trailingFrom = -1; // the part in another colour was cut away
        }
    }
    QTextLayout layout(shown);
    if (trailingFrom >= 0 && trailingFrom < shown.size()) {
        QTextLayout::FormatRange range;
        range.start = trailingFrom;
        range.length = int(shown.size()) - trailingFrom;
        range.format.setForeground(trailingColor);
        layout.setFormats({range});
    }
    layOut(layout, *this, rect.width(), direction);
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
    m_spec.font = m_style.font();
    m_spec.lineHeight = m_style.lineHeight();
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!m_spec.oneLine);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void TextBlock::setText(const QString &text)
{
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
    update();
}

QSize TextBlock::sizeHint() const
{
    const QString all = m_text + m_trailing;
    return {int(std::ceil(m_spec.naturalWidth(all))), int(std::ceil(m_spec.lineHeight))};
}

QSize TextBlock::minimumSizeHint() const
{
    return {0, int(std::ceil(m_spec.lineHeight))};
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
    const int trailingFrom = m_trailing.isEmpty() ? -1 : int(m_text.size());
    m_spec.paint(p, rect(), m_text + m_trailing, c.*m_role, layoutDirection(), trailingFrom,
                 m_trailingRole ? c.*m_trailingRole : QColor());
}

} // namespace velmora
