/*
 * Shows a modal sheet with the current password, the new one and its repetition, and sends them to
 * the service. The button and Enter in the last field both lead to submit(), which runs the
 * request through the shared SheetForm. The form keeps the busy state and the errors, and
 * refresh() copies these into the fields and the button. Success closes the modal with true, which
 * showPasswordSheet hands to its caller; a failure leaves the sheet open for another try.
 */
#include "features/settings/presentation/password_sheet.h"

#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/modal.h"
#include "features/settings/data/settings_api.h"
#include "features/settings/presentation/sheet_form.h"
#include "l10n/app_localizations.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

// The order is fixed: refresh() uses index 0 for the current password, 1 for the new one and 2 for
// the repetition.
const QStringList passwordKeys{QStringLiteral("old_password"), QStringLiteral("password"), QStringLiteral("password2")};

class PasswordSheet : public SheetFrame {
public:
    // The form's callback reaches widgets that are created further down, so the form must not be
    // started before the constructor is done.
    PasswordSheet(SettingsApi &api, QWidget *parent) : SheetFrame(parent), m_api(api), m_form(this, [this] { refresh(); })
    {
        setObjectName(QStringLiteral("PasswordSheet"));
        const AppLocalizations &l10n = sheetL10n(parent);
        QVBoxLayout *column = newBody();
        auto options = [](TextInputAction action) {
            AppTextFieldOptions o;
            o.obscure = true;
            o.autocorrect = false;
            o.inputAction = action;
            return o;
        };
        m_current = SheetField::make(options(TextInputAction::next), body());
        m_new = SheetField::make(options(TextInputAction::next), body());
        m_repeat = SheetField::make(options(TextInputAction::done), body());
        m_current.field->setObjectName(QStringLiteral("old_password"));
        m_new.field->setObjectName(QStringLiteral("password"));
        m_repeat.field->setObjectName(QStringLiteral("password2"));
        connect(m_repeat.field, &AppTextField::submitted, this, [this] { submit(); });
        m_note = new SheetNote(QString(), body());
        m_error = new SheetError(body());
        for (QWidget *w : {static_cast<QWidget *>(m_current.row), static_cast<QWidget *>(m_new.row),
                           static_cast<QWidget *>(m_repeat.row), static_cast<QWidget *>(m_note),
                           static_cast<QWidget *>(m_error)})
            column->addWidget(w);

        m_cancel = new AppButton(l10n.cancel(), [this] { closeModal(this, false); }, AppButtonVariant::ghost);
        m_submit = new AppButton(l10n.changePassword(), [this] { submit(); });
        m_submit->setObjectName(QStringLiteral("submit"));
        show(l10n.changePassword(), {m_cancel, m_submit});
    }

protected:
    void refresh() override
    {
        const AppLocalizations &l10n = sheetL10n(this);
        m_current.row->setLabel(l10n.settingsCurrentPassword());
        m_new.row->setLabel(l10n.newPassword());
        m_repeat.row->setLabel(l10n.passwordRepeat());
        m_note->setText(l10n.settingsOtherDevicesSignedOut());
        m_current.setError(m_form.fieldError(passwordKeys[0]));
        m_new.setError(m_form.fieldError(passwordKeys[1]));
        m_repeat.setError(m_form.fieldError(passwordKeys[2]));
        // Gets the same keys that are shown beside the fields above; a field added to the sheet
        // needs its key in passwordKeys as well.
        m_error->setText(m_form.generalError(passwordKeys));
        m_submit->setLoading(m_form.busy());
    }

private:
    QCoro::Task<void> submit()
    {
        // Enter and the button can both arrive while a request is running; the second call ends
        // here, so the change is sent once.
        if (m_form.busy())
            co_return;
        QPointer<PasswordSheet> self(this);
        // The action captures the api and copies of the texts, not the sheet, so it does not
        // depend on the widgets once the sheet is closed. The passwords are passed on without
        // trimming.
        SettingsApi &api = m_api;
        const QString current = m_current.text(), password = m_new.text(), repeated = m_repeat.text();
        const ServiceAction action = [&api, current, password, repeated]() {
            return api.changePassword(current, password, repeated);
        };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
        // The sheet may have been dismissed during the request, and then there is nothing left to
        // close.
        if (ok && self)
            closeModal(self, true);
    }

    SettingsApi &m_api;
    SheetForm m_form;
    SheetField m_current, m_new, m_repeat;
    SheetNote *m_note;
    SheetError *m_error;
    AppButton *m_cancel;
    AppButton *m_submit;
};

} // namespace

QCoro::Task<bool> showPasswordSheet(QWidget *context, SettingsApi &api)
{
    // The api is captured by reference and kept by the sheet, so the caller's object must outlive
    // the modal.
    auto modal = showAppModal<bool>(context, [&api](QWidget *parent) { return new PasswordSheet(api, parent); },
                                    ModalSize::sm);
    const std::optional<bool> result = co_await std::move(modal);
    // A modal that ends without an answer counts as not changed, the same as Cancel.
    co_return result.value_or(false);
}

} // namespace velmora
