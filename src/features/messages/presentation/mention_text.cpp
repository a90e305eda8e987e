/*
 * Shows message parts as one wrapped text whose mentions can be tapped and, under a selection
 * area, whose characters can be selected and copied. Setters join the parts into a single string
 * with an offset for each, and drop the cached layout. Painting and hit tests rebuild that layout
 * on demand and share it, so a click lands on what was drawn. Press, move and release pass a
 * pending tap and a running drag between them. The area, looked up from the widget on each use,
 * remembers which text holds the selection and clears it when another takes over.
 */
#include "features/messages/presentation/mention_text.h"

#include "core/layout/screen_size.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/text_lines.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace velmora {

// --- TextSelectionArea

TextSelectionArea::TextSelectionArea(QWidget *host, std::function<void(const QString &)> copy)
    : QObject(host), m_host(host), m_copy(std::move(copy))
{
    WidgetScope<TextSelectionArea>::provide(host, this);
    host->installEventFilter(this);
}

TextSelectionArea::~TextSelectionArea()
{
    WidgetScope<TextSelectionArea>::withdraw(m_host, this);
}

// Null also when the pointer is not a precise one, so callers take a single null check to mean
// that selecting is off here, while taps on mentions still work.
TextSelectionArea *TextSelectionArea::of(const QWidget *widget)
{
    TextSelectionArea *area = WidgetScope<TextSelectionArea>::find(widget);
    return area && ScreenSizeContext::hasPrecisePointer(widget) ? area : nullptr;
}

QString TextSelectionArea::selectedText() const
{
    return m_holder ? m_holder->selectedText() : QString();
}

void TextSelectionArea::clear()
{
    if (MentionText *holder = m_holder)
        holder->clearSelection();
    m_holder = nullptr;
}

void TextSelectionArea::hold(MentionText *text)
{
    // Taking hold again keeps the current selection, which a shift-click in the same text extends;
    // a different text first loses its own.
    if (m_holder != text)
        clear();
    m_holder = text;
}

void TextSelectionArea::copy(const QString &text) const
{
    if (m_copy && !text.isEmpty())
        m_copy(text);
}

bool TextSelectionArea::eventFilter(QObject *watched, QEvent *event)
{
    // A press that no row took (the space between and around them) ends the selection.
    if (watched == m_host && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        clear();
    // The press is watched, not consumed: the host still handles it as usual.
    return QObject::eventFilter(watched, event);
}

// --- MentionText

MentionText::MentionText(QList<MessagePart> parts, const TextStyle &style,
                         std::function<void(const MentionedTask &)> onTask,
                         std::function<void(const MentionedDocument &)> onDoc, QWidget *parent)
    : QWidget(parent), m_style(style), m_onTask(std::move(onTask)), m_onDoc(std::move(onDoc))
{
    // The height follows from the wrapping, so a parent layout has to ask heightForWidth for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // on hover.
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
    // Offsets count from the start of the joined string, lead included. A lead of 5 characters,
    // then parts of 4 and 6, gives starts 5 and 9, and the trail begins at 15.
    m_text = m_lead;
    m_starts.clear();
    for (const MessagePart &part : m_parts) {
        m_starts.append(int(m_text.size()));
        m_text += part.text;
    }
    m_text += m_trail;
    // A pending tap is an index into the old parts and a drag holds offsets into the old text;
    // neither may outlive them.
    m_pressed = -1;
    m_selecting = false;
    setSelection(0, 0);
    invalidate();
    setAccessibleName(m_text);
}

void MentionText::setLead(const QString &text, int weight, QColor AppColors::*role)
{
    // A lead shifts the start of every part, so the string and its offsets are rebuilt, not just
    // the layout.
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
    // Colours are stored in the layout's format ranges, so a new role needs a new layout; a
    // repaint alone would show the old colour.
    m_role = role;
    invalidate();
}

// For changes that can alter the height or the formats: the next use lays out again, and the
// parent is told to ask for the size anew.
void MentionText::invalidate()
{
    m_layout.reset();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

bool MentionText::tappable(int part) const
{
    // Out-of-range indices are accepted, so the -1 of partAt can be passed in unchecked.
    if (part < 0 || part >= m_parts.size())
        return false;
    const PartKind kind = m_parts[part].kind;
    return (kind == PartKind::task && m_onTask) || (kind == PartKind::doc && m_onDoc);
}

// Fills the given layout for a width and returns the height it takes. Measuring and painting both
// come through here, so the height reported to the parent matches the lines drawn.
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
    // Resolves left and right against the text's direction: a plain left alignment becomes right
    // for an Arabic message. The vertical bits are masked off.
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
    // The ranges of lead, parts and trail lie side by side without overlap, so the order in which
    // they are appended does not matter.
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
    // An empty text still takes the height of one line.
    return std::max(lines.height, m_style.lineHeight());
}

QTextLayout &MentionText::laidOut() const
{
    // The width is the cache key. The -1 set elsewhere matches no real width and so forces a new
    // layout.
    if (!m_layout || m_layoutWidth != width()) {
        m_layout = std::make_unique<QTextLayout>();
        layOut(*m_layout, width());
        m_layoutWidth = width();
    }
    return *m_layout;
}

int MentionText::lineAt(double y) const
{
    // The first line also owns the space up to 0 and the last one down to the widget's height.
    // Between lines at 0–20 and 24–44 the border is 22, and a point exactly on it belongs to the
    // second. Outside the widget the answer is -1.
    const QTextLayout &layout = laidOut();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The line's box reaches halfway to its neighbours.
        const double top = i == 0 ? 0 : (layout.lineAt(i - 1).rect().bottom() + line.rect().top()) / 2;
        const double bottom = i + 1 == layout.lineCount() ? height()
                                                          : (line.rect().bottom() + layout.lineAt(i + 1).rect().top()) / 2;
        if (y >= top && y < bottom)
            return i;
    }
    return -1;
}

int MentionText::partAt(const QPointF &point) const
{
    const int index = lineAt(point.y());
    if (index < 0)
        return -1;
    const QTextLine line = laidOut().lineAt(index);
    // The blank space beside a short line belongs to no part, so a click there opens nothing.
    const QRectF box = line.naturalTextRect();
    if (point.x() < box.left() || point.x() > box.right())
        return -1;
    // Asks for the character under the point, not the nearest gap, so the right half of a
    // mention's last letter still counts as the mention.
    const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    // The last part starting at or before the character is the sole candidate. With starts 5 and 9
    // and a second part of 6, character 10 gives part 1; character 3 lies in the lead and 15 in
    // the trail, and both give -1.
    for (int p = int(m_parts.size()) - 1; p >= 0; --p) {
        if (at >= m_starts[p])
            return at < m_starts[p] + m_parts[p].text.size() ? p : -1;
    }
    return -1;
}

int MentionText::positionAt(const QPointF &point) const
{
    // Dragging above the text selects back to its start, and dragging below it selects to its end.
    if (point.y() < 0)
        return 0;
    const int index = lineAt(point.y());
    if (index < 0)
        return int(m_text.size());
    // Visual to logical: the layout knows where each run of either direction stands.
    return laidOut().lineAt(index).xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

QString MentionText::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

void MentionText::setSelection(int anchor, int focus)
{
    // The focus may lie before the anchor after a backward drag; the order is kept because the
    // anchor is the end that stays put.
    const int length = int(m_text.size());
    anchor = std::clamp(anchor, 0, length);
    focus = std::clamp(focus, 0, length);
    if (anchor == m_anchor && focus == m_focus)
        return;
    const bool had = hasSelection();
    m_anchor = anchor;
    m_focus = focus;
    // Moving from one empty selection to another, say 3,3 to 7,7, stores the new anchor without a
    // repaint or a signal.
    if (had || hasSelection()) {
        update();
        emit selectionChanged();
    }
}

QSize MentionText::sizeHint() const
{
    // The preferred width is that of the whole text on one line, measured at the mentions' weight;
    // the height is then taken at that same width.
    QFont strong = m_style.font();
    strong.setWeight(QFont::Weight(600));
    // Bold mentions are a little wider than the plain font says.
    const double w = std::ceil(QFontMetricsF(strong).horizontalAdvance(m_text)) + 1;
    return QSize(int(w), heightForWidth(int(w)));
}

QSize MentionText::minimumSizeHint() const
{
    // Zero width lets a parent squeeze the text as far as it likes, since it can wrap anywhere.
    return QSize(0, int(std::ceil(m_style.lineHeight())));
}

int MentionText::heightForWidth(int width) const
{
    // Uses a layout of its own, so a parent trying out widths does not disturb the one cached for
    // the real width.
    QTextLayout layout;
    return int(std::ceil(layOut(layout, width)));
}

void MentionText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QTextLayout &layout = laidOut();
    // Painted first, so the glyphs stay on top of the highlight.
    if (hasSelection())
        paintSelection(painter, layout);
    layout.draw(&painter, QPointF(0, 0));
}

void MentionText::paintSelection(QPainter &painter, const QTextLayout &layout) const
{
    // One path filled once: the runs of shaped text may overlap, and a second coat would show.
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The part of the selection on this line: for a line covering 10 to 20, a selection of 5
        // to 14 leaves 10 to 14.
        const int from = std::max(selectionStart(), line.textStart());
        const int to = std::min(selectionEnd(), line.textStart() + line.textLength());
        if (from >= to)
            continue;
        // The whole line box, as placeLines made it, so the bands of two lines meet.
        const double glyphs = line.ascent() + line.descent();
        // The box is centred on the glyphs. With a line height of 24, glyphs 18 high and y at 10,
        // it runs from 7 to 31.
        const double box = std::max(m_style.lineHeight(), std::ceil(glyphs));
        const double top = line.y() - (box - glyphs) / 2;
        // One run per direction and face: a selection across mixed text falls into its visual pieces.
        for (const QGlyphRun &run : line.glyphRuns(from, to - from)) {
            const QRectF bounds = run.boundingRect();
            area.addRect(QRectF(bounds.left(), top, bounds.width(), box));
        }
    }
    painter.fillPath(area, AppThemeContext::colors(this).accentRing);
}

bool MentionText::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::ParentChange:
        // Reached by a click inside an area (so the copy shortcut finds it), never by Tab.
        setFocusPolicy(TextSelectionArea::of(this) ? Qt::ClickFocus : Qt::NoFocus);
        break;
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting here makes Qt send the keys on to keyPressEvent instead of firing a shortcut
        // bound to them. Copy with nothing selected is not claimed, so such a shortcut still
        // works.
        if (TextSelectionArea::of(this)
            && ((key->matches(QKeySequence::Copy) && hasSelection()) || key->matches(QKeySequence::SelectAll))) {
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void MentionText::keyPressEvent(QKeyEvent *event)
{
    if (TextSelectionArea *area = TextSelectionArea::of(this)) {
        if (event->matches(QKeySequence::Copy) && hasSelection()) {
            area->copy(selectedText());
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            // Holding comes first: it clears whichever other text had the selection before this
            // one selects itself.
            area->hold(this);
            selectAll();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void MentionText::focusOutEvent(QFocusEvent *event)
{
    // Another control took the focus; switching windows or a popup keeps the selection.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        clearSelection();
    QWidget::focusOutEvent(event);
}

void MentionText::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        if (m_pressed >= 0) {
            // Until the pointer has gone the drag distance, the press can still become a tap. With
            // a distance of 10, a move of 6 across and 3 down adds up to 9 and changes nothing.
            if ((event->position() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
                return;
            m_pressed = -1; // a drag that starts on a mention selects instead
        }
        setSelection(m_anchor, positionAt(event->position()));
        event->accept();
        return;
    }
    const bool selectable = TextSelectionArea::of(this);
    setCursor(tappable(partAt(event->position())) ? Qt::PointingHandCursor
                                                   : selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void MentionText::mousePressEvent(QMouseEvent *event)
{
    const int part = partAt(event->position());
    // Another button pressed meanwhile cancels the pending tap.
    if (event->button() != Qt::LeftButton) {
        m_pressed = -1;
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = tappable(part) ? part : -1;
    if (TextSelectionArea *area = TextSelectionArea::of(this)) {
        const int at = positionAt(event->position());
        // Must be read before hold(), after which this text is the holder in every case and any
        // shift-click would extend from a stale anchor.
        const bool extend = (event->modifiers() & Qt::ShiftModifier) && area->holder() == this;
        area->hold(this);
        if (extend)
            m_pressed = -1;
        // A plain click puts both ends at the pointer, which drops the old selection; a
        // shift-click moves just the focus. With the anchor at 4, a shift-click at 12 selects 4 to
        // 12.
        setSelection(extend ? m_anchor : at, at);
        m_selecting = true;
        m_pressAt = event->position();
        event->accept();
        return;
    }
    // With no area, a press on a mention is accepted so that its release comes here too; a press
    // elsewhere is left to the parent.
    if (m_pressed >= 0) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MentionText::mouseDoubleClickEvent(QMouseEvent *event)
{
    TextSelectionArea *area = TextSelectionArea::of(this);
    if (!area || event->button() != Qt::LeftButton || m_text.isEmpty()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer, by the language's own word boundaries.
    const int index = lineAt(event->position().y());
    const int last = int(m_text.size()) - 1;
    // Kept to the last character, because a point past the end may yield the text's length, and at
    // + 1 below must stay inside the text.
    const int at = index < 0 ? last
                             : std::min(last, laidOut().lineAt(index).xToCursor(event->position().x(), QTextLine::CursorOnCharacter));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_text);
    // Searching back from one past the character finds the right start even when the character
    // begins the word. In "see task" with at = 4, back from 5 gives 4 and forward from 4 gives 8.
    words.setPosition(at + 1);
    int start = words.toPreviousBoundary();
    words.setPosition(at);
    int end = words.toNextBoundary();
    area->hold(this);
    setSelection(start < 0 ? 0 : start, end < 0 ? last + 1 : end);
    // The release that follows then opens no mention, and moving before it leaves the selected
    // word as it is.
    m_pressed = -1;
    m_selecting = false;
    event->accept();
}

void MentionText::mouseReleaseEvent(QMouseEvent *event)
{
    // Both are reset before any branch or callback, so no path out of here leaves a drag or a tap
    // pending.
    const bool selecting = std::exchange(m_selecting, false);
    const int pressed = std::exchange(m_pressed, -1);
    // A tap counts only if the button comes up over the part it went down on; sliding off a
    // mention cancels it.
    if (event->button() != Qt::LeftButton || pressed < 0 || partAt(event->position()) != pressed) {
        if (selecting || (event->button() == Qt::LeftButton && TextSelectionArea::of(this)))
            event->accept();
        else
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
    // Fonts and theme colours are baked into the layout, so a change of either means laying out
    // again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

void MentionText::resizeEvent(QResizeEvent *event)
{
    // Marks the layout as stale without updateGeometry, since a new size changes none of the hints
    // given to the parent.
    m_layoutWidth = -1;
    QWidget::resizeEvent(event);
}

} // namespace velmora
