/*
 * Builds the rows of a conversation: a bubble with author, text, image, file cards and time, or a
 * centred line for an event. Both rows wait for their Polish event before they fill in strings and
 * times, and do it again on a language change. A bubble throws its widgets away and makes new
 * ones, then puts its event filter on all that sits in the box, so that a long press or a context
 * menu ends in the actions handler. Its width comes from the window and the row together, and its
 * height follows from the layout.
 */
#include "features/messages/presentation/message_tile.h"

#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/application/mentions.h"
#include "features/messages/presentation/chat_format.h"
#include "features/messages/presentation/chat_image.h"
#include "features/messages/presentation/mention_text.h"
#include "l10n/app_localizations.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Used twice: as the fixed width beside other people's bubbles and as the part applyWidth() takes
// off the row. The two must agree, or the bubble's limit no longer matches the space it has.
constexpr double avatarColumn = 44;
constexpr double bubblePadH = 12;
constexpr double bubblePadV = 8;
// Margin around a bubble without text, so an image nearly fills the box and leaves only a thin rim
// of its colour.
constexpr double bareInset = 3;
constexpr auto longPress = std::chrono::milliseconds(500);

// Also gives DeletedLine its font and height, so a deleted message stands as tall as one line of
// message text.
const TextStyle messageStyle{15, 400, 1.4};
const TextStyle timeStyle{11, 500, 1.3};
const TextStyle nameStyle{12, 600, 1.35};
const TextStyle eventStyle{12, 400, 1.4};

// Falls back in two steps: without a user the localized label for a deleted one, with an empty
// full name the username.
QString authorOf(const Message &m, const AppLocalizations &l10n)
{
    if (!m.user)
        return l10n.chatDeletedUser();
    return m.user->fullName.isEmpty() ? m.user->username : m.user->fullName;
}

// The coloured box of a bubble; the corner on the author's side of a run's first bubble is sharp.
class BubbleBox : public QWidget {
public:
    BubbleBox(bool mine, bool first, QWidget *parent) : QWidget(parent), m_mine(mine), m_first(first) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors &colors = AppThemeContext::colors(this);
        // All corners start at 16 and one may drop to 4. Reading left to right, another person's
        // first bubble is sharp at top left and one's own at top right; right to left swaps the
        // two.
        BorderRadius r = AppRadius::all(16);
        if (m_first) {
            // Start and end follow the reading direction.
            const bool sharpLeft = (layoutDirection() == Qt::LeftToRight) != m_mine;
            (sharpLeft ? r.topLeft : r.topRight) = 4;
        }
        p.fillPath(r.path(QRectF(rect())), m_mine ? colors.accentSoft : colors.surfaceAlt);
    }

private:
    bool m_mine;
    // Set from m_showAuthor, so the sharp corner and the author's name appear on the same bubbles.
    bool m_first;
};

// The trash icon and "Message deleted" in italics.
class DeletedLine : public QWidget {
public:
    DeletedLine(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        // The text is only painted, so a screen reader would find nothing here without this name.
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The 22 is the 16 wide icon and a gap of 6, as in paintEvent(). A text 100.3 wide gives
        // 122.3, rounded up to 123, and with the 2 spare pixels 125.
        return QSize(int(std::ceil(22 + QFontMetricsF(font()).horizontalAdvance(m_text))) + 2,
                     int(std::ceil(messageStyle.lineHeight())));
    }

protected:
    // Hides QWidget::font(), so measuring and painting share the same italic font and the text
    // fits the width asked for.
    QFont font() const
    {
        QFont f = messageStyle.font();
        f.setItalic(true);
        return f;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor muted = AppThemeContext::colors(this).textMuted;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double h = height();
        // In right-to-left layouts the icon moves to the right edge and the text takes the 22
        // pixels freed on the left.
        AppIcon::paint(p, QRectF(rtl ? width() - 16 : 0, (h - 16) / 2, 16, 16), AppIcons::trash, 1.8, muted, layoutDirection());
        p.setFont(font());
        p.setPen(muted);
        QTextOption option(Qt::AlignLeading | Qt::AlignVCenter);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(rtl ? 0 : 22, 0, width() - 22, h), m_text, option);
    }

private:
    QString m_text;
};

} // namespace

// Compares exactly, case included; a kind not named here gets the text file icon.
AppIcons documentIcon(const QString &kind)
{
    if (kind == QLatin1String("sheet"))
        return AppIcons::fileSheet;
    if (kind == QLatin1String("pdf"))
        return AppIcons::file;
    if (kind == QLatin1String("image"))
        return AppIcons::image;
    return AppIcons::fileText;
}

// A window 400 wide allows 312. One of 300 would give 234 and is raised to 240, one of 1000 would
// give 780 and is cut to 520.
double bubbleMaxWidth(double windowWidth)
{
    return std::clamp(0.78 * windowWidth, 240.0, 520.0);
}

// --- FileCard

FileCard::FileCard(MentionedDocument doc, Action onOpen, QWidget *parent) : Pressable(parent), m_doc(std::move(doc))
{
    setAction(std::move(onOpen));
    setAccessibleLabel(m_doc.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString FileCard::detail() const
{
    // The key and the type are Latin: isolated, they keep their order in right-to-left text.
    const QChar ltr(0x2066), pop(0x2069);
    // For the key 12 and the extension pdf this reads "#12 · PDF · " and then the size. Each
    // opening isolate needs its closing pop, or the direction would run on into the rest of the
    // line.
    return ltr + QLatin1Char('#') + m_doc.key + pop + QStringLiteral(" · ") + ltr + m_doc.extension.toUpper() + pop
        + QStringLiteral(" · ") + fileSizeLabel(L10nContext::l10n(this), m_doc.size);
}

// Measures with the fonts paintEvent() uses and adds its paddings: a wider line of 100 makes a
// card 156 wide. The height of 52 holds the two text rows of 20 and 18 with 7 above and below.
QSize FileCard::sizeHint() const
{
    const QFontMetricsF name(AppTextStyles::body.withWeight(600).font());
    const QFontMetricsF small(AppTextStyles::caption.font());
    const double text = std::max(name.horizontalAdvance(m_doc.name), small.horizontalAdvance(detail()));
    return QSize(int(std::ceil(12 + 22 + 10 + text + 12)), 52);
}

// Lets a card shrink below its text in a narrow bubble: at 120 wide, 64 remain for the text and
// paintEvent() elides what does not fit.
QSize FileCard::minimumSizeHint() const
{
    return QSize(120, 52);
}

void FileCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    // The pen is 1 wide and centred on the path, so half a pixel of inset keeps the whole line
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = AppRadius::all(14).path(box);
    p.fillPath(outline, pressState().highlighted() ? colors.surfaceMuted : colors.surface);
    p.setPen(QPen(colors.divider, 1));
    p.drawPath(outline);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconX = rtl ? width() - 12 - 22 : 12;
    AppIcon::paint(p, QRectF(iconX, (height() - 22) / 2.0, 22, 22), documentIcon(m_doc.kind), 1.8, colors.accentText,
                   layoutDirection());
    const double textX = rtl ? 12 : 12 + 22 + 10;
    // Must take off the same paddings as sizeHint(), 56 in all; otherwise a card at its preferred
    // width would already elide its text.
    const double textW = width() - 12 - 22 - 10 - 12;
    const QFont nameFont = AppTextStyles::body.withWeight(600).font();
    const QFont smallFont = AppTextStyles::caption.font();
    QTextOption option(Qt::AlignLeading | Qt::AlignVCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    p.setFont(nameFont);
    p.setPen(colors.text);
    p.drawText(QRectF(textX, 7, textW, 20), QFontMetricsF(nameFont).elidedText(m_doc.name, Qt::ElideRight, textW), option);
    p.setFont(smallFont);
    p.setPen(colors.textMuted);
    p.drawText(QRectF(textX, 27, textW, 18), QFontMetricsF(smallFont).elidedText(detail(), Qt::ElideRight, textW), option);
}

// --- MessageBubble

MessageBubble::MessageBubble(Message message, qint64 me, bool showAuthor, MessageHandlers handlers, QWidget *parent)
    : QWidget(parent), m_message(std::move(message)), m_me(me), m_showAuthor(showAuthor), m_handlers(std::move(handlers))
{
    // Started by a left press in eventFilter() and stopped there by a release or a move; if it
    // runs out first, the actions are asked for once.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPress);
    connect(&m_longPress, &QTimer::timeout, this, [this] { askActions(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Polish may arrive again later, so m_box also serves as the mark that the content exists; without
// that check the row would be rebuilt.
bool MessageBubble::event(QEvent *event)
{
    // Built once it stands in the view tree, where its catalogue and theme are.
    if (event->type() == QEvent::Polish && !m_box)
        build();
    return QWidget::event(event);
}

bool MessageBubble::isMine() const
{
    return m_message.user && m_message.user->id == m_me;
}

QString MessageBubble::authorName() const
{
    return authorOf(m_message, L10nContext::l10n(this));
}

QString MessageBubble::timeLine() const
{
    // An edited message gets the mark after its time. A deleted one shows the time alone, even if
    // it was edited before.
    QString line = DateFormatting(this).formatTime(m_message.createdAt);
    if (m_message.edited() && !m_message.deletedAt)
        line += QStringLiteral(" · ") + L10nContext::l10n(this).chatEdited();
    return line;
}

// May run again on a built row. It makes the whole content from m_message, so nothing kept only in
// the old child widgets survives.
void MessageBubble::build()
{
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Qt does not install a second layout on a widget that still has one, so the old one must go
    // before the new row is made.
    delete layout();
    m_text = nullptr;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool mine = isMine();
    const bool deleted = m_message.deletedAt.has_value();
    const bool hasText = !deleted && !m_message.content.isEmpty();
    // No text and not deleted: an image or file cards alone. Such a bubble gets the thin margins,
    // and its time line brings its own.
    const bool bare = !deleted && !hasText;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, m_showAuthor ? 10 : 2, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    // The same 4 is part of the spacing above the avatar further down; change both together, or
    // avatar and bubble no longer line up.
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    // The avatar column is kept even when the author is not shown, so the later bubbles of a run
    // stay in line with the first.
    if (!mine) {
        auto *avatarBox = new QWidget(this);
        avatarBox->setFixedWidth(int(avatarColumn));
        auto *avatarLayout = new QVBoxLayout(avatarBox);
        avatarLayout->setContentsMargins(0, 0, 0, 0);
        if (m_showAuthor) {
            const QString name = authorName();
            auto *avatar = new UserAvatar(name, m_message.user ? m_message.user->photo : std::nullopt, 34, false, avatarBox);
            avatar->setAccessibleName(name);
            avatarLayout->addWidget(avatar, 0, Qt::AlignTop | Qt::AlignLeading);
            // The name stands above the bubble, so the avatar lines up with the bubble's top.
            avatarLayout->insertSpacing(0, int(std::ceil(nameStyle.lineHeight())) + 4);
        }
        avatarLayout->addStretch();
        row->addWidget(avatarBox);
        if (m_showAuthor) {
            auto *name = new DisplayText(authorName(), nameStyle, &AppColors::textMuted, this);
            name->setMaxLines(1);
            column->addWidget(name);
        }
    } else {
        row->addStretch(1);
    }

    m_box = new BubbleBox(mine, m_showAuthor, this);
    // Maximum keeps the box from growing past its content's preferred width, so a short message
    // gets a small bubble; applyWidth() sets the upper limit.
    m_box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *content = new QVBoxLayout(m_box);
    content->setSpacing(0);
    if (bare)
        content->setContentsMargins(int(bareInset), int(bareInset), int(bareInset), int(bareInset));
    else
        content->setContentsMargins(int(bubblePadH), int(bubblePadV), int(bubblePadH), int(bubblePadV));

    // A deleted message shows only this line and its time: image, text and file cards are all left
    // out, even if the message still carries them.
    if (deleted) {
        content->addWidget(new DeletedLine(l10n.chatMessageDeleted(), m_box));
    } else if (m_message.imageUrl) {
        const QString label = mine ? l10n.chatPhotoFromYou() : l10n.chatPhotoFrom(authorName());
        auto *image = new ChatImage(*m_message.imageUrl, label, m_message.imageWidth, m_message.imageHeight, 280, m_box);
        content->addWidget(image, 0, Qt::AlignLeading);
        if (hasText)
            content->addSpacing(6);
    }
    if (hasText) {
        m_text = new MentionText(splitMessage(m_message, true), messageStyle, m_handlers.onTask, m_handlers.onDoc, m_box);
        m_text->setColorRole(&AppColors::text);
        // Holding still while selecting is not a long press.
        connect(m_text, &MentionText::selectionChanged, this, [this] {
            if (m_text && m_text->hasSelection())
                m_longPress.stop();
        });
        content->addWidget(m_text);
    }
    if (!deleted) {
        for (const MentionedDocument &doc : m_message.mentionedDocuments) {
            content->addSpacing(6);
            // The card's action keeps its own copies of handler and document, as doc is only a
            // reference into the message. An unset handler makes the click do nothing.
            auto onDoc = m_handlers.onDoc;
            content->addWidget(new FileCard(doc, [onDoc, doc] {
                if (onDoc)
                    onDoc(doc);
            }, m_box));
        }
    }
    auto *time = new DisplayText(timeLine(), timeStyle, &AppColors::textFaint, m_box);
    time->setMaxLines(1);
    time->setAlignment(Qt::AlignTrailing);
    if (bare) {
        auto *inset = new QWidget(m_box);
        auto *h = new QHBoxLayout(inset);
        h->setContentsMargins(8, 2, 8, 4);
        h->addWidget(time);
        content->addWidget(inset);
    } else {
        content->addSpacing(2);
        content->addWidget(time);
    }
    column->addWidget(m_box, 0, mine ? Qt::AlignTrailing : Qt::AlignLeading);
    row->addLayout(column, 0);
    if (!mine)
        row->addStretch(1);
    // Children such as the text handle mouse events themselves, so the bubble has to look at them
    // first. This must come after the content is complete: a widget added to the box later would
    // not be watched.
    for (QWidget *w : m_box->findChildren<QWidget *>())
        w->installEventFilter(this);
    // findChildren() does not return the box itself, and its bare margins should count as well.
    m_box->installEventFilter(this);
    applyWidth();
}

void MessageBubble::applyWidth()
{
    if (!m_box)
        return;
    const QWidget *win = window();
    const double windowWidth = win && win != this ? win->width() : width();
    // In a row 300 wide another person's bubble has 256 left, which wins over the window's rule.
    // Before the row has a usable width this is zero or less, and the window's rule applies alone.
    const double own = width() - (isMine() ? 0 : avatarColumn);
    // The window sets the rule, the row the hard limit: a bubble never overflows its pane.
    const double limit = std::max(0.0, std::min(bubbleMaxWidth(windowWidth), own > 0 ? own : 1e9));
    if (m_box->maximumWidth() != int(limit))
        m_box->setMaximumWidth(int(limit));
}

// Before build() there is no layout to ask, so the base class answers.
int MessageBubble::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : QWidget::heightForWidth(width);
}

void MessageBubble::askActions()
{
    // A context menu can come while a press is still being timed; stopping here keeps the timer
    // from asking a second time.
    m_longPress.stop();
    if (m_handlers.onActions) {
        const Message copy = m_message; // the handler may rebuild the list and drop this row
        m_handlers.onActions(copy);
    }
}

bool MessageBubble::eventFilter(QObject *watched, QEvent *event)
{
    // The window can change width while the row keeps its own, and then no resizeEvent() would
    // come to renew the limit.
    if (watched == m_window && event->type() == QEvent::Resize) {
        applyWidth();
        return false;
    }
    // Presses anywhere on the bubble count, also on its text and image.
    switch (event->type()) {
    case QEvent::ContextMenu:
        askActions();
        // Taking the event keeps it from the child and from the widgets above it, so one click
        // asks only once. The mouse events below are only watched and go on to the child.
        return true;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates, because the press and the moves may be reported by different
            // widgets, each with its own origin.
            m_pressAt = mouse->globalPosition().toPoint();
            m_longPress.start();
        }
        break;
    }
    case QEvent::MouseMove:
        // Allows for an unsteady hand: 5 across and 3 down make 8 and the press goes on, 5 and 4
        // make 9 and end it.
        if ((static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressAt).manhattanLength() > 8)
            m_longPress.stop();
        break;
    case QEvent::MouseButtonRelease:
        m_longPress.stop();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBubble::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_box && m_box->geometry().contains(event->pos()))
        askActions();
}

void MessageBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void MessageBubble::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *win = window();
    // A row can be shown again under another window. The filter moves along, so only the present
    // window's resizes are followed; a bubble that is itself the window needs none.
    if (win != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = win;
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    applyWidth();
}

void MessageBubble::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Before the first build there is nothing to renew, as build() will read the language and
    // direction current at that time.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) && m_box)
        build();
}

// --- EventLine

EventLine::EventLine(Message message, qint64 me, MessageHandlers handlers, QWidget *parent)
    : QWidget(parent), m_message(std::move(message)), m_me(me)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 8, 24, 8);
    // Starts without pieces: the text widget exists from the beginning, and build() gives it its
    // content once the row is in the tree.
    m_text = new MentionText({}, eventStyle, handlers.onTask, handlers.onDoc, this);
    m_text->setColorRole(&AppColors::textMuted);
    m_text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_text);
}

bool EventLine::event(QEvent *event)
{
    // m_text is set from the constructor on, so it cannot show whether the content is there;
    // m_built does.
    if (event->type() == QEvent::Polish && !m_built) {
        m_built = true;
        build();
    }
    return QWidget::event(event);
}

void EventLine::build()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool mine = m_message.user && m_message.user->id == m_me;
    // One's own events name the reader with the localized "you" instead of the account's name.
    const QString actor = mine ? l10n.commonYou() : authorOf(m_message, l10n);
    // The actor's name is isolated, so a name of the other direction keeps its place.
    m_text->setLead(QChar(0x2068) + actor + QChar(0x2069) + QLatin1Char(' '), 600, &AppColors::textSecondary);
    // Lead, trail and pieces are replaced in the same widget, so unlike the bubble this row can be
    // built again without deleting anything.
    m_text->setTrail(QStringLiteral(" · ") + DateFormatting(this).formatTime(m_message.createdAt), &AppColors::textFaint);
    m_text->setParts(splitMessage(m_message));
}

void EventLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_built)
        build();
}

} // namespace velmora
