/*
 * Creates an account from a form whose rows are built from one list of service field names. Those
 * same names key m_fieldErrors, so an error answered by the service finds its row without a
 * translation table. _submit compares the two passwords and then starts _send, which makes the
 * request and sorts a failure into field errors and one general error. _refresh shows both kinds,
 * and _focusFirstError takes the user to the first faulty field. m_busy blocks a second submit and
 * the sign-in link while a request is awaited.
 */
#include "features/auth/presentation/signup_screen.h"

#include "app/app_services.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

const QString firstNameKey = QStringLiteral("first_name");
const QString lastNameKey = QStringLiteral("last_name");
const QString usernameKey = QStringLiteral("username");
const QString passwordKey = QStringLiteral("password");
const QString repeatKey = QStringLiteral("password2");

// The general error beside field errors: the service's form-wide message, else the first one
// that no row of the form shows. None when every message sits under its field.
std::optional<QString> unplacedMessage(const ApiException::FieldErrors &errors)
{
    const auto &keys = SignupScreen::fieldKeys();
    const auto shown = [&](const QString &key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    std::optional<QString> first;
    // For example, an error on username alone gives no general message, while one on a key without
    // a row gives that key's message. A form-wide message wins even when such a key came before
    // it.
    for (const auto &[key, message] : errors) {
        if (key == QLatin1String("non_field_errors"))
            return message;
        if (!first && !shown(key))
            first = message;
    }
    return first;
}

} // namespace

const std::vector<QString> &SignupScreen::fieldKeys()
{
    // The order here sets the order of the rows, and the constructor treats repeatKey as the last
    // field, the one where Enter submits.
    static const std::vector<QString> keys{firstNameKey, lastNameKey, usernameKey, passwordKey, repeatKey};
    return keys;
}

SignupScreen::SignupScreen(QWidget *parent) : AuthPage(parent)
{
    m_errorView = m_frame->addError();
    for (const QString &key : fieldKeys()) {
        const bool hidden = key == passwordKey || key == repeatKey;
        const bool last = key == repeatKey;
        AppTextField *input = authField({.hidden = hidden, .next = !last, .autofocus = key == firstNameKey});
        // m_fields keeps the order of the form; _focusFirstError and _focusFirstField depend on
        // that.
        m_fields.push_back({key, input, m_frame->addRow(input)});
        // Enter goes on to the next field; in the last one it signs up.
        if (last)
            connect(input, &AppTextField::submitted, this, [this] { _submit(); });
    }
    m_submit = m_frame->addButton([this] { _submit(); });
    m_signIn = m_frame->addLink([this] {
        if (!m_busy)
            leaveAuthPage(this);
    });
    _refresh();
}

SignupScreen::~SignupScreen() = default;

// Gives null for an unknown key. The calls in this class use the result unchecked, so each key
// they pass must be in fieldKeys().
AppTextField *SignupScreen::input(const QString &key) const
{
    for (const _Field &f : m_fields)
        if (f.key == key)
            return f.input;
    return nullptr;
}

AppFormField *SignupScreen::row(const QString &key) const
{
    for (const _Field &f : m_fields)
        if (f.key == key)
            return f.row;
    return nullptr;
}

void SignupScreen::_submit()
{
    if (m_busy)
        return;
    if (input(passwordKey)->text() != input(repeatKey)->text()) {
        // Caught before any request; the general error stays as it is.
        m_fieldErrors = {{repeatKey, QString()}};
        // The entry above marks the row as faulty with an empty text; this flag makes _refresh
        // write the message in the current language.
        m_passwordsDiffer = true;
        _refresh();
        _focusFirstError();
        return;
    }
    runDetached("SignupScreen", _send());
}

QCoro::Task<void> SignupScreen::_send()
{
    QPointer<SignupScreen> self(this);
    AppServices &services = AppServicesScope::of(this);
    const QString language = services.settings().locale();
    // The names and the user name lose their outer spaces, but the password goes as typed. The
    // repeated password is not sent, since _submit has already compared it.
    const QString firstName = input(firstNameKey)->text().trimmed();
    const QString lastName = input(lastNameKey)->text().trimmed();
    const QString username = input(usernameKey)->text().trimmed();
    const QString password = input(passwordKey)->text();
    m_busy = true;
    m_error.reset();
    m_fieldErrors.clear();
    m_passwordsDiffer = false;
    _refresh();
    std::exception_ptr other;
    try {
        // Signed in on success: the router leaves the page.
        auto request = services.auth().signup(firstName, language, lastName, password, username);
        co_await std::move(request);
    } catch (const ApiException &error) {
        if (self) {
            // Keys without a row are stored too; they reach the user through the general error, as
            // _refresh and _focusFirstError look only at the form's own fields.
            for (const auto &[key, message] : error.fieldErrors())
                m_fieldErrors.emplace(key, message);
            // Without field errors the whole exception becomes the general text. With them, the
            // general box shows only what no row can, and stays empty when each message has its
            // row.
            if (error.fieldErrors().empty())
                m_error = errorText(*placedL10n(this), error);
            else
                m_error = unplacedMessage(error.fieldErrors());
        }
    } catch (...) {
        other = std::current_exception();
    }
    // The page may have been destroyed during the wait, and then none of its members may be
    // touched.
    if (!self)
        co_return;
    m_busy = false;
    _refresh();
    // After a success or a purely general error there is no field error, and the focus stays where
    // it is.
    _focusFirstError();
    if (other)
        std::rethrow_exception(other);
}

void SignupScreen::_focusFirstError()
{
    // Walks the form rather than the error map, which is sorted by key: with errors on password
    // and username, username gets the focus because its row comes first.
    for (const _Field &f : m_fields)
        if (m_fieldErrors.count(f.key)) {
            f.input->input()->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void SignupScreen::_focusFirstField()
{
    m_fields.front().input->input()->setFocus(Qt::OtherFocusReason);
}

void SignupScreen::_refresh()
{
    m_errorView->setMessage(m_error);
    for (const _Field &f : m_fields) {
        const auto it = m_fieldErrors.find(f.key);
        // A row without an entry gets no error, which also removes one left from an earlier
        // attempt.
        f.row->setError(it == m_fieldErrors.end() ? std::nullopt : std::optional<QString>(it->second));
        f.input->setError(it != m_fieldErrors.end());
    }
    m_submit->setLoading(m_busy);

    const AppLocalizations *l10n = placedL10n(this);
    if (!l10n)
        return;
    if (m_passwordsDiffer) {
        // In the language shown now.
        m_fieldErrors[repeatKey] = l10n->passwordsDiffer();
        // The loop above has already shown this row with the earlier text, so the row is set once
        // more with the new one.
        row(repeatKey)->setError(m_fieldErrors[repeatKey]);
    }
    m_frame->setTitle(l10n->signupTitle());
    m_frame->setSubtitle(l10n->signupHint());
    row(firstNameKey)->setLabel(l10n->firstName());
    row(lastNameKey)->setLabel(l10n->lastName());
    row(usernameKey)->setLabel(l10n->commonUsername());
    row(passwordKey)->setLabel(l10n->password());
    row(repeatKey)->setLabel(l10n->passwordRepeat());
    m_submit->setLabel(l10n->signUp());
    m_signIn->setLabel(l10n->haveAccount() + QLatin1Char(' ') + l10n->signIn());
}

} // namespace velmora
