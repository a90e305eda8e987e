/*
 * Supplies the parts a sheet is built from: submission state, error and note boxes, labelled
 * fields, a replaceable modal frame, and helpers for addresses and fonts. A submission sets the
 * busy flag, clears the previous failure, runs the action and then reports through the changed
 * callback, after which the field and general errors can be read. The frame needs its body filled
 * between newBody and show, because show ends by calling refresh on those views.
 */
#include "features/settings/presentation/sheet_form.h"

#include "core/debug_log.h"
#include "core/network/error_text.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/text_block.h"
#include "l10n/app_localizations.h"

#include <QVBoxLayout>

#include <typeinfo>

namespace velmora {

SheetForm::SheetForm(QWidget *sheet, std::function<void()> changed) : m_sheet(sheet), m_changed(std::move(changed)) {}

QString SheetForm::lastCode() const
{
    return m_error ? m_error->code() : QString();
}

QCoro::Task<bool> SheetForm::submit(ServiceAction action)
{
    // The form lives in the sheet: after every wait only the guard says whether it still exists.
    QPointer<QWidget> sheet = m_sheet;
    SheetForm *self = this;
    m_busy = true;
    m_error.reset();
    m_unexpected = false;
    m_changed();
    ModalHold hold(sheet);

    // Keeps a copy of the ApiException and throws it on, so runAction still sees the failure. The
    // inner coroutine reads its captures from the lambda object, which therefore has to outlive
    // the wait; as a local it stays in submit's frame.
    const ServiceAction wrapper = [sheet, self, action]() -> QCoro::Task<void> {
        try {
            auto running = action();
            co_await std::move(running);
        } catch (const ApiException &error) {
            if (sheet)
                self->m_error = error;
            throw;
        }
    };
    bool ok = false;
    try {
        auto running = runAction(sheet, wrapper);
        ok = co_await std::move(running);
    } catch (const std::exception &error) {
        // The kind only: a message of an unexpected answer may quote what was sent.
        logFailure("SheetForm", QString::fromLatin1(typeid(error).name()));
        if (sheet)
            self->m_unexpected = true;
    }
    // The busy flag falls before the callback, so a redraw made from it reads the finished state.
    // When the sheet is gone, self must not be touched and only the result is returned.
    if (sheet) {
        self->m_busy = false;
        self->m_changed();
    }
    co_return ok;
}

std::optional<QString> SheetForm::fieldError(const QString &key) const
{
    if (!m_error)
        return std::nullopt;
    // The first entry wins when a field is named more than once.
    for (const auto &[field, message] : m_error->fieldErrors())
        if (field == key)
            return message;
    return std::nullopt;
}

std::optional<QString> SheetForm::generalError(const QStringList &keys) const
{
    // An unexpected failure comes before any ApiException, and both texts need a living sheet to
    // find the catalogue.
    if (m_unexpected && m_sheet)
        return sheetL10n(m_sheet).errGeneric();
    if (!m_error || !m_sheet)
        return std::nullopt;
    // One entry that names a key of the sheet is enough to silence the general box: with the key
    // "code", an error naming "code" gives nothing here and is read through fieldError instead.
    for (const auto &entry : m_error->fieldErrors())
        if (keys.contains(entry.first))
            return std::nullopt;
    return errorText(sheetL10n(m_sheet), *m_error);
}

SheetError::SheetError(QWidget *parent) : QWidget(parent)
{
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 12, 12, 12);
    m_text = new TextBlock(AppTextStyles::small, &AppColors::danger, inner);
    innerLayout->addWidget(m_text);
    auto *layout = new QVBoxLayout(this);
    // The gap of 14 above the box is its own margin, so it vanishes from the sheet's layout
    // together with the hidden box.
    layout->setContentsMargins(0, 14, 0, 0);
    layout->addWidget(new RoundedFrame(inner, 14, &AppColors::dangerSoft, &AppColors::dangerSoft, this));
    setObjectName(QStringLiteral("SheetError"));
    hide();
}

void SheetError::setText(const std::optional<QString> &text)
{
    m_text->setText(text.value_or(QString()));
    setVisible(text.has_value());
}

std::optional<QString> SheetError::text() const
{
    // isHidden reflects only the hide or show of this box; isVisible would also be false while the
    // sheet itself is not on screen yet.
    if (isHidden())
        return std::nullopt;
    return m_text->text();
}

SheetNote::SheetNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new TextBlock(AppTextStyles::small, &AppColors::textMuted, this);
    m_text->setLineHeight(1.5);
    m_text->setText(text);
    layout->addWidget(m_text);
}

void SheetNote::setText(const QString &text)
{
    m_text->setText(text);
}

QString SheetNote::text() const
{
    return m_text->text();
}

SheetField SheetField::make(AppTextFieldOptions options, QWidget *parent)
{
    auto *field = new AppTextField(std::move(options));
    return {new AppFormField(QString(), field, parent), field};
}

void SheetField::setError(const std::optional<QString> &error) const
{
    field->setError(error.has_value());
    row->setError(error);
}

QString SheetField::text() const
{
    return field->text();
}

AppTextFieldOptions codeFieldOptions(KeyboardType keyboard)
{
    AppTextFieldOptions options;
    options.keyboard = keyboard;
    options.autocorrect = false;
    options.sensitive = true;
    return options;
}

const AppLocalizations &sheetL10n(const QWidget *sheet)
{
    return L10nContext::l10n(sheet);
}

} // namespace velmora

namespace velmora {

SheetFrame::SheetFrame(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QVBoxLayout *SheetFrame::newBody()
{
    // The new body has no parent until show passes it to the modal. From here on body() answers
    // the new one, although the old modal is still in place.
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

void SheetFrame::show(const QString &title, QList<QWidget *> buttons)
{
    if (m_modal) {
        // The old modal leaves the screen and the layout at once but is deleted later, since one
        // of its own buttons may have led to this call and its handler must still be able to
        // return.
        m_modal->hide();
        layout()->removeWidget(m_modal);
        m_modal->deleteLater();
    }
    // A child of the sheet, so it finds the modal and the scopes above it.
    m_modal = new AppModal({title, std::nullopt, m_body, new ModalActions(std::move(buttons)), true}, this);
    layout()->addWidget(m_modal);
    refresh();
}

void SheetFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The language can change before the first newBody, when refresh would have no views to write
    // to.
    if (event->type() == QEvent::LanguageChange && m_body)
        refresh();
}

} // namespace velmora

namespace velmora {

void openOutside(const AddressOpener &opener, const QUrl &url, AddressOpener::Purpose purpose)
{
    // The address and purpose are parameters, not captures, because the lambda object is gone
    // after this statement while the coroutine frame keeps its parameters. The opener is held by
    // reference and has to outlive the opening. Nobody awaits the task, so failures end in the log
    // here.
    [](const AddressOpener &opener, QUrl url, AddressOpener::Purpose purpose) -> QCoro::Task<void> {
        try {
            auto opening = opener.open(std::move(url), purpose);
            co_await std::move(opening);
        } catch (const std::exception &error) {
            logFailure("SheetOpener", QString::fromLatin1(typeid(error).name()));
        }
    }(opener, url, purpose);
}

} // namespace velmora

#include <QFontDatabase>

namespace velmora {

QFont codeFont(double pointSize, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is applied in pixels and loses its fraction: 13.5 becomes 13.
    font.setPixelSize(int(pointSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace velmora
