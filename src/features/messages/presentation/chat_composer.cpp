/*
 * Builds and runs the strip where a chat message is written, and paints the send button and
 * mention rows inside it. The owner pushes content in through the setters, and clicks, edits and
 * keys come back through the public callbacks, each checked for being set before it is called.
 * Suggestions and the pending image are rebuilt from stored values on each change, not patched.
 * Wording depends on the widget's surroundings, so setters called early just record their value,
 * and the first polish event fills in the labels.
 */
#include "features/messages/presentation/chat_composer.h"

#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/images/local_photo.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/presentation/message_tile.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr int suggestionsMaxHeight = 220;
constexpr int thumb = 48;

} // namespace

// --- SendButton

SendButton::SendButton(QString label, Action onSend, QWidget *parent)
    : Pressable(parent), m_label(std::move(label)), m_onSend(std::move(onSend))
{
    // The spinner sits centred by hand, since (48 - 18) / 2 = 15. The size must stay fixed for
    // this and for the icon offset in paintEvent to hold.
    setFixedSize(48, 48);
    m_spinner = new LoadingSpinner(18, 2, this);
    m_spinner->setGeometry(15, 15, 18, 18);
    m_spinner->hide();
    setLabel(m_label);
    // Also installs the click action for the first time, because setBusy is what passes m_onSend
    // to the base class.
    setBusy(false);
}

void SendButton::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    // While busy the base class holds an empty action, so clicks do nothing. m_onSend keeps the
    // real one, ready to be put back when busy ends.
    setAction(busy ? Action() : m_onSend);
    update();
}

void SendButton::setLabel(const QString &label)
{
    m_label = label;
    setTooltip(label);
    setAccessibleLabel(label);
}

void SendButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    p.setPen(Qt::NoPen);
    p.setBrush(pressState().highlighted() ? colors.accentHover : colors.accent);
    p.drawEllipse(QRectF(rect()));
    // The icon is left out while busy because the spinner child occupies the same spot. The offset
    // is (48 - 20) / 2 = 14.
    if (!m_busy)
        AppIcon::paint(p, QRectF(14, 14, 20, 20), AppIcons::send, 2, Qt::white, layoutDirection());
}

// --- SuggestionRow

SuggestionRow::SuggestionRow(MentionOption option, Action onTap, QWidget *parent)
    : Pressable(parent), m_option(std::move(option))
{
    setAction(std::move(onTap));
    setAccessibleLabel(m_option.title);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_option.person) {
        auto *avatar = new UserAvatar(m_option.title, m_option.person->photo, 26, false, this);
        // Lets presses and hover on the avatar reach the row beneath, so the whole row reacts as
        // one target.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // paintEvent looks the avatar up by this name, both to place it and to decide whether to
        // draw an icon instead. Change the two together.
        avatar->setObjectName(QStringLiteral("suggestionAvatar"));
    }
}

QSize SuggestionRow::sizeHint() const
{
    return QSize(240, 44);
}

void SuggestionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    if (pressState().highlighted())
        p.fillRect(rect(), pressState().pressed ? colors.surfaceMuted : colors.surfaceAlt);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A 26 px square, 12 px from the leading edge and centred vertically. In a 44 px row its top
    // is (44 - 26) / 2 = 9.
    const QRectF lead(rtl ? width() - 12 - 26 : 12, (height() - 26) / 2.0, 26, 26);
    if (auto *avatar = findChild<UserAvatar *>(QStringLiteral("suggestionAvatar"))) {
        avatar->setGeometry(lead.toRect());
    } else {
        p.fillPath(AppRadius::all(7).path(lead), colors.accentSoft);
        const AppIcons icon = m_option.isTask ? AppIcons::checkCircle : documentIcon(m_option.kind);
        AppIcon::paint(p, lead.adjusted(5, 5, -5, -5), icon, 1.8, colors.accentText, layoutDirection());
    }
    const QFont titleFont = AppTextStyles::body.withWeight(600).font();
    const QFont smallFont = AppTextStyles::small.font();
    // The mention is wrapped in U+2068 and U+2069, the Unicode isolate marks, so that its own
    // direction cannot reorder it within a line of the opposite direction.
    const QString mention = QChar(0x2068) + m_option.label + QChar(0x2069);
    // Rounded up so that a fractional text width does not leave the box slightly too narrow.
    const double mentionW = std::ceil(QFontMetricsF(smallFont).horizontalAdvance(mention));
    const double textStart = 12 + 26 + 10;
    // The mention keeps its full width and the title gets what is left, elided if needed. In a 240
    // px row with a 60 px mention that is 240 - 48 - 12 - 60 - 10 = 110. A very long mention would
    // make this negative, hence the floor at zero.
    const double titleW = std::max(0.0, width() - textStart - 12 - mentionW - 10);
    QTextOption option(Qt::AlignLeading | Qt::AlignVCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    // Right-to-left mirrors the boxes by hand. With the 240 px row above, the title starts at 240
    // - 48 - 110 = 82 instead of 48, and the mention at 12 instead of 168.
    const QRectF titleBox(rtl ? width() - textStart - titleW : textStart, 0, titleW, height());
    const QRectF mentionBox(rtl ? 12 : width() - 12 - mentionW, 0, mentionW, height());
    p.setFont(titleFont);
    p.setPen(colors.text);
    p.drawText(titleBox, QFontMetricsF(titleFont).elidedText(m_option.title, Qt::ElideRight, titleW), option);
    p.setFont(smallFont);
    p.setPen(colors.textMuted);
    p.drawText(mentionBox, mention, option);
}

// --- ChatComposer

ChatComposer::ChatComposer(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 8, 12, 10);
    m_column->setSpacing(8);

    m_suggestions = new QScrollArea(this);
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    m_suggestions->setWidgetResizable(true);
    m_suggestions->setFrameShape(QFrame::NoFrame);
    m_suggestions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_suggestions->setMaximumHeight(suggestionsMaxHeight);
    m_suggestions->hide();
    m_column->addWidget(m_suggestions);

    m_banner = new QWidget(this);
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(4, 0, 0, 0);
    banner->setSpacing(8);
    banner->addWidget(new AppIcon(AppIcons::edit, 16, 1.8, std::nullopt, m_banner));
    auto *editing = new DisplayText(QString(), AppTextStyles::small.withWeight(600), &AppColors::accentText, m_banner);
    // retext finds this label and the cancel button by object name and skips either one it cannot
    // find, so a renamed object would silently stay without text.
    editing->setObjectName(QStringLiteral("editingText"));
    editing->setMaxLines(1);
    banner->addWidget(editing, 1);
    // The lambda reads onCancelEdit at click time, so the owner may assign or replace the callback
    // after construction. The other callbacks work the same way.
    auto *cancel = new AppIconButton(AppIcons::x, QString(), [this] {
        if (onCancelEdit)
            onCancelEdit();
    }, AppIconButtonVariant::ghost, m_banner);
    cancel->setObjectName(QStringLiteral("cancelEdit"));
    cancel->setBoxSize(36);
    cancel->setIconSize(16);
    banner->addWidget(cancel);
    m_banner->hide();
    m_column->addWidget(m_banner);

    m_pending = new QWidget(this);
    m_pending->setObjectName(QStringLiteral("pendingImage"));
    m_pending->hide();
    m_column->addWidget(m_pending);

    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    m_attach = new AppIconButton(AppIcons::paperclip, QString(), [this] {
        if (onAttach)
            onAttach();
    }, AppIconButtonVariant::ghost, this);
    m_attach->setIconSize(19);
    input->addWidget(m_attach, 0, Qt::AlignBottom);

    AppTextFieldOptions options;
    options.keyboard = KeyboardType::multiline;
    options.inputAction = TextInputAction::newline;
    options.maxLines = 2;
    options.capitalization = TextCapitalization::sentences;
    options.autocorrect = true;
    m_field = new AppTextField(options, this);
    input->addWidget(m_field, 1, Qt::AlignBottom);
    connect(m_field, &AppTextField::changed, this, [this](const QString &) {
        if (onChanged)
            onChanged(text());
    });
    // Routes the inner editor's key events through eventFilter first. This needs m_field to exist
    // already.
    editor()->installEventFilter(this);

    m_send = new SendButton(QString(), [this] {
        if (onSend)
            onSend();
    }, this);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    m_column->addLayout(input);
}

bool ChatComposer::event(QEvent *event)
{
    // The first polish comes when the widget is about to be shown, by which time it normally has
    // its parent and localizations can be looked up. The flag keeps later polish events from
    // repeating the work.
    if (event->type() == QEvent::Polish && !m_texted) {
        m_texted = true;
        retext();
    }
    return QWidget::event(event);
}

QPlainTextEdit *ChatComposer::editor() const
{
    return m_field->textEdit();
}

QString ChatComposer::fileNameOf(const QString &path)
{
    // With no separator both searches give -1, so the cut is -1 and mid(0) returns the whole
    // string. For "a/b.png" the cut is 1 and the result is "b.png". A path ending in a separator
    // gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

void ChatComposer::retext()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_field->setHint(l10n.chatWriteHint());
    m_attach->setTooltipText(l10n.chatAttach());
    m_texted = true;
    m_send->setLabel(m_editing ? l10n.save() : l10n.chatSend());
    if (auto *editing = m_banner->findChild<DisplayText *>(QStringLiteral("editingText")))
        editing->setText(l10n.chatEditing());
    if (auto *cancel = m_banner->findChild<AppIconButton *>(QStringLiteral("cancelEdit")))
        cancel->setTooltipText(l10n.cancel());
    // The remove button takes its tooltip when it is created, so a language change has to rebuild
    // the pending row. This also shows an image that was set before the first polish.
    rebuildPending();
}

void ChatComposer::setSuggestions(QList<MentionOption> suggestions)
{
    m_options = std::move(suggestions);
    rebuildSuggestions();
}

void ChatComposer::rebuildSuggestions()
{
    // takeWidget hands ownership back to the caller, so the old list and its rows must be deleted
    // here. On the first call it returns null, which delete accepts.
    delete m_suggestions->takeWidget();
    m_suggestions->setVisible(!m_options.isEmpty());
    if (m_options.isEmpty())
        return;
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // Starts at 8 for the 4 px margins above and below. Four rows give 8 + 4 * 44 = 184 and fit
    // exactly, while five give 228, so the box stops at 220 and scrolls.
    int height = 8;
    for (const MentionOption &option : m_options) {
        auto *row = new SuggestionRow(option, [this, option] {
            if (onPick)
                onPick(option);
        }, list);
        rows->addWidget(row);
        height += row->sizeHint().height();
    }
    m_suggestions->setWidget(list);
    m_suggestions->setFixedHeight(std::min(height, suggestionsMaxHeight));
    // The outline around the suggestions is painted by the composer itself, so the composer needs
    // a repaint too.
    update();
}

void ChatComposer::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setBusy(busy);
    m_attach->setAction(busy ? Pressable::Action() : Pressable::Action([this] {
        if (onAttach)
            onAttach();
    }));
}

void ChatComposer::setEditing(bool editing)
{
    m_editing = editing;
    m_banner->setVisible(editing);
    // Attaching is not offered while editing an existing message. The send button changes its
    // label to match in retext.
    m_attach->setVisible(!editing);
    if (m_texted)
        retext();
}

void ChatComposer::setImagePath(std::optional<QString> path)
{
    m_imagePath = std::move(path);
    if (m_texted)
        rebuildPending();
}

void ChatComposer::rebuildPending()
{
    // Direct children alone are deleted, because each takes its own descendants with it and
    // listing those as well would delete them twice.
    qDeleteAll(m_pending->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // A widget accepts one layout at a time, so the old one must go before a new QHBoxLayout is
    // attached to m_pending.
    delete m_pending->layout();
    m_pending->setVisible(m_imagePath.has_value());
    if (!m_imagePath)
        return;
    auto *row = new QHBoxLayout(m_pending);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The photo is read at twice the shown size, 96 by 96 for a 48 px thumbnail, leaving detail
    // for high-density screens.
    auto *thumbnail = new LocalPhoto(LocalPhoto::readCovering(*m_imagePath, QSize(thumb * 2, thumb * 2)), 10, m_pending);
    thumbnail->setFixedSize(thumb, thumb);
    row->addWidget(thumbnail);
    auto *name = new DisplayText(fileNameOf(*m_imagePath), AppTextStyles::small, &AppColors::textBody, m_pending);
    name->setObjectName(QStringLiteral("pendingName"));
    name->setMaxLines(1);
    row->addWidget(name, 1, Qt::AlignVCenter);
    auto *remove = new AppIconButton(AppIcons::x, L10nContext::l10n(this).chatRemoveImage(), [this] {
        if (onRemoveImage)
            onRemoveImage();
    }, AppIconButtonVariant::ghost, m_pending);
    remove->setIconSize(19);
    row->addWidget(remove);
}

QString ChatComposer::text() const
{
    // Raw text: toPlainText() would also turn no-break spaces into spaces.
    QString raw = editor()->document()->toRawText();
    // Each separator is swapped for one character, so indexes into the returned string match the
    // editor's cursor positions.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return raw;
}

void ChatComposer::setText(const QString &text)
{
    editor()->setPlainText(text);
    // setPlainText leaves the cursor at the start, so it is moved to where typing would continue.
    editor()->moveCursor(QTextCursor::End);
}

int ChatComposer::cursorPosition() const
{
    return editor()->textCursor().position();
}

void ChatComposer::setCursorPosition(int position)
{
    QTextCursor cursor = editor()->textCursor();
    // characterCount includes the document's closing paragraph separator, so the last valid
    // position is one less: "abc" counts 4 and allows 0 to 3, and an empty document allows just 0.
    // Out-of-range values are clamped.
    cursor.setPosition(std::clamp(position, 0, int(editor()->document()->characterCount() - 1)));
    editor()->setTextCursor(cursor);
}

bool ChatComposer::hasSelection() const
{
    return editor()->textCursor().hasSelection();
}

void ChatComposer::focusField()
{
    editor()->setFocus(Qt::OtherFocusReason);
}

bool ChatComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Masking drops the keypad flag, so Enter on the numeric pad counts as unmodified.
        // Shift+Enter keeps its modifier, fails the send test and goes on to the editor.
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool paste = key->key() == Qt::Key_V && (mods == Qt::ControlModifier || mods == Qt::MetaModifier);
        // Without a precise pointer, as on a touch device, plain Enter is left to the editor and
        // sending is done with the button.
        const bool send = enter && mods == Qt::NoModifier && ScreenSizeContext::hasPrecisePointer(this);
        if (paste || send) {
            // Taken before the field's own shortcut (its paste) can run.
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override makes Qt deliver the combination as an ordinary key press
                // instead of a shortcut. The action runs on that second event, so it fires once
                // per press.
                event->accept();
                return true;
            }
            // Works on a copy, so the call stays valid even if the callback replaces the member.
            // The key is consumed even when no callback is set.
            const auto action = paste ? onPaste : onSend;
            if (action)
                action();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatComposer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A language change before the first polish needs no handling, as that polish reads the
    // current language anyway.
    if (event->type() == QEvent::LanguageChange && m_texted)
        retext();
}

void ChatComposer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppColors &colors = AppThemeContext::colors(this);
    p.fillRect(rect(), colors.surface);
    p.fillRect(QRectF(0, 0, width(), 1), colors.divider);
    if (m_suggestions->isVisible()) {
        p.setRenderHint(QPainter::Antialiasing);
        // Growing the box by half a pixel puts the 1 px border just outside the scroll area, which
        // is painted on top and would otherwise cover part of it.
        const QRectF box = QRectF(m_suggestions->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
        p.setPen(QPen(colors.border, 1));
        p.setBrush(colors.surface);
        p.drawPath(AppRadius::all(12).path(box));
    }
}

} // namespace velmora
