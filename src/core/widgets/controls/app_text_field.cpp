/*
 * Wraps a Qt editor in a self-painted frame with an optional icon and suffix. The constructor
 * builds either a QLineEdit or a QPlainTextEdit from maxLines, and later code branches on that
 * choice. User edits pass through the formatters before changed() is emitted, by a validator for
 * one line and by formatPlain() for several. place() sets the child geometry and look() the
 * painted frame; both start from frameHeight(), so they have to stay in step.
 */
#include "core/widgets/controls/app_text_field.h"

#include "core/format/number_input_formatter.h"
#include "core/icons/app_icon.h"
#include "core/layout/tap_area.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_style.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/activation_focus.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/controls/toolbar_follower.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double iconSize = 18;
constexpr double iconStroke = 1.8;
constexpr double iconGap = 10;
constexpr double suffixGap = 8;
constexpr double paddingX = 14;
constexpr double multiLinePaddingY = 10;
constexpr double radius = 16;
constexpr double toolbarRadius = 8;
constexpr double borderWidth = 1.5;
constexpr double toolbarBorderWidth = 1;
constexpr double fontSize = 16;

TextEditValue runFormatters(const std::vector<std::shared_ptr<const InputFormatter>> &formatters,
                            const TextEditValue &old, TextEditValue value)
{
    // Each formatter sees the same old value but the output of the one before it, so their order
    // matters.
    for (const auto &formatter : formatters)
        value = formatter->formatEdit(old, value);
    return value;
}

// Puts the formatters between the user's edit and what the line edit shows: Qt lets a validator
// rewrite the text and move the caret after every change.
class FormatterValidator : public QValidator {
public:
    FormatterValidator(std::vector<std::shared_ptr<const InputFormatter>> formatters, QObject *parent)
        : QValidator(parent), m_formatters(std::move(formatters))
    {
    }

    State validate(QString &input, int &pos) const override
    {
        // The line edit reports only a caret, so the selection is passed collapsed. m_last holds
        // the result of the previous run and serves as the old value for this one.
        const TextEditValue result = runFormatters(m_formatters, m_last, {input, TextSelection::collapsed(pos)});
        input = result.text;
        // A formatter may shorten the text and leave its caret beyond the end; the clamp brings it
        // back into range.
        pos = std::clamp(result.selection.extent, 0, int(input.size()));
        m_last = {input, TextSelection::collapsed(pos)};
        // Acceptable in every case: the edit is rewritten, not refused, and QLineEdit emits
        // returnPressed only for acceptable input.
        return Acceptable;
    }

private:
    std::vector<std::shared_ptr<const InputFormatter>> m_formatters;
    mutable TextEditValue m_last;
};

// Obscured text shows one "•" per character, whatever the platform's style would choose.
class ObscuredTextStyle : public AppStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return AppStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *obscuredTextStyle()
{
    static ObscuredTextStyle *style = new ObscuredTextStyle; // shared by every obscured field, never freed
    return style;
}

Qt::InputMethodHints hintsFor(const AppTextFieldOptions &o)
{
    Qt::InputMethodHints hints;
    // Without an explicit keyboard the line count decides: maxLines 3 gives multiline, which adds
    // no hint of its own. The switch picks at most one character class, and the checks below add
    // flags on top of it.
    switch (o.keyboard.value_or(o.maxLines > 1 ? KeyboardType::multiline : KeyboardType::text)) {
    case KeyboardType::text:
    case KeyboardType::multiline:
        break;
    case KeyboardType::number:
        hints |= Qt::ImhDigitsOnly;
        break;
    case KeyboardType::decimalNumber:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::url:
        hints |= Qt::ImhUrlCharactersOnly;
        break;
    }
    if (o.capitalization == TextCapitalization::none)
        hints |= Qt::ImhNoAutoUppercase;
    if (!o.autocorrect)
        hints |= Qt::ImhNoPredictiveText;
    if (o.sensitive)
        hints |= Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    if (o.obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    return hints;
}

} // namespace

QString enumText(AppFieldSize)
{
    return QStringLiteral("AppFieldSize.md");
}

double heightOf(AppFieldSize)
{
    return 44;
}

AppTextField::AppTextField(AppTextFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_height(this, AppMotion::state, heightOf(m_options.size)),
      m_focus(this, AppMotion::state), m_error(this, AppMotion::state, m_options.error ? 1 : 0)
{
    // input() returns whichever editor was built, so this has to come before everything below that
    // calls it.
    if (isMultiLine())
        buildPlain();
    else
        buildLine();
    input()->installEventFilter(this);
    m_focusGuard = new ActivationFocusGuard(input());
    if (m_options.suffix) {
        m_options.suffix->setParent(this);
        // A suffix whose content changes asks for room again.
        m_options.suffix->installEventFilter(this);
    }
    if (!isMultiLine()) {
        m_toolbar = new ToolbarFollower(this, [this] { restyle(); });
        m_height.setOnStep([this] {
            updateGeometry();
            place();
        });
    }
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyleInput();
    restyle();
    // restyle() has started an animation towards the right height; jumping to its target makes the
    // field start out at its full size.
    m_height.jumpTo(m_height.target());
}

AppTextField::~AppTextField() = default;

AppTextField *AppTextField::number(const NumberOptions &o, QWidget *parent)
{
    AppTextFieldOptions options;
    options.hint = o.hint;
    options.icon = o.icon;
    options.error = o.error;
    options.readOnly = o.readOnly;
    options.keyboard = o.decimals > 0 ? KeyboardType::decimalNumber : KeyboardType::number;
    options.formatters = {std::make_shared<NumberInputFormatter>(o.decimals)};
    options.inputAction = TextInputAction::done;
    return new AppTextField(std::move(options), parent);
}

void AppTextField::buildLine()
{
    m_line = new QLineEdit(this);
    m_line->setFrame(false);
    m_line->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_line->setTextMargins(0, 0, 0, 0);
    m_line->setPlaceholderText(m_options.hint);
    m_line->setReadOnly(m_options.readOnly);
    if (m_options.obscure) {
        m_line->setStyle(obscuredTextStyle());
        m_line->setEchoMode(QLineEdit::Password);
        if (m_options.readOnly) {
            // Neither selectable nor copyable.
            m_line->setFocusPolicy(Qt::NoFocus);
            m_line->setContextMenuPolicy(Qt::NoContextMenu);
            m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    if (!m_options.formatters.empty())
        m_line->setValidator(new FormatterValidator(m_options.formatters, m_line));
    // textEdited comes only from user edits, so setText() does not emit changed().
    connect(m_line, &QLineEdit::textEdited, this, &AppTextField::changed);
    connect(m_line, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_line->text();
        emit submitted(text);
        if (m_options.inputAction == TextInputAction::next)
            focusNextChild();
    });
}

void AppTextField::buildPlain()
{
    m_plain = new QPlainTextEdit(this);
    m_plain->setFrameShape(QFrame::NoFrame);
    m_plain->viewport()->setAutoFillBackground(false);
    m_plain->setTabChangesFocus(true);
    m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_plain->document()->setDocumentMargin(0);
    m_plain->setPlaceholderText(m_options.hint);
    m_plain->setReadOnly(m_options.readOnly);
    // textChanged also fires for changes made by code. The flag mutes it while setText() or
    // formatPlain() writes, so a rewritten edit emits changed() once, with the formatted text.
    connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
        if (m_formatting)
            return;
        formatPlain();
        emit changed(m_plain->toPlainText());
    });
}

void AppTextField::formatPlain()
{
    if (m_options.formatters.empty())
        return;
    QTextCursor cursor = m_plain->textCursor();
    const TextEditValue now{m_plain->toPlainText(), {cursor.anchor(), cursor.position()}};
    const TextEditValue result = runFormatters(m_options.formatters, m_plainValue, now);
    // Stored even when nothing has to be rewritten, because the next edit needs it as its old
    // value.
    m_plainValue = result;
    if (result == now)
        return;
    // insertText() fires textChanged at once; without the flag the handler would format again from
    // inside this call.
    m_formatting = true;
    cursor.select(QTextCursor::Document);
    cursor.insertText(result.text); // one undo step, unlike setPlainText
    // The first call sets the anchor and the second moves only the caret, which restores a
    // selection together with its direction.
    cursor.setPosition(std::clamp(result.selection.base, 0, int(result.text.size())));
    cursor.setPosition(std::clamp(result.selection.extent, 0, int(result.text.size())), QTextCursor::KeepAnchor);
    m_plain->setTextCursor(cursor);
    m_formatting = false;
}

QWidget *AppTextField::input() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

QString AppTextField::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    // Both paths format without emitting changed(): the line edit runs its validator from
    // setText(), and the flag silences the plain editor until formatPlain() has its turn.
    if (m_line) {
        m_line->setText(text);
        return;
    }
    m_formatting = true;
    m_plain->setPlainText(text);
    m_formatting = false;
    formatPlain();
}

void AppTextField::setError(bool error)
{
    m_options.error = error;
    m_error.animateTo(error ? 1 : 0);
}

void AppTextField::setHint(const QString &hint)
{
    m_options.hint = hint;
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_plain->setPlaceholderText(hint);
}

bool AppTextField::inputHasFocus() const
{
    return input()->hasFocus();
}

bool AppTextField::inToolbar() const
{
    return m_toolbar && m_toolbar->inToolbar();
}

void AppTextField::setLineCount(int lines)
{
    // A value below 2 would make isMultiLine() false while only m_plain exists, and place() would
    // then use a null m_line.
    if (!isMultiLine() || lines < 2 || lines == m_options.maxLines)
        return;
    m_options.maxLines = lines;
    updateGeometry();
    place();
    update();
}

double AppTextField::frameHeight() const
{
    if (isMultiLine()) {
        // Measured as the editor lays its lines out; it keeps one pixel free below the last one.
        QTextLayout probe(QStringLiteral("X"), m_plain->font());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLeadingIncluded(true);
        probe.endLayout();
        // For 3 lines of 19.2 this is ceil(57.6) + 1 = 59, and the default padding of 10 above and
        // below makes 79.
        const double lines = std::ceil(m_options.maxLines * line.height()) + 1;
        const QMarginsF p = padding();
        return lines + p.top() + p.bottom();
    }
    return m_height.value();
}

QMarginsF AppTextField::padding() const
{
    if (m_options.padding)
        return *m_options.padding;
    const double y = isMultiLine() ? multiLinePaddingY : 0;
    return {paddingX, y, paddingX, y};
}

void AppTextField::restyle()
{
    m_height.animateTo(inToolbar() ? *m_toolbar->height() : heightOf(m_options.size));
    updateGeometry();
    place();
    update();
}

void AppTextField::restyleInput()
{
    QWidget *edit = input();
    edit->setFont(paint::font(AppTextStyles::bodyLarge, fontSize, 400));
    edit->setInputMethodHints(hintsFor(m_options));
    // Without a theme scope the palette is left alone. The field may get its final parent only
    // after construction, so showEvent() calls this again.
    if (auto *scope = ThemeScope::of(this)) {
        const AppColors &c = scope->colors();
        QPalette p = edit->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, Qt::transparent);
            p.setColor(group, QPalette::Window, Qt::transparent);
            p.setColor(group, QPalette::Text, c.text);
            p.setColor(group, QPalette::PlaceholderText, c.textFaint);
            p.setColor(group, QPalette::Highlight, c.accentRing);
            p.setColor(group, QPalette::HighlightedText, c.text);
        }
        edit->setPalette(p);
        if (m_plain)
            m_plain->viewport()->setPalette(p);
    }
}

AppTextField::Look AppTextField::look() const
{
    const AppColors &c = AppThemeContext::colors(this);
    const bool toolbar = inToolbar();
    const double h = frameHeight();
    // A single-line frame is centred: 36 high in a widget of 44, it starts at y = 4. place()
    // repeats this formula, and the text would sit off the frame if the two differed.
    const QRectF frame = isMultiLine() ? QRectF(rect()) : QRectF(0, (height() - h) / 2, width(), h);
    // Error is mixed last, so at full error the border has the danger colour whether or not the
    // field has focus.
    const QColor border = paint::mix(paint::mix(c.border, c.accent, m_focus.value()), c.danger, m_error.value());
    return {frame, toolbar ? toolbarRadius : radius, toolbar ? toolbarBorderWidth : borderWidth, border,
            m_options.fill.value_or(c.surfaceAlt)};
}

QSize AppTextField::sizeHint() const
{
    const QMarginsF p = padding();
    // 160 is the room for text: with the default padding and an icon the hint is 14 + 14 + 160 +
    // 28 = 216. minimumSizeHint() takes off 120 and so leaves 40 for text.
    double w = p.left() + p.right() + 160;
    if (m_options.icon)
        w += iconSize + iconGap;
    if (m_options.suffix)
        w += suffixGap + m_options.suffix->sizeHint().width();
    // In a toolbar the widget asks for the tap area's height while the frame keeps the toolbar's;
    // the rest is clickable space around it.
    const double h = inToolbar() ? TapArea::areaHeight : frameHeight();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize AppTextField::minimumSizeHint() const
{
    QSize s = sizeHint();
    s.setWidth(s.width() - 120);
    return s;
}

// Works in left-to-right coordinates and passes each rectangle through paint::visual at the end.
// At width 300 with an icon and a suffix 24 wide, the content spans 14 to 286; the icon moves left
// to 42, the suffix moves right to 254, and the input gets 212.
void AppTextField::place()
{
    const double h = frameHeight();
    const QRectF frame = isMultiLine() ? QRectF(rect()) : QRectF(0, (height() - h) / 2, width(), h);
    const QRectF content = frame.marginsRemoved(padding());
    const QRectF bounds = rect();
    double left = content.left();
    double right = content.right();
    if (m_options.icon)
        left += iconSize + iconGap;
    if (QWidget *suffix = m_options.suffix) {
        const QSize s = suffix->sizeHint();
        const double top = isMultiLine() ? content.top() : content.center().y() - s.height() / 2.0;
        const QRectF r(right - s.width(), top, s.width(), s.height());
        suffix->setGeometry(paint::visual(layoutDirection(), bounds, r).toRect());
        right -= s.width() + suffixGap;
    }
    QRectF field;
    if (isMultiLine()) {
        field = QRectF(left, content.top(), std::max(0.0, right - left), content.height());
    } else {
        const double lineHeight = m_line->sizeHint().height();
        field = QRectF(left, content.center().y() - lineHeight / 2, std::max(0.0, right - left), lineHeight);
    }
    input()->setGeometry(paint::visual(layoutDirection(), bounds, field).toRect());
}

void AppTextField::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter p(this);
    paint::box(p, l.frame, l.radius, l.fill, l.border, l.borderWidth);
    if (m_options.icon) {
        const QRectF content = l.frame.marginsRemoved(padding());
        // With several lines the icon is centred on the first line instead of the frame: a line
        // spacing of 20 puts it 1 below the content's top.
        const double top = isMultiLine() ? content.top() + (input()->fontMetrics().lineSpacing() - iconSize) / 2
                                         : content.center().y() - iconSize / 2;
        const QRectF r = paint::visual(layoutDirection(), rect(), QRectF(content.left(), top, iconSize, iconSize));
        AppIcon::paint(p, r, *m_options.icon, iconStroke, AppThemeContext::colors(this).textFaint, layoutDirection());
    }
}

void AppTextField::mousePressEvent(QMouseEvent *event)
{
    // The padding and the icon belong to the field too.
    if (event->button() == Qt::LeftButton && input()->focusPolicy() != Qt::NoFocus) {
        input()->setFocus(Qt::MouseFocusReason);
        return;
    }
    // Other buttons end up here, and so do presses while the input refuses focus, as one that is
    // both obscured and read-only does.
    QWidget::mousePressEvent(event);
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    // When the suffix changes its size, the input has to give or take room, and the field's own
    // size hint changes with it.
    if (watched == m_options.suffix && event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    if (watched == input()) {
        // Focus lands on the inner editor, not on this widget, so the border animation has to be
        // driven from here.
        if (event->type() == QEvent::FocusIn)
            m_focus.animateTo(1);
        else if (event->type() == QEvent::FocusOut)
            m_focus.animateTo(0);
    }
    return QWidget::eventFilter(watched, event);
}

void AppTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AppTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyleInput();
    else if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void AppTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restyleInput();
    place();
    // Autofocus applies to the first show only; showing the field again does not pull the focus
    // back. The guard has to be told before setFocus() moves the focus.
    if (m_options.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        m_focusGuard->expectFocus();
        input()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velmora
