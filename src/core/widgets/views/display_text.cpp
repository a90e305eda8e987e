/*
 * Measures and paints a block of text under a line limit, and wraps that in a read-only widget. A
 * look (font, line height, limit, alignment) is turned into placed lines, which either answer one
 * size question and are dropped, or are kept in a LaidText for painting. The widget holds one such
 * kept layout and moves it from width to width, beside caches of its natural width and heights.
 * Size questions from the parent layout fill these caches and painting reuses what they left, so a
 * change of text or font has to drop them before the new geometry is asked for.
 */
#include "core/widgets/views/display_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/paint/text_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Must run before placeLines, which breaks the lines with the option and font set here. A one-line
// look does not wrap: its line may run past the width, and relayAt compares its natural width to
// learn whether it must be cut.
void prepare(QTextLayout &layout, const DisplayTextLayout &look, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(look.maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, look.alignment) & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    layout.setFont(look.font);
}

PlacedLines layOut(QTextLayout &layout, const DisplayTextLayout &look, double width, Qt::LayoutDirection direction)
{
    prepare(layout, look, direction);
    return placeLines(layout, width, look.lineHeight, look.maxLines);
}

} // namespace

int DisplayTextLayout::lineCount(const QString &text, double width) const
{
    if (text.isEmpty())
        return 1;
    if (maxLines == 1)
        return 1;
    QTextLayout layout(text);
    return std::max(1, layOut(layout, *this, width, Qt::LeftToRight).count);
}

double DisplayTextLayout::height(const QString &text, double width) const
{
    if (text.isEmpty())
        return lineHeight;
    QTextLayout layout(text);
    return std::max(lineHeight, layOut(layout, *this, width, Qt::LeftToRight).height);
}

// Each part between newlines is measured unwrapped and the widest wins: parts 40, 90 and 60 wide
// give 90. The line limit plays no part.
double DisplayTextLayout::naturalWidth(const QString &text) const
{
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, paint::textWidth(font, line));
    return widest;
}

void DisplayTextLayout::paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                              Qt::LayoutDirection direction) const
{
    if (text.isEmpty())
        return;
    LaidText(*this, text, rect.width(), direction).paint(painter, rect.topLeft(), color);
}

LaidText::LaidText(const DisplayTextLayout &look, const QString &text, double width, Qt::LayoutDirection direction)
    : m_look(look), m_text(text), m_width(width), m_direction(direction)
{
    // An empty text keeps one line height and no layout at all, so the other methods have to check
    // m_layout first.
    m_height = look.lineHeight;
    if (text.isEmpty())
        return;
    m_layout = std::make_unique<QTextLayout>(text);
    // Keeps the shaping for painting and for breaking the lines at other widths.
    m_layout->setCacheEnabled(true);
    prepare(*m_layout, look, direction);
    relayAt(width);
}

void LaidText::relayAt(double width)
{
    m_width = width;
    if (!m_layout)
        return;
    const PlacedLines lines = placeLines(*m_layout, width, m_look.lineHeight, m_look.maxLines);
    m_count = lines.count;
    m_height = std::max(m_look.lineHeight, lines.height);
    m_lastTop = lines.lastTop;
    m_lastHeight = lines.lastHeight;
    // A line that was not wrapped reports no further lines, so its overflow is found by width.
    // Half a pixel is tolerated: at width 100 a line of 100.4 stays whole and one of 100.6 is cut.
    m_cut = lines.more || (m_look.maxLines == 1 && m_layout->lineCount() > 0
                           && m_layout->lineAt(0).naturalTextWidth() > width + 0.5);
}

// Lets the widget skip a new line break. Wrapped lines, an ellipsis and right-to-left text depend
// on the width, so they are reused at the very same width alone.
bool LaidText::paintsAsAt(double width) const
{
    if (width == m_width)
        return true;
    if (!m_layout || m_look.maxLines != 1 || m_cut || m_direction != Qt::LeftToRight)
        return false;
    // One whole line set at the left edge is drawn the same at any width it fits in.
    const Qt::Alignment h = QStyle::visualAlignment(m_direction, m_look.alignment);
    // The same half pixel as in relayAt, so a line kept here is one that relayAt would also leave
    // whole.
    return !(h & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify))
           && m_layout->lineAt(0).naturalTextWidth() <= width + 0.5;
}

double LaidText::naturalWidth() const
{
    double widest = 0;
    for (int i = 0; m_layout && i < m_layout->lineCount(); ++i)
        widest = std::max(widest, m_layout->lineAt(i).naturalTextWidth());
    return widest;
}

// Defaulted here, where QTextLayout is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
LaidText::~LaidText() = default;
LaidText::LaidText(LaidText &&) noexcept = default;
LaidText &LaidText::operator=(LaidText &&) noexcept = default;

void LaidText::paint(QPainter &painter, QPointF topLeft, const QColor &color) const
{
    if (!m_layout)
        return;
    painter.save();
    painter.setPen(color);
    painter.setFont(m_look.font);
    const int plain = m_cut ? m_count - 1 : m_count;
    for (int i = 0; i < plain; ++i)
        m_layout->lineAt(i).draw(&painter, topLeft);
    if (m_cut && m_count > 0) {
        // The rest of the text on one line, cut with an ellipsis.
        const QTextLine last = m_layout->lineAt(m_count - 1);
        // Takes everything from the start of the last line to the end of the text, and turns
        // newlines into spaces so that it fits on one line.
        const QString rest = m_text.mid(last.textStart()).simplified();
        const QFontMetricsF metrics(m_look.font);
        const QString shown = metrics.elidedText(rest, Qt::ElideRight, m_width + 0.5);
        const double w = metrics.horizontalAdvance(shown);
        const Qt::Alignment h = QStyle::visualAlignment(m_direction, m_look.alignment) & Qt::AlignHorizontal_Mask;
        double x = topLeft.x();
        // The elided text is placed by hand, as it is not part of the layout: 120 wide in a width
        // of 200, it starts at 40 when centred and at 80 when right-aligned.
        if (h & Qt::AlignHCenter)
            x = topLeft.x() + m_width / 2 - w / 2;
        else if (h & Qt::AlignRight)
            x = topLeft.x() + m_width - w;
        const double top = topLeft.y() + m_lastTop;
        QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
        option.setTextDirection(m_direction);
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(x, top, w + 1, m_lastHeight), shown, option);
    }
    painter.restore();
}

DisplayText::DisplayText(const QString &text, const TextStyle &style, QColor AppColors::*role, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_role(role)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

// Builds the look anew from the style and the strike-out flag. The caches go before
// updateGeometry, or the parent layout would be answered with old sizes.
void DisplayText::relayout()
{
    m_layout.font = m_style.font();
    m_layout.font.setStrikeOut(m_strikeOut);
    m_layout.lineHeight = m_style.lineHeight();
    forgetSizes();
    updateGeometry();
    update();
}

void DisplayText::forgetSizes()
{
    m_naturalWidth.reset();
    m_oneLineHeight.reset();
    m_heights.clear();
    m_laid.reset();
}

// The one kept layout is shared by measuring and painting, so a call at another width may break
// its lines again. Read what is needed from the result before calling this or forgetSizes again.
const LaidText &DisplayText::laidAt(int width) const
{
    if (!m_laid || m_laid->direction() != layoutDirection())
        m_laid.emplace(m_layout, m_text, width, layoutDirection());
    else if (!m_laid->paintsAsAt(width))
        m_laid->relayAt(width);
    return *m_laid;
}

double DisplayText::naturalWidth() const
{
    if (m_naturalWidth)
        return *m_naturalWidth;
    // Newlines are left to the other branch, which measures each part by itself.
    if (layoutDirection() == Qt::LeftToRight && !m_text.isEmpty() && !m_text.contains(QLatin1Char('\n'))) {
        // One shaping serves the width, the height and the painting, on one line or broken later.
        constexpr int unbounded = 1 << 20;
        // At this width nothing has to wrap, so the widest laid line is the natural width. A
        // centred or right-aligned line sits far out here, and paintsAsAt makes laidAt place it
        // again before it is painted.
        m_naturalWidth = laidAt(unbounded).naturalWidth();
    } else {
        m_naturalWidth = m_layout.naturalWidth(m_text);
    }
    return *m_naturalWidth;
}

int DisplayText::heightAt(int width) const
{
    // Without wrapping the height does not depend on the width, so one value serves all widths.
    if (m_layout.maxLines == 1)
        return oneLineHeight();
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend())
        return *known;
    // Heights are measured left to right; a left-to-right text keeps that layout to paint from.
    const double measured = layoutDirection() == Qt::LeftToRight ? laidAt(width).height()
                                                                 : m_layout.height(m_text, width);
    // Rounded up so that the last line keeps its full box: 37.2 becomes 38.
    const int height = int(std::ceil(measured));
    // A window being resized asks at every width on its way: keep only the recent ones.
    if (m_heights.size() >= 16)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

void DisplayText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetSizes();
    updateGeometry();
    update();
}

void DisplayText::setStyle(const TextStyle &style)
{
    m_style = style;
    relayout();
}

void DisplayText::setWeight(int weight)
{
    m_style.weight = weight;
    relayout();
}

void DisplayText::setColorRole(QColor AppColors::*role)
{
    m_role = role;
    update();
}

void DisplayText::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

// The role is looked up in the theme at each call, so a repaint is enough to pick up other theme
// colours.
QColor DisplayText::color() const
{
    return m_color ? *m_color : AppThemeContext::colors(this).*m_role;
}

// Alignment moves lines sideways but changes neither widths nor heights, so the cached sizes stay
// and no new geometry is asked for.
void DisplayText::setAlignment(Qt::Alignment alignment)
{
    m_layout.alignment = alignment;
    m_laid.reset();
    update();
}

void DisplayText::setMaxLines(int lines)
{
    // A negative limit becomes 0, which means no limit.
    m_layout.maxLines = std::max(0, lines);
    forgetSizes();
    updateGeometry();
    update();
}

void DisplayText::setStrikeOut(bool on)
{
    if (on == m_strikeOut)
        return;
    m_strikeOut = on;
    relayout();
}

int DisplayText::shownLines() const
{
    // The kept layout is used for left-to-right text that may wrap; the other cases are counted
    // apart and leave it untouched.
    if (layoutDirection() != Qt::LeftToRight || m_text.isEmpty() || m_layout.maxLines == 1)
        return m_layout.lineCount(m_text, width());
    return std::max(1, laidAt(width()).lineCount());
}

QSize DisplayText::sizeHint() const
{
    // A natural width of 83.2 gives a hint of 84, with the height taken at 85. A maximum width
    // below the natural one caps the hint, and the height then counts the wrapped lines.
    const double w = std::min(std::ceil(naturalWidth()), double(maximumWidth()));
    return QSize(int(w), heightAt(int(w) + 1));
}

int DisplayText::oneLineHeight() const
{
    if (!m_oneLineHeight && m_layout.maxLines == 1 && layoutDirection() == Qt::LeftToRight) {
        // Kept: it paints the text at every width the line fits in.
        m_oneLineHeight = int(std::ceil(laidAt(int(std::ceil(naturalWidth())) + 1).height()));
    } else if (!m_oneLineHeight) {
        // Measured on a copy of the look limited to one line, so a text that may wrap keeps its
        // own limit and its kept layout.
        DisplayTextLayout first = m_layout;
        first.maxLines = 1;
        m_oneLineHeight = int(std::ceil(first.height(m_text, naturalWidth() + 1)));
    }
    return *m_oneLineHeight;
}

// Zero width lets a parent layout squeeze the text until it wraps or is cut, while one line stays
// visible in height.
QSize DisplayText::minimumSizeHint() const
{
    return QSize(0, oneLineHeight());
}

int DisplayText::heightForWidth(int width) const
{
    // A layout may offer more than the text may take (an aligned item): it wraps at its maximum.
    return heightAt(std::min(width, maximumWidth()));
}

void DisplayText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Usually finds the layout already broken at this width by the size questions; a changed
    // layout direction is noticed here and builds a new one.
    laidAt(width()).paint(p, QPointF(0, 0), color());
}

void DisplayText::changeEvent(QEvent *event)
{
    // The font is then taken from the style again, as sizes measured with the former one no longer
    // hold.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange)
        relayout();
}

} // namespace velmora
