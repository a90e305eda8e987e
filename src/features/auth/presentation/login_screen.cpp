/*
 * Signs an account in step by step, with m_step choosing which field is shown and which request
 * _submit makes. Every request goes through _run, which holds the busy flag, clears the old error,
 * awaits the step and turns a service error into m_error. The first answer gives m_flow, which the
 * password, code and resend requests pass back. A password answer that is not done fills m_methods
 * and m_method and opens the code step. _setStep is the way from one step to another, and _refresh
 * derives what is visible, and the texts, from the members.
 */
#include "features/auth/presentation/login_screen.h"

#include "app/app_services.h"
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/overlays/toast.h"
#include "l10n/app_localizations.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// These names are compared with the methods in the service's answer and sent back with the code;
// m_method holds one of the two.
const QString telegram = QStringLiteral("telegram");
const QString totp = QStringLiteral("totp");
constexpr int switchGap = 14;

} // namespace

LoginScreen::LoginScreen(QWidget *parent) : AuthPage(parent)
{
    m_errorView = m_frame->addError();
    m_login = authField({.autofocus = true});
    m_loginRow = m_frame->addRow(m_login);
    m_password = authField({.hidden = true, .autofocus = true});
    m_passwordRow = m_frame->addRow(m_password);
    // This holder stays in the column while the switch inside it is made and deleted, which keeps
    // the switch between the password and code rows. Its bottom margin disappears with it when it
    // is hidden.
    m_switchRow = new QWidget;
    auto *switchLayout = new QVBoxLayout(m_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, switchGap);
    m_frame->content()->addWidget(m_switchRow);
    m_code = authField({.autofocus = true});
    m_codeRow = m_frame->addRow(m_code);
    for (AppTextField *input : {m_login, m_password, m_code})
        connect(input, &AppTextField::submitted, this, [this] { _submit(); });
    m_submit = m_frame->addButton([this] { _submit(); });

    // Presses while a request runs do nothing.
    m_resend = m_frame->addLink([this] { _resend(); });
    m_forgot = m_frame->addLink([this] {
        if (!m_busy)
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(QStringLiteral("/forgot"));
    });
    m_another = m_frame->addLink([this] {
        if (!m_busy)
            _restart();
    });
    m_signup = m_frame->addLink([this] {
        if (!m_busy)
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(QStringLiteral("/signup"));
    });
    _refresh();
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::_submit()
{
    if (m_busy)
        return;
    switch (m_step) {
    case Step::login: {
        const QString login = m_login->text().trimmed();
        // An empty login makes no request and shows no error.
        if (login.isEmpty())
            return;
        runDetached("LoginScreen", _run([this, login] { return _startLogin(login); }));
        return;
    }
    case Step::password: {
        // The password goes as typed, outer spaces included, while login and code are trimmed.
        const QString password = m_password->text();
        runDetached("LoginScreen", _run([this, password] { return _sendPassword(password); }));
        return;
    }
    case Step::verify: {
        const QString code = m_code->text().trimmed();
        runDetached("LoginScreen", _run([this, code] { return _verify(code); }));
        return;
    }
    }
}

// The login is taken by value, so the coroutine owns a copy for as long as it waits. An exception
// from the request leaves m_flow and m_step as they were and is handled in _run.
QCoro::Task<void> LoginScreen::_startLogin(QString login)
{
    QPointer<LoginScreen> self(this);
    auto request = AppServicesScope::of(this).auth().api().startLogin(login);
    const QString flow = co_await std::move(request);
    if (!self)
        co_return;
    m_flow = flow;
    _setStep(Step::password);
}

QCoro::Task<void> LoginScreen::_sendPassword(QString password)
{
    QPointer<LoginScreen> self(this);
    auto request = AppServicesScope::of(this).auth().password(m_flow, password);
    const AuthStep answer = co_await std::move(request);
    // Done: the session is signed in and the router leaves the page.
    if (answer.done || !self)
        co_return;
    m_methods = answer.methods;
    // The authenticator app wins when it is offered: telegram and totp together give totp,
    // telegram alone gives telegram, and so does a list with neither. Both members must be set
    // before _setStep, which builds the switch from them.
    m_method = m_methods.contains(totp) ? totp : telegram;
    m_code->setText(QString());
    _setStep(Step::verify);
}

QCoro::Task<void> LoginScreen::_verify(QString code)
{
    // No member is used after the wait, so this step needs no guard for a destroyed page; _run has
    // its own.
    auto request = AppServicesScope::of(this).auth().verify(m_flow, m_method, code);
    co_await std::move(request);
    // Done signs in; an answer that is not done changes nothing here.
}

void LoginScreen::_resend()
{
    // There is no busy test here because _run makes it before it calls the action.
    runDetached("LoginScreen", _run([this] { return _sendAgain(); }));
}

QCoro::Task<void> LoginScreen::_sendAgain()
{
    QPointer<LoginScreen> self(this);
    auto request = AppServicesScope::of(this).auth().api().resend(m_flow);
    co_await std::move(request);
    if (self)
        showToast(this, L10nContext::l10n(this).codeSent(), ToastTone::success);
}

void LoginScreen::_switchMethod(const QString &method)
{
    // Choosing the current method again must not clear the typed code or send another one.
    if (m_busy || method == m_method)
        return;
    m_method = method;
    m_code->setText(QString());
    _refresh();
    m_code->input()->setFocus(Qt::OtherFocusReason);
    // Telegram needs a code to be sent, so switching to it asks for one at once; switching to the
    // app makes no request.
    if (method == telegram)
        _resend();
}

// Forgets the flow and what was typed for it, but keeps the login in its field. m_method can stay,
// since _sendPassword sets it before the code step opens again.
void LoginScreen::_restart()
{
    m_flow.clear();
    m_password->setText(QString());
    m_code->setText(QString());
    m_methods.clear();
    _setStep(Step::login);
}

// The action is a parameter by value, so its captures live in this coroutine's frame until the
// step has ended. The busy flag is set before the action is called, and a second call in the
// meantime returns without calling its own action.
QCoro::Task<void> LoginScreen::_run(Action action)
{
    if (m_busy)
        co_return;
    QPointer<LoginScreen> self(this);
    m_busy = true;
    m_error.reset();
    _refresh();
    std::exception_ptr other;
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const ApiException &error) {
        if (self) {
            // The flow is no longer accepted, so the page returns to the login step; the message
            // is set afterwards and appears there with the _refresh below.
            if (error.code() == QLatin1String("invalid_auth"))
                _restart();
            m_error = errorText(L10nContext::l10n(this), error);
        }
    } catch (...) {
        // Other exceptions are passed on only after the page is usable again.
        other = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    _refresh();
    if (other)
        std::rethrow_exception(other);
}

void LoginScreen::_setStep(Step step)
{
    m_step = step;
    // The switch has to exist before _refresh, which reads m_switch to decide whether its row is
    // shown. The focus comes last, once the new step's row is visible.
    if (step == Step::verify)
        _rebuildSwitch();
    _refresh();
    _focusStep();
}

void LoginScreen::_rebuildSwitch()
{
    delete m_switch;
    m_switch = nullptr;
    const bool both = m_methods.contains(telegram) && m_methods.contains(totp);
    // A switch needs both known methods; with totp alone m_switch stays null and _refresh hides
    // its row.
    if (!both)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QList<ChoiceOption<QString>> options{{telegram, l10n.methodTelegram()}, {totp, l10n.methodTotp()}};
    m_switch = new SegmentedControl(
        options, m_method, [this](const QString &method) { _switchMethod(method); }, SegmentedStyle::tinted, true,
        m_switchRow);
    m_switchRow->layout()->addWidget(m_switch);
    // A widget made later joins the end of the tab chain; put the segments before the code.
    QWidget *previous = m_password->input();
    for (Pressable *segment : m_switch->segments()) {
        setTabOrder(previous, segment);
        previous = segment;
    }
    // With two segments the tab order becomes password, first segment, second segment, code.
    setTabOrder(previous, m_code->input());
}

void LoginScreen::_focusStep()
{
    AppTextField *input = m_step == Step::login ? m_login : m_step == Step::password ? m_password : m_code;
    input->input()->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::_refresh()
{
    const bool verify = m_step == Step::verify;
    const bool viaTelegram = m_method == telegram;
    m_loginRow->setVisible(m_step == Step::login);
    m_passwordRow->setVisible(m_step == Step::password);
    // After a restart the old switch may still exist, so the step is tested as well as the
    // pointer.
    m_switchRow->setVisible(verify && m_switch);
    m_codeRow->setVisible(verify);
    if (m_switch)
        m_switch->setValue(m_method);
    m_resend->setVisible(verify && viaTelegram);
    m_forgot->setVisible(m_step == Step::password);
    m_another->setVisible(m_step != Step::login);
    m_signup->setVisible(m_step == Step::login);
    m_submit->setLoading(m_busy);
    m_errorView->setMessage(m_error);

    // Texts come from the catalogue above the page, once it is placed.
    const AppLocalizations *l10n = placedL10n(this);
    if (!l10n)
        return;
    m_frame->setTitle(verify ? l10n->verifyTitle() : l10n->loginWelcome());
    m_frame->setSubtitle(verify ? (viaTelegram ? l10n->verifyTelegramHint() : l10n->verifyTotpHint()) : l10n->loginHint());
    m_loginRow->setLabel(l10n->loginField());
    m_passwordRow->setLabel(l10n->password());
    m_codeRow->setLabel(l10n->code());
    m_submit->setLabel(m_step == Step::login ? l10n->continueLabel() : l10n->signIn());
    m_resend->setLabel(l10n->resendCode());
    m_forgot->setLabel(l10n->forgotPassword());
    m_another->setLabel(l10n->useAnotherLogin());
    m_signup->setLabel(l10n->noAccount() + QLatin1Char(' ') + l10n->signUp());
}

void LoginScreen::retranslate()
{
    // The labels are given to the switch when it is made, so a new language needs a new switch;
    // m_method carries the selection over.
    if (m_switch)
        _rebuildSwitch(); // its labels
    _refresh();
}

} // namespace velmora
