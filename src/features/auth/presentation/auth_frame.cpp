/*
 * Builds the frame that the auth pages share: a caption strip and the language button on top, and
 * below them a scrolled, centred column with logo, title, subtitle and the page's own content.
 * AuthPage fills itself with such a frame and ties it to show and language events. The page adds
 * errors, rows, buttons and links, which stand in the order of the calls. They are made with empty
 * texts, so the page has to set these afterwards. Free functions at the end make input fields and
 * leave a page.
 */
#include "features/auth/presentation/auth_frame.h"

#include "app/shell/top_bar_tools.h"
#include "app/shell/window_caption.h"
#include "core/debug_log.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/brand_logo.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/overlays/navigator.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr int captionHeight = 40;
constexpr int logoSize = 40;
constexpr int errorRadius = 14;
constexpr int errorPadding = 12;
constexpr int linkMinSize = 44;
constexpr int linkPaddingX = 8;
constexpr double ringWidth = 2;
constexpr int rowGap = 14;
constexpr int buttonGap = 12;

QSpacerItem *sideSpace()
{
    // Takes what the column leaves, half on each side.
    return new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// Drops the cut and copy keys of a line edit while its text is hidden. The echo mode is read at
// each event, so a field switched to plain text can be copied from again.
class HiddenTextGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        // Qt asks with ShortcutOverride before it tries shortcuts and sends KeyPress after that,
        // so both have to be caught.
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || edit->echoMode() == QLineEdit::Normal)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Cut) && !key->matches(QKeySequence::Copy))
            return false;
        // Claimed so that no window shortcut takes it either, then dropped.
        event->accept();
        // An accepted ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
        // shortcut; that press comes through here too, and true ends it before the edit sees it.
        return type == QEvent::KeyPress;
    }
};

} // namespace

AuthFrame::AuthFrame(QWidget *parent) : QWidget(parent)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The window's caption area; on its own it holds nothing.
    m_caption = new WindowCaption(captionHeight, 0, std::nullopt, nullptr, this);
    page->addWidget(m_caption);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addStretch(1);
    m_language = new LanguageButton(this);
    tools->addWidget(m_language);
    page->addLayout(tools);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so the column can be centred in it and long texts
    // have a width to wrap to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(m_scroll, 1);

    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 8, 16, 32);
    row->setSpacing(0);
    row->addItem(sideSpace());
    m_column = new QWidget(body);
    m_column->setMaximumWidth(columnWidth);
    // Expanding goes before the Minimum policy of the side spaces: the column grows first, up to
    // columnWidth, and only then do the spaces grow. With a limit of 400 and 1000 pixels between
    // the margins, each side gets 300.
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_column, 0, Qt::AlignTop);
    row->addItem(sideSpace());

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BrandLogo(logoSize, false, m_column), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_title = new DisplayText(QString(), AppTextStyles::display, &AppColors::textStrong, m_column);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_subtitle = new DisplayText(QString(), AppTextStyles::body, &AppColors::textMuted, m_column);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(24);
    // Nested in the column's layout, so widgets added to it become children of m_column; the add
    // methods can therefore create them without a parent.
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addLayout(m_content);
    // The scroll area takes ownership of the body here. It comes last because a widget's layout
    // has to be in place before setWidget.
    m_scroll->setWidget(body);
}

// The page must not have a layout yet: Qt refuses a second one, and the frame would not follow the
// page's size.
AuthFrame *AuthFrame::fill(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthFrame(page);
    layout->addWidget(frame);
    return frame;
}

// The error starts hidden and takes no room until it gets a message.
AuthError *AuthFrame::addError()
{
    auto *error = new AuthError;
    m_content->addWidget(error);
    return error;
}

AppFormField *AuthFrame::addRow(AppTextField *input)
{
    auto *row = new AppFormField(QString(), input);
    // The gap is the row's own bottom margin, so hiding a row takes its gap away too.
    row->setContentsMargins(0, 0, 0, rowGap);
    m_content->addWidget(row);
    return row;
}

AppButton *AuthFrame::addButton(std::function<void()> action)
{
    auto *button = new AppButton(QString(), std::move(action), AppButtonVariant::primary, AppButtonSize::lg);
    button->setExpand(true);
    m_content->addWidget(button);
    // Unlike a row's margin, this space belongs to the layout and stays when the button is hidden.
    m_content->addSpacing(buttonGap);
    return button;
}

AuthLink *AuthFrame::addLink(std::function<void()> action)
{
    auto *link = new AuthLink(QString(), std::move(action));
    m_content->addWidget(link, 0, Qt::AlignHCenter);
    return link;
}

QString AuthFrame::title() const
{
    return m_title->text();
}

void AuthFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString AuthFrame::subtitle() const
{
    return m_subtitle->text();
}

void AuthFrame::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

// The colour is looked up at each paint, so a repaint is enough to show another theme.
void AuthFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppThemeContext::colors(this).background);
}

AuthPage::AuthPage(QWidget *parent) : QWidget(parent), m_frame(AuthFrame::fill(this))
{
}

void AuthPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    // Back in front: the focus goes to the page's field unless it is already on the page.
    const QWidget *focused = window()->focusWidget();
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // leaves the focus alone; refresh has run in that case as well. The window's focusWidget also
    // answers while the window is not active.
    if (!event->spontaneous() && !(focused && isAncestorOf(focused)))
        focusField();
}

void AuthPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

AuthError::AuthError(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The last spaceBelow pixels are a gap inside the widget, which paintEvent leaves out of the
    // box; the two must agree. With a spaceBelow of 10 the bottom margin is 22 and the box ends 10
    // pixels above the widget's edge.
    layout->setContentsMargins(errorPadding, errorPadding, errorPadding, errorPadding + spaceBelow);
    m_text = new DisplayText(QString(), AppTextStyles::small, &AppColors::dangerText, this);
    layout->addWidget(m_text);
    // Hidden explicitly, so showing the parent does not bring up an empty box.
    setVisible(false);
}

// No message hides the box and its gap; an empty string is still a message and shows an empty box.
void AuthError::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    m_text->setText(m_message.value_or(QString()));
    setVisible(m_message.has_value());
}

void AuthError::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, QRectF(rect()).adjusted(0, 0, 0, -spaceBelow), errorRadius, AppThemeContext::colors(this).dangerSoft);
}

AuthLink::AuthLink(const QString &label, Action action, QWidget *parent) : Pressable(parent), m_label(label)
{
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleLabel(label);
}

// The width depends on the label, so the layout is told as well as the painter; an unchanged label
// costs neither.
void AuthLink::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleLabel(label);
    updateGeometry();
    update();
}

// Used for measuring and for painting, so the hinted width fits the drawn text.
QFont AuthLink::labelFont() const
{
    return AppTextStyles::body.withWeight(600).font();
}

QSize AuthLink::sizeHint() const
{
    const double w = paint::textWidth(labelFont(), m_label) + 2 * linkPaddingX;
    // Rounded up, as a width short by a fraction could elide the label. A text 60.2 wide gives
    // 76.2 with its padding and so 77; one 20 wide gives 36 and is raised to 44.
    return {std::max(linkMinSize, int(std::ceil(w))), linkMinSize};
}

// Smaller than the hint for a long label: in a narrow column the link may shrink, and paintEvent
// elides the text.
QSize AuthLink::minimumSizeHint() const
{
    return {linkMinSize, linkMinSize};
}

void AuthLink::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    const PressState s = pressState();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted from back to front: highlight, focus ring, then the label, so neither covers the
    // text.
    if (s.highlighted())
        paint::box(p, rect(), 12, c.surfaceAlt);
    if (s.focused)
        paint::box(p, QRectF(rect()).adjusted(1, 1, -1, -1), 12, Qt::transparent, c.accentRing, ringWidth);
    const QRectF text = QRectF(rect()).adjusted(linkPaddingX, 0, -linkPaddingX, 0);
    paint::elidedLine(p, text, m_label, labelFont(), s.enabled ? c.link : paint::withAlpha(c.link, 0.45),
                      Qt::AlignHCenter);
}

// The field is returned without a parent; the caller has to place it, for instance with addRow.
AppTextField *authField(AuthFieldOptions o)
{
    AppTextFieldOptions options;
    options.obscure = o.hidden;
    options.autocorrect = false;
    options.autofocus = o.autofocus;
    if (o.next)
        options.inputAction = TextInputAction::next;
    auto *input = new AppTextField(std::move(options));
    if (o.hidden)
        keepHiddenTextOffClipboard(input);
    return input;
}

const AppLocalizations *placedL10n(const QWidget *view)
{
    return WidgetScope<const AppLocalizations>::find(view);
}

// Goes back when there is a page below, else to the sign-in page; a view outside a navigator stays
// where it is.
void leaveAuthPage(QWidget *view)
{
    Navigator *navigator = Navigator::of(view);
    if (!navigator)
        return;
    if (navigator->canPop(view))
        navigator->pop(view);
    else
        navigator->go(QStringLiteral("/login")); // opened on its own, with nothing below
}

void keepHiddenTextOffClipboard(AppTextField *field)
{
    // The guard is a child of the edit and goes with it. Each call installs another one, so once
    // per field is enough.
    if (QLineEdit *edit = field->lineEdit())
        edit->installEventFilter(new HiddenTextGuard(edit));
}

} // namespace velmora
