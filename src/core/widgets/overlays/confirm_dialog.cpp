/*
 * Builds the content of a yes/no modal and turns its outcome into a bool. With the math option the
 * confirm button has no action until the typed sum is right: each edit runs relock(), and
 * confirm() checks once more before closing. Both buttons end in closeModal(), whose value travels
 * through showAppModal() to answerOf(), where a modal closed without an answer becomes false.
 */
#include "core/widgets/overlays/confirm_dialog.h"

#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/modal.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <random>

namespace velmora {

namespace {

// Seeded once at first use and shared by all dialogs after that. It has no lock, so draws belong
// on one thread.
std::mt19937 &random()
{
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Both ends are included, so a sum lies between 4 and 18.
int draw()
{
    return std::uniform_int_distribution<int>(2, 9)(random());
}

// The box around the sum and its answer field.
class ChallengeBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!ThemeScope::of(this))
            return;
        const AppColors &colors = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors.divider, 1));
        p.setBrush(colors.surfaceAlt);
        // The half-pixel inset puts the centre of the 1-pixel pen on pixel centres, so the border
        // stays sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

QLabel *label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text keeps markup characters in a caller's message from being rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(style.font());
    return l;
}

void tint(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QCoro::Task<bool> answerOf(QCoro::Task<std::optional<bool>> modal)
{
    // Empty when the modal was closed without a value, as by Escape or the scrim.
    const std::optional<bool> answer = co_await std::move(modal);
    co_return answer.value_or(false);
}

} // namespace

bool confirmUnlocked(bool math, int a, int b, const QString &answer)
{
    if (!math)
        return true;
    bool ok = false;
    // For 3 + 4, " 7 " and "07" unlock; "7x" and an empty answer fail to parse and leave ok false.
    const int value = answer.trimmed().toInt(&ok, 10);
    return ok && value == a + b;
}

ConfirmDialog::ConfirmDialog(const QString &title, const QString &message, const QString &confirmLabel,
                             const QString &cancelLabel, ConfirmOptions options, QWidget *parent)
    : QWidget(parent), m_options(options), m_a(draw()), m_b(draw())
{
    // Searched from the parent, the place this dialog is being built into. Without localizations
    // the bare sum serves as the prompt.
    const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(parent);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *text = label(message, AppTextStyles::body, body);
    text->setObjectName(QStringLiteral("confirmMessage"));
    column->addWidget(text);

    if (m_options.math) {
        column->addSpacing(14);
        auto *box = new ChallengeBox(body);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(8);
        const QString sum = QString::number(m_a) + QStringLiteral(" + ") + QString::number(m_b) + QStringLiteral(" = ?");
        auto *prompt = label(l10n ? l10n->confirmSolve(sum) : sum, AppTextStyles::small, box);
        prompt->setObjectName(QStringLiteral("confirmPrompt"));
        inner->addWidget(prompt);
        AppTextFieldOptions field;
        field.hint = l10n ? l10n->confirmAnswer() : QString();
        field.keyboard = KeyboardType::number;
        field.inputAction = TextInputAction::done;
        field.autofocus = true;
        field.autocorrect = false;
        m_answer = new AppTextField(field, box);
        connect(m_answer, &AppTextField::changed, this, [this] { relock(); });
        // Enter in the field takes the same path as the button, so a wrong sum does nothing.
        connect(m_answer, &AppTextField::submitted, this, [this] { confirm(); });
        inner->addWidget(m_answer);
        column->addWidget(box);
    }

    m_cancel = new AppButton(cancelLabel, [this] { closeModal(this, false); }, AppButtonVariant::ghost, AppButtonSize::md);
    // Created without an action; relock() below gives it one if nothing has to be solved.
    m_confirm = new AppButton(confirmLabel, {}, m_options.danger ? AppButtonVariant::danger : AppButtonVariant::primary,
                              AppButtonSize::md);
    // With the sum, the answer field takes the first focus instead.
    m_confirm->setAutofocus(!m_options.math);
    relock();

    auto *actions = new ModalActions({m_cancel, m_confirm});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built as a child of this dialog so that it finds the modal and the scopes above it.
    layout->addWidget(new AppModal({title, std::nullopt, body, actions, true}, this));
    // Needs the labels to exist already, since it finds them by object name.
    restyle();
}

void ConfirmDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Tinting sets the palettes of the labels, not of the dialog, so restyle() does not trigger
    // itself here.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ConfirmDialog::restyle()
{
    if (!ThemeScope::of(this))
        return;
    const AppColors &colors = AppThemeContext::colors(this);
    if (auto *text = findChild<QLabel *>(QStringLiteral("confirmMessage")))
        tint(text, colors.textBody);
    if (auto *prompt = findChild<QLabel *>(QStringLiteral("confirmPrompt")))
        tint(prompt, colors.textSecondary);
}

bool ConfirmDialog::isUnlocked() const
{
    // Without the sum there is no field, and the empty answer passed then is ignored.
    return confirmUnlocked(m_options.math, m_a, m_b, m_answer ? m_answer->text() : QString());
}

void ConfirmDialog::relock()
{
    const bool unlocked = isUnlocked();
    // The action is replaced only when the lock state flips, not at each keystroke.
    if (unlocked != m_confirm->hasGivenAction())
        m_confirm->setAction(unlocked ? Pressable::Action([this] { confirm(); }) : Pressable::Action());
}

void ConfirmDialog::confirm()
{
    // Checked again because the field's submit signal arrives here whether or not the button is
    // unlocked.
    if (isUnlocked())
        closeModal(this, true);
}

QCoro::Task<bool> showConfirm(QWidget *context, const QString &title, const QString &message,
                              const QString &confirmLabel, const QString &cancelLabel, ConfirmOptions options)
{
    // Captures copies, because the parameters are references and the builder should not depend on
    // the caller's strings.
    const ModalBuilder builder = [=](QWidget *parent) -> QWidget * {
        return new ConfirmDialog(title, message, confirmLabel, cancelLabel, options, parent);
    };
    return answerOf(showAppModal<bool>(context, builder, ModalSize::sm));
}

} // namespace velmora
