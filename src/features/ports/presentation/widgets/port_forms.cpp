/*
 * Helps port forms build their parts, clean up input, show field errors from the server and run
 * actions. After a failed request, fieldErrorMap turns the exception into a map that
 * markFieldErrors spreads over the form's rows.
 */
#include "features/ports/presentation/widgets/port_forms.h"

#include "core/debug_log.h"
#include "core/network/api_exception.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/display_text.h"

#include <QBoxLayout>
#include <QRegularExpression>

namespace velmora {

DisplayText *portText(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines)
{
    auto *label = new DisplayText(value, style, role);
    label->setMaxLines(maxLines);
    return label;
}

// The box has no parent, so the caller must add it to a layout or own it.
QWidget *portBox(bool horizontal, int spacing, const QMargins &margins)
{
    auto *box = new QWidget;
    // The two layout types do not convert to each other, so one branch is cast to their common
    // base.
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return box;
}

QString withoutSpaces(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return text.remove(space);
}

QMap<QString, QString> fieldErrorMap(const ApiException &error)
{
    QMap<QString, QString> out;
    for (const auto &[field, message] : error.fieldErrors())
        out.insert(field, message);
    return out;
}

// Visits every row, not just the failing ones, so errors from an earlier attempt are cleared.
// Errors whose key has no row are passed over.
void markFieldErrors(const QMap<QString, AppFormField *> &rows, const QMap<QString, QString> &errors)
{
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const auto error = errors.constFind(it.key());
        const bool marked = error != errors.cend();
        it.value()->setError(marked ? std::optional<QString>(*error) : std::nullopt);
        // Other kinds of field give null here, and just their row shows the message.
        if (auto *field = qobject_cast<AppTextField *>(it.value()->field()))
            field->setError(marked);
    }
}

// Passes on the result of runAction and turns a std::exception into a logged false. The owner
// pointer is read after the wait, so its text must outlive the task, as a string literal does.
QCoro::Task<bool> runPortAction(QWidget *context, const char *owner, ServiceAction action,
                                std::optional<QString> success)
{
    try {
        auto running = runAction(context, action, std::move(success));
        // Awaited inside the try, so a failure during the action is caught as well as one at its
        // start.
        co_return co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(owner, e);
        co_return false;
    }
}

} // namespace velmora
