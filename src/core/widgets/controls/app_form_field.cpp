/*
 * Stacks a label, a field and one message line, and keeps the message in step with the error, help
 * and required state. Each setter for these stores its value and calls refresh(), which asks
 * message() what to show. An error wins over the help text.
 */
#include "core/widgets/controls/app_form_field.h"

#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/text_block.h"

#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int gap = 7;
constexpr double messageLineHeight = 1.45;
constexpr int labelWeight = 500;
} // namespace

AppFormField::AppFormField(const QString &label, QWidget *field, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)),
      m_label(new TextBlock(AppTextStyles::small, &AppColors::textMuted, this)), m_field(field),
      m_message(new TextBlock(AppTextStyles::caption, &AppColors::textFaint, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_label->setWeight(labelWeight);
    m_label->setText(label);
    m_message->setLineHeight(messageLineHeight);
    m_layout->addWidget(m_label);
    m_layout->addSpacing(gap);
    // The layout makes the row the field's parent, so the field is destroyed with it.
    m_layout->addWidget(field);
    m_layout->addSpacing(gap);
    m_layout->addWidget(m_message);
    // As tall as the label, the field and a message that may wrap onto several lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

QString AppFormField::label() const
{
    return m_label->text();
}

void AppFormField::setLabel(const QString &label)
{
    m_label->setText(label);
}

void AppFormField::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    refresh();
}

void AppFormField::setHelp(std::optional<QString> help)
{
    m_help = std::move(help);
    refresh();
}

void AppFormField::setRequired(bool required)
{
    m_required = required;
    refresh();
}

std::optional<AppFormField::Message> AppFormField::message() const
{
    // The error decides when present, even when empty.
    const std::optional<QString> &text = m_error ? m_error : m_help;
    if (!text || text->isEmpty())
        return std::nullopt;
    return Message{*text, m_error.has_value()};
}

void AppFormField::refresh()
{
    // An empty trailing text takes the star away again when the field is no longer required.
    m_label->setTrailing(m_required ? QStringLiteral(" *") : QString(), &AppColors::dangerText);
    const auto shown = message();
    m_message->setVisible(shown.has_value());
    // The gap above the message goes with it.
    m_layout->itemAt(3)->spacerItem()->changeSize(0, shown ? gap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_layout->invalidate();
    if (shown) {
        m_message->setText(shown->text);
        m_message->setColorRole(shown->isError ? &AppColors::dangerText : &AppColors::textFaint);
    }
}

// The field is marked whenever the key exists, even with an empty text: then no message line
// appears, but the field still shows the error. A missing key clears both, so the function can be
// called for every row after each answer.
void showFieldError(AppFormField *row, AppTextField *field, const QMap<QString, QString> &errors, const QString &key)
{
    const auto it = errors.constFind(key);
    const bool has = it != errors.constEnd();
    row->setError(has ? std::optional<QString>(*it) : std::nullopt);
    field->setError(has);
}

} // namespace velmora
