/*
 * Draws a status label on a coloured box in one of three looks: a soft pill, a compact pill, or a
 * fill over the whole cell. parts() is the one place that works out the geometry; painting,
 * placing the leading mark and counting label lines all go through it. It relies on contentSize(),
 * which fits the label into the room left by the mark and the chevron. The laid-out label and its
 * natural width are cached, and a language or locale change drops both.
 */
#include "core/widgets/board/status_cell.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

namespace velmora {

namespace {

constexpr double softHeight = 28;
constexpr double softMinWidth = 34;
constexpr double chevronSize = 12;
constexpr double margin = 6; // between the pill and the cell's sides

} // namespace

StatusCell::StatusCell(const QString &label, const QColor &color, Options options, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color), m_options(std::move(options)), m_leading(m_options.leading)
{
    if (m_leading) {
        m_leading->setParent(this);
        // The mark lets clicks through, so they reach the cell or the surface over it.
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setAccessibleName(label);
    if (m_options.onTap) {
        // A clickable surface over the whole cell; the look stays the same under the pointer.
        m_pressable = new Pressable(this);
        m_pressable->setAction(m_options.onTap);
        m_pressable->setAccessibleLabel(label);
        if (m_options.tooltip)
            m_pressable->setTooltip(*m_options.tooltip);
        connect(m_pressable, &Pressable::stateChanged, this, qOverload<>(&QWidget::update));
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSizeF StatusCell::leadSize() const
{
    if (!m_leading)
        return QSizeF(0, 0);
    // Marks are often plain widgets of a fixed size, without a size hint.
    QSize size = m_leading->sizeHint();
    // A fixed size also sets the minimum size, so it can be read from there.
    if (!size.isValid())
        size = m_leading->minimumSize();
    return QSizeF(size);
}

double StatusCell::gap() const
{
    if (m_options.soft)
        return 6;
    return isCompact() ? 4 : 6;
}

DisplayTextLayout StatusCell::labelLayout() const
{
    DisplayTextLayout layout;
    const TextStyle style = (isCompact() ? AppTextStyles::micro : AppTextStyles::caption).withWeight(600);
    layout.font = style.font();
    layout.lineHeight = style.lineHeight();
    layout.alignment = Qt::AlignHCenter;
    // The soft pill has a fixed height of 28 and takes one line; the other looks let the label
    // wrap.
    layout.maxLines = m_options.soft ? 1 : (isCompact() ? 2 : 4);
    return layout;
}

// Keeps a single layout and lays it out again when the width differs. The returned reference
// therefore changes with the next call for another width, so use it at once.
const LaidText &StatusCell::laidLabel(double width) const
{
    if (!m_laid)
        m_laid.emplace(labelLayout(), m_label, width, Qt::LeftToRight);
    else if (m_laid->width() != width)
        m_laid->relayAt(width);
    return *m_laid;
}

double StatusCell::naturalLabelWidth() const
{
    if (!m_natural)
        m_natural = labelLayout().naturalWidth(m_label);
    return *m_natural;
}

QColor StatusCell::fillColor() const
{
    return m_options.soft ? paint::withAlpha(m_color, 0.18) : m_color;
}

QColor StatusCell::foreground() const
{
    // White is for the solid fill; the soft fill has only 18 % of the colour, so its text takes a
    // darker or lighter mix instead.
    if (!m_options.soft)
        return Qt::white;
    // Mixed 30 % towards the text colour, channel by channel.
    return paint::mix(m_color, AppThemeContext::colors(this).text, 0.3);
}

QSizeF StatusCell::contentSize(double labelWidth) const
{
    const QSizeF lead = leadSize();
    if (isIconOnly())
        return lead;
    // The label takes its natural width if that fits and otherwise the room given, never below
    // zero: a natural width of 80 in a room of 60 gives 60, and the text wraps or is cut at that
    // width.
    const double w = std::min(naturalLabelWidth(), std::max(0.0, labelWidth));
    double width = w + (m_leading ? lead.width() + gap() : 0) + (hasChevron() ? 4 + chevronSize : 0);
    double height = std::max(lead.height(), laidLabel(std::max(1.0, w)).height());
    return QSizeF(width, height);
}

// Sizes the content first, then the box around it, then places the pieces from the box's centre.
// For a soft pill in a 120 wide cell with a 40 wide label and nothing else, the room is 120 - 12 -
// 20 = 88, the box is 60 wide from 30 to 90, and the label runs from 40 to 80.
StatusCell::Parts StatusCell::parts() const
{
    Parts parts;
    const QRectF cell(rect());
    const QSizeF lead = leadSize();
    const double extras = (m_leading && !isIconOnly() ? lead.width() + gap() : 0) + (hasChevron() ? 4 + chevronSize : 0);
    double padX = 8, padY = 6;
    if (m_options.soft)
        padX = isIconOnly() ? 0 : 10;
    const bool pill = m_options.soft || isCompact();
    const double room = cell.width() - (pill ? 2 * margin : 0) - 2 * padX;
    const QSizeF content = contentSize(room - extras);

    if (m_options.soft) {
        // The cell's limit wins over the minimum of 34: a 40 wide cell gets a pill of 28.
        const double w = std::min(cell.width() - 2 * margin, std::max(softMinWidth, content.width() + 2 * padX));
        parts.box = QRectF(cell.center().x() - w / 2, cell.center().y() - softHeight / 2, w, softHeight);
    } else if (isCompact()) {
        const double w = std::min(cell.width() - 2 * margin, content.width() + 2 * padX);
        const double h = content.height() + 2 * padY;
        parts.box = QRectF(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
    } else {
        parts.box = cell;
    }

    // The content row, centred in the box; laid out left to right and mirrored in right-to-left text.
    double x = parts.box.center().x() - content.width() / 2;
    const double cy = parts.box.center().y();
    if (m_leading) {
        parts.leading = QRectF(x, cy - lead.height() / 2, lead.width(), lead.height());
        x += lead.width() + (isIconOnly() ? 0 : gap());
    }
    if (!isIconOnly()) {
        // Taking the extras off again gives the very label width that contentSize() settled on.
        const double labelWidth = content.width() - extras;
        const double labelHeight = laidLabel(std::max(1.0, labelWidth)).height();
        parts.label = QRectF(x, cy - labelHeight / 2, labelWidth, labelHeight);
        x += labelWidth;
        if (hasChevron())
            parts.chevron = QRectF(x + 4, cy - chevronSize / 2, chevronSize, chevronSize);
    }
    if (layoutDirection() == Qt::RightToLeft) {
        // A piece from 80 to 92 in a 120 wide cell moves to 28. Pieces that were not set stay
        // null, and the box needs no mirroring because it is centred or fills the cell.
        const auto mirror = [&](QRectF &r) {
            if (!r.isNull())
                r.moveLeft(cell.width() - r.right());
        };
        mirror(parts.leading);
        mirror(parts.label);
        mirror(parts.chevron);
    }
    return parts;
}

QRectF StatusCell::colouredBox() const
{
    return parts().box;
}

int StatusCell::labelLines() const
{
    const Parts p = parts();
    if (p.label.isEmpty())
        return 0;
    return labelLayout().lineCount(m_label, p.label.width());
}

QSize StatusCell::sizeHint() const
{
    const QSizeF lead = leadSize();
    double w = isIconOnly() ? lead.width() : naturalLabelWidth() + (m_leading ? lead.width() + gap() : 0);
    if (hasChevron())
        w += 4 + chevronSize;
    // The 20 here and the 16 and 12 below are the paddings of parts() on both sides, so a cell of
    // the hinted width shows its label unwrapped. A soft label of 40 asks for 60 + 12 = 72.
    if (m_options.soft)
        return QSize(qCeil(std::max(softMinWidth, w + (isIconOnly() ? 0 : 20)) + 2 * margin), qCeil(softHeight));
    const double h = std::max(lead.height(), labelLayout().lineHeight) + 12;
    return QSize(qCeil(w + 16 + (isCompact() ? 2 * margin : 0)), qCeil(h));
}

QSize StatusCell::minimumSizeHint() const
{
    // Far below the size hint, so a layout may squeeze the cell.
    return QSize(qCeil(m_options.soft ? softMinWidth + 2 * margin : 16), m_options.soft ? qCeil(softHeight) : 24);
}

void StatusCell::changeEvent(QEvent *event)
{
    // The label's faces follow the language.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        m_laid.reset();
        m_natural.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void StatusCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pressable)
        m_pressable->setGeometry(rect());
    // The mark is a child that paints itself, so it gets its place here and not in paintEvent.
    if (m_leading)
        m_leading->setGeometry(parts().leading.toRect());
}

void StatusCell::paintEvent(QPaintEvent *)
{
    const Parts p = parts();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pill = m_options.soft || isCompact();
    // A radius of 14 is half the soft pill's height, which makes its ends fully round.
    if (pill)
        painter.fillPath(AppRadius::all(14).path(p.box), fillColor());
    else
        painter.fillRect(p.box, fillColor());
    if (!p.label.isEmpty())
        laidLabel(p.label.width()).paint(painter, p.label.topLeft(), foreground());
    if (!p.chevron.isEmpty())
        AppIcon::paint(painter, p.chevron, AppIcons::chevronDown, 2, foreground(), layoutDirection());
}

} // namespace velmora
