#pragma once

#include "core/format/bidi.h"
#include "core/network/api_exception.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/run_action.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppFormField;
class AppLocalizations;
class TextBlock;

// The form behaviour of a security sheet: one submission at a time, and the failure of the last
// one kept for the fields it names or for one general box.
class SheetForm {
public:
    // `changed` redraws the sheet; it is called only while the sheet exists.
    SheetForm(QWidget *sheet, std::function<void()> changed);

    bool busy() const { return m_busy; }
    const std::optional<ApiException> &lastError() const { return m_error; }
    // The code of the last error; "" without one.
    QString lastCode() const;

    // True when the action succeeded. Its ApiException is shown by runAction and kept; any other
    // error is shown as the generic text, logged by its kind only, and answers false.
    QCoro::Task<bool> submit(ServiceAction action);

    // The last error's message for one field; none without such an entry.
    std::optional<QString> fieldError(const QString &key) const;
    // The general box: none without an error or when it names one of the sheet's own fields.
    std::optional<QString> generalError(const QStringList &keys) const;

private:
    QPointer<QWidget> m_sheet;
    std::function<void()> m_changed;
    bool m_busy = false;
    std::optional<ApiException> m_error;
    bool m_unexpected = false;
};

// The box of a sheet's general error; hidden without a text.
class SheetError : public QWidget {
    Q_OBJECT
public:
    explicit SheetError(QWidget *parent = nullptr);
    void setText(const std::optional<QString> &text);
    std::optional<QString> text() const;

private:
    TextBlock *m_text;
};

// A small muted paragraph of a sheet.
class SheetNote : public QWidget {
    Q_OBJECT
public:
    explicit SheetNote(const QString &text = QString(), QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    TextBlock *textView() const { return m_text; }

private:
    TextBlock *m_text;
};

// A labelled text field of a sheet, with its error or help under it.
struct SheetField {
    AppFormField *row = nullptr;
    AppTextField *field = nullptr;

    static SheetField make(AppTextFieldOptions options, QWidget *parent);
    // Marks the field and shows the message; none clears both.
    void setError(const std::optional<QString> &error) const;
    QString text() const;
};

// A code field: digits or any text, never offered to input-method learning.
AppTextFieldOptions codeFieldOptions(KeyboardType keyboard);

// The catalogue of a sheet.
const AppLocalizations &sheetL10n(const QWidget *sheet);

} // namespace velmora

namespace velmora {

class AppButton;
class ModalActions;

// The frame of a security sheet: its modal with title, body and action row, and the body's
// column (14 between rows). Replacing the frame (a new title) keeps the sheet.
class SheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit SheetFrame(QWidget *parent = nullptr);

    // A new body column to fill before show().
    QVBoxLayout *newBody();
    void show(const QString &title, QList<QWidget *> buttons);
    QWidget *body() const { return m_body; }

protected:
    void changeEvent(QEvent *event) override;
    // Puts the current texts, errors and button states on the views.
    virtual void refresh() = 0;

private:
    QWidget *m_body = nullptr;
    QWidget *m_modal = nullptr;
};

} // namespace velmora

#include "core/platform/address_opener.h"

namespace velmora {

// Opens an address in the desktop's handler beside the sheet; the outcome is only logged.
void openOutside(const AddressOpener &opener, const QUrl &url, AddressOpener::Purpose purpose);

} // namespace velmora

namespace velmora {

// A font for keys and codes: the system's fixed-width family at the given size and weight.
QFont codeFont(double pointSize, int weight);

} // namespace velmora
