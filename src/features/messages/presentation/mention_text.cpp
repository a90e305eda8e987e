#include "features/messages/presentation/mention_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/text_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace velmora {

MentionText::MentionText(QList<MessagePart> parts, const TextStyle &style,
                         std::function<void(const MentionedTask &)> onTask,
                         std::function<void(const MentionedDocument &)> onDoc, QWidget *parent)
    : QWidget(parent), m_style(style), m_onTask(std::move(onTask)), m_onDoc(std::move(onDoc))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setParts(std::move(parts));
}

MentionText::~MentionText() = default;

void MentionText::setParts(QList<MessagePart> parts)
{
    m_parts = std::move(parts);
    rebuildText();
}

void MentionText::rebuildText()
{
    m_text = m_lead;
    m_starts.clear();
    for (const MessagePart &part : m_parts) {
        m_starts.append(int(m_text.size()));
        m_text += part.text;
    }
    m_text += m_trail;
    m_pressed = -1;
    invalidate();
    setAccessibleName(m_text);
}

void MentionText::setLead(const QString &text, int weight, QColor AppColors::*role)
{
    m_lead = text;
    m_leadWeight = weight;
    m_leadRole = role;
    rebuildText();
}

void MentionText::setTrail(const QString &text, QColor AppColors::*role)
{
    m_trail = text;
    m_trailRole = role;
    rebuildText();
}

void MentionText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void MentionText::setColorRole(QColor AppColors::*role)
{
    m_role = role;
    invalidate();
}

void MentionText::invalidate()
{
    m_layout.reset();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

bool MentionText::tappable(int part) const
{
    if (part < 0 || part >= m_parts.size())
        return false;
    const PartKind kind = m_parts[part].kind;
    return (kind == PartKind::task && m_onTask) || (kind == PartKind::doc && m_onDoc);
}

double MentionText::layOut(QTextLayout &layout, double width) const
{
    const QFont font = m_style.font();
    QFont strong = font;
    strong.setWeight(QFont::Weight(600));
    const AppColors &colors = AppThemeContext::colors(this);

    layout.setText(m_text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The text's own direction: an Arabic message in an English window still reads right to left.
    option.setTextDirection(m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(QStyle::visualAlignment(option.textDirection(), m_alignment) & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    if (!m_lead.isEmpty()) {
        QFont leadFont = font;
        leadFont.setWeight(QFont::Weight(m_leadWeight));
        QTextLayout::FormatRange range{0, int(m_lead.size()), {}};
        range.format.setFont(leadFont);
        range.format.setForeground(colors.*m_leadRole);
        formats.append(range);
    }
    if (!m_trail.isEmpty()) {
        QTextLayout::FormatRange range{int(m_text.size() - m_trail.size()), int(m_trail.size()), {}};
        range.format.setFont(font);
        range.format.setForeground(colors.*m_trailRole);
        formats.append(range);
    }
    for (int i = 0; i < m_parts.size(); ++i) {
        QTextLayout::FormatRange range;
        range.start = m_starts[i];
        range.length = int(m_parts[i].text.size());
        const bool mention = m_parts[i].kind != PartKind::text;
        range.format.setFont(mention ? strong : font);
        range.format.setForeground(mention ? colors.accentText : colors.*m_role);
        formats.append(range);
    }
    layout.setFormats(formats);

    // Line boxes grow where the faces on a line (Arabic, CJK) reach further than Inter.
    const PlacedLines lines = placeLines(layout, std::max(0.0, width), m_style.lineHeight());
    return std::max(lines.height, m_style.lineHeight());
}

QTextLayout &MentionText::laidOut() const
{
    if (!m_layout || m_layoutWidth != width()) {
        m_layout = std::make_unique<QTextLayout>();
        layOut(*m_layout, width());
        m_layoutWidth = width();
    }
    return *m_layout;
}

int MentionText::partAt(const QPointF &point) const
{
    const QTextLayout &layout = laidOut();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The line's box reaches halfway to its neighbours.
        const double top = i == 0 ? 0 : (layout.lineAt(i - 1).rect().bottom() + line.rect().top()) / 2;
        const double bottom = i + 1 == layout.lineCount() ? height()
                                                          : (line.rect().bottom() + layout.lineAt(i + 1).rect().top()) / 2;
        if (point.y() < top || point.y() >= bottom)
            continue;
        const QRectF box = line.naturalTextRect();
        if (point.x() < box.left() || point.x() > box.right())
            return -1;
        const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (int p = int(m_parts.size()) - 1; p >= 0; --p) {
            if (at >= m_starts[p])
                return at < m_starts[p] + m_parts[p].text.size() ? p : -1;
        }
        return -1;
    }
    return -1;
}

QSize MentionText::sizeHint() const
{
    QFont strong = m_style.font();
    strong.setWeight(QFont::Weight(600));
    // Bold mentions are a little wider than the plain font says.
    const double w = std::ceil(QFontMetricsF(strong).horizontalAdvance(m_text)) + 1;
    return QSize(int(w), heightForWidth(int(w)));
}

QSize MentionText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(m_style.lineHeight())));
}

int MentionText::heightForWidth(int width) const
{
    QTextLayout layout;
    return int(std::ceil(layOut(layout, width)));
}

void MentionText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    laidOut().draw(&painter, QPointF(0, 0));
}

void MentionText::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(tappable(partAt(event->position())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void MentionText::mousePressEvent(QMouseEvent *event)
{
    const int part = partAt(event->position());
    if (event->button() == Qt::LeftButton && tappable(part)) {
        m_pressed = part;
        event->accept();
        return;
    }
    m_pressed = -1;
    QWidget::mousePressEvent(event);
}

void MentionText::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || partAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The callback may rebuild or delete this view: copy what it needs first.
    const MessagePart part = m_parts[pressed];
    if (part.kind == PartKind::task && part.task && m_onTask)
        m_onTask(*part.task);
    else if (part.kind == PartKind::doc && part.doc && m_onDoc)
        m_onDoc(*part.doc);
}

void MentionText::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void MentionText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

void MentionText::resizeEvent(QResizeEvent *event)
{
    m_layoutWidth = -1;
    QWidget::resizeEvent(event);
}

} // namespace velmora
