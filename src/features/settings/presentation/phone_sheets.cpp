/*
 * Runs two modal sheets, one linking a phone number and one unlinking it. Linking sends number and
 * password, then asks for the received code and, if the service wants it, a proof of the current
 * phone. Unlinking sends the password and either finishes at once or moves on to a proof. Both
 * share PhoneSheetBase: requests go through its SheetForm, ProofState holds the accepted methods
 * and the chosen one, and Countdown holds back new codes. Changes in these end in redraw(), which
 * derives the whole view from the state; closing with true reports success.
 */
#include "features/settings/presentation/phone_sheets.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/digits_input_formatter.h"
#include "core/format/phone_number.h"
#include "core/network/error_text.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/text_block.h"
#include "features/settings/data/settings_api.h"
#include "features/settings/presentation/sheet_form.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <typeinfo>

namespace velmora {

namespace {

// Method names as the service lists them and as they are sent back with a proof, so they must
// match its spelling exactly. "session" is the one that needs no code.
const QString telegram = QStringLiteral("telegram");
const QString totp = QStringLiteral("totp");
const QString session = QStringLiteral("session");
// The error code that belongs to the proof field; proofError() and generalError() use it to decide
// where the text appears.
const QString wrongCurrentCode = QStringLiteral("wrong_current_code");

// "resend_in" of an error body: whole seconds, 0 when absent or not a number.
qint64 resendInOf(const ApiException &error)
{
    const Json &body = error.body();
    if (!body.is_object())
        return 0;
    const auto it = body.find("resend_in");
    if (it == body.end())
        return 0;
    // A negative wait becomes 0, which Countdown treats as no wait.
    if (it->is_number_integer())
        return std::max<qint64>(0, it->get<qint64>());
    if (it->is_number_float()) {
        // A fraction is cut off, so 2.9 gives 2. The cap keeps the conversion to qint64 in range:
        // 1e300 gives 86400, while infinity, NaN and negative values give 0.
        const double value = it->get<double>();
        return std::isfinite(value) && value > 0 ? qint64(std::min(value, 86400.0)) : 0;
    }
    return 0;
}

// "current_methods" of an error body; empty when absent or not a list.
QStringList methodsOf(const ApiException &error)
{
    const Json &body = error.body();
    // Checked by hand because textList throws on a value that is not a list, and this runs while
    // another failure is being handled. The contains() test must come before the index, since
    // indexing a const object with an absent key is undefined.
    if (!body.is_object() || !body.contains("current_methods") || !body["current_methods"].is_array())
        return {};
    return textList(body, "current_methods");
}

// Seconds until a new code may be asked for, run from a deadline on the monotonic clock: a late
// tick or a sleeping machine never lengthens the wait, and each tick lands on the next whole second.
class Countdown {
public:
    Countdown(AppServices &services, std::function<void()> changed) : m_services(services), m_changed(std::move(changed)) {}

    qint64 left() const { return m_left; }

    // Replaces any running countdown: the old timer is dropped first, so its tick cannot act on
    // the new deadline. The callback runs even for 0 seconds, which redraws the sheet without
    // starting a timer.
    void start(qint64 seconds)
    {
        m_tick.reset();
        m_left = std::max<qint64>(0, seconds);
        m_deadline = m_services.monotonicNow() + std::chrono::seconds(m_left);
        m_changed();
        schedule();
    }

private:
    // Arms a single timer for the moment the shown number should drop by one. Nothing is armed at
    // 0, which ends the chain of ticks.
    void schedule()
    {
        if (m_left <= 0)
            return;
        const auto remaining = m_deadline - m_services.monotonicNow();
        // With 30 shown and 30 s remaining the delay is 30 - 29 = 1 s. After a tick 200 ms late,
        // 28.8 s remain and 29 is shown, so the next delay is 800 ms and the lateness does not add
        // up.
        const auto delay = remaining - std::chrono::seconds(m_left - 1);
        // The delay can be zero or negative when the second has already passed; at least 1 ms
        // keeps the tick going through the timer.
        m_tick = m_services.startTimer()(std::max(delay, std::chrono::milliseconds(1)), [this] { tick(); });
    }
    void tick()
    {
        const auto remaining = (m_deadline - m_services.monotonicNow()).count();
        // Rounds up in milliseconds: 28800 left shows 29, and 1 left still shows 1. So 0 appears
        // only once the deadline is reached.
        const qint64 left = remaining <= 0 ? 0 : (remaining + 999) / 1000;
        if (left != m_left) {
            // The shown number may skip values after a long delay but never goes up.
            m_left = std::min(left, m_left);
            m_changed();
        }
        schedule();
    }

    AppServices &m_services;
    std::function<void()> m_changed;
    qint64 m_left = 0;
    std::chrono::milliseconds m_deadline{0};
    Subscription m_tick; // cancelled with the sheet
};

// The methods the service takes as proof of the current phone, and the one chosen.
struct ProofState {
    QStringList methods;
    QString chosen;

    // Keeps the user's choice when it is still offered, otherwise prefers telegram, otherwise
    // takes the first. With "totp" chosen, a new list of "session" and "telegram" picks
    // "telegram", and "session" alone picks "session". An empty list leaves the choice empty,
    // which confirm() and unlink() send as no method.
    void setMethods(const QStringList &next)
    {
        const QString kept = next.contains(chosen) ? chosen : QString();
        methods = next;
        if (!kept.isEmpty())
            chosen = kept;
        else if (next.contains(telegram))
            chosen = telegram;
        else
            chosen = next.value(0);
    }
};

// The proof block: the method chips (with more than one), then the session hint or the code field.
class ProofBlock : public QWidget {
public:
    // Keeps a reference to the sheet's ProofState, not a copy: a chip writes the choice there, and
    // the sheet reads it when it sends. `changed` then lets the sheet redraw itself together with
    // this block.
    ProofBlock(ProofState &state, std::function<void()> changed, QWidget *parent)
        : QWidget(parent), m_state(state), m_changed(std::move(changed))
    {
        setObjectName(QStringLiteral("ProofBlock"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
        m_caption = new TextBlock(AppTextStyles::small.withWeight(600), &AppColors::textSecondary, this);
        m_column->addWidget(m_caption);
        m_chipBox = new QVBoxLayout;
        m_chipBox->setContentsMargins(0, 0, 0, 0);
        m_column->addLayout(m_chipBox);
        m_sessionNote = new SheetNote(QString(), this);
        m_column->addWidget(m_sessionNote);
        m_code = SheetField::make(codeFieldOptions(KeyboardType::number), this);
        m_code.field->setObjectName(QStringLiteral("current_code"));
        m_column->addWidget(m_code.row);
    }

    SheetField &code() { return m_code; }

    // Brings the block in line with the ProofState; the caller decides whether the block as a
    // whole is visible. `error` is the text for the code field, or none to clear it.
    void refresh(const std::optional<QString> &error)
    {
        const AppLocalizations &l10n = sheetL10n(this);
        const bool choice = m_state.methods.size() > 1;
        m_caption->setVisible(choice);
        m_caption->setText(l10n.settingsProofConfirmWith());
        // Chips are rebuilt only for a new list or language. A click on a chip comes back here
        // from within that chip group's own callback; as neither has changed then, the group is
        // not deleted while it is still running.
        if (m_shownMethods != m_state.methods || m_chipsLocale != l10n.localeName()) {
            // Deleting a widget also takes it out of its layout. The pointer is cleared because no
            // new group is made when there are fewer than two methods.
            delete m_chips;
            m_chips = nullptr;
            m_shownMethods = m_state.methods;
            m_chipsLocale = l10n.localeName();
            if (choice) {
                QList<ChoiceOption<QString>> options;
                for (const QString &method : m_state.methods)
                    options.push_back({method, labelOf(l10n, method)});
                m_chips = new ChipGroup(options, m_state.chosen, std::function<void(const QString &)>([this](const QString &m) {
                                            m_state.chosen = m;
                                            m_changed();
                                        }));
                m_chips->setObjectName(QStringLiteral("proofChips"));
                m_chipBox->addWidget(m_chips);
            }
        }
        // Covers a choice changed by setMethods() while the list itself stayed the same, when the
        // chips are not rebuilt.
        if (m_chips)
            m_chips->setValue(m_state.chosen);
        // A proof by session has nothing to type, so a note takes the place of the code field.
        const bool bySession = m_state.chosen == session;
        m_sessionNote->setVisible(bySession);
        m_sessionNote->setText(l10n.settingsProofSessionHint());
        m_code.row->setVisible(!bySession);
        if (m_state.chosen == telegram) {
            m_code.row->setLabel(l10n.settingsProofTelegramLabel());
            m_code.row->setHelp(l10n.settingsProofTelegramHint());
        } else if (m_state.chosen == totp) {
            m_code.row->setLabel(l10n.authenticatorCode());
            m_code.row->setHelp(l10n.settingsProofTotpHint());
        } else {
            m_code.row->setLabel(QString());
            m_code.row->setHelp(l10n.settingsProofSessionHint());
        }
        m_code.setError(error);
    }

private:
    static QString labelOf(const AppLocalizations &l10n, const QString &method)
    {
        if (method == telegram)
            return l10n.settingsProofTelegramOption();
        if (method == totp)
            return l10n.methodTotp();
        return l10n.settingsProofSessionOption();
    }

    ProofState &m_state;
    std::function<void()> m_changed;
    QVBoxLayout *m_column;
    TextBlock *m_caption;
    QVBoxLayout *m_chipBox;
    ChipGroup *m_chips = nullptr;
    // What the present chips were built from, compared in refresh() to tell whether they are out
    // of date.
    QStringList m_shownMethods;
    QString m_chipsLocale;
    SheetNote *m_sessionNote;
    SheetField m_code;
};

// What both phone sheets share: the form, the countdown, the proof state and block.
class PhoneSheetBase : public SheetFrame {
public:
    // The form and the countdown both report to redraw(). The services reference must be set
    // before the countdown that receives it, so it is declared before it.
    PhoneSheetBase(SettingsApi &api, QWidget *parent)
        : SheetFrame(parent), m_api(api), m_services(AppServicesScope::of(parent)), m_form(this, [this] { redraw(); }),
          m_countdown(m_services, [this] { redraw(); })
    {
    }

protected:
    // Does nothing until the sheet has a body, as refresh() uses widgets that do not exist before
    // then.
    void redraw()
    {
        if (body())
            refresh();
    }
    // Puts a wrong proof code beside the proof field instead of in the general error line. The
    // last error is dereferenced only after its code has matched.
    std::optional<QString> proofError() const
    {
        if (m_form.lastCode() == wrongCurrentCode)
            return errorText(sheetL10n(this), *m_form.lastError());
        return std::nullopt;
    }
    // Counterpart of proofError(): holds back the wrong-proof error so that it is not shown twice.
    std::optional<QString> generalError(const QStringList &keys) const
    {
        if (m_form.lastCode() == wrongCurrentCode)
            return std::nullopt;
        return m_form.generalError(keys);
    }
    QString resendText() const { return sheetL10n(this).settingsResendIn(m_countdown.left()); }
    static TextBlock *mutedLine(QWidget *parent)
    {
        auto *line = new TextBlock(AppTextStyles::small, &AppColors::textMuted, parent);
        line->setOneLine(true);
        return line;
    }

    SettingsApi &m_api;
    AppServices &m_services;
    SheetForm m_form;
    Countdown m_countdown;
    ProofState m_proof;
};

// The fields whose errors refresh() shows in place; a field added there belongs here too.
const QStringList linkKeys{QStringLiteral("phone"), QStringLiteral("password"), QStringLiteral("code")};

// Two steps in one sheet, told apart by m_sent alone: empty means number and password, set means
// the code step. Widgets of both steps exist from the start and are shown or hidden, so typed text
// survives a move between them.
class PhoneLinkSheet : public PhoneSheetBase {
public:
    // Builds the widgets of both steps. refresh() uses them all, so neither the form nor the
    // countdown may be started before the constructor is done.
    PhoneLinkSheet(SettingsApi &api, QWidget *parent) : PhoneSheetBase(api, parent)
    {
        setObjectName(QStringLiteral("PhoneLinkSheet"));
        const AppLocalizations &l10n = sheetL10n(parent);
        QVBoxLayout *column = newBody();

        AppTextFieldOptions phone;
        phone.hint = QStringLiteral("+998 90 123 45 67");
        phone.keyboard = KeyboardType::phone;
        phone.formatters = {std::make_shared<PhoneInputFormatter>()};
        phone.autofocus = true;
        phone.autocorrect = false;
        phone.inputAction = TextInputAction::next;
        m_phone = SheetField::make(phone, body());
        m_phone.field->setObjectName(QStringLiteral("phone"));
        m_phone.field->setText(QStringLiteral("+"));
        AppTextFieldOptions password;
        password.obscure = true;
        password.autocorrect = false;
        password.inputAction = TextInputAction::done;
        m_password = SheetField::make(password, body());
        m_password.field->setObjectName(QStringLiteral("password"));
        connect(m_password.field, &AppTextField::submitted, this, [this] { send(); });
        m_numberNote = new SheetNote(QString(), body());
        m_numberNote->setObjectName(QStringLiteral("numberResend"));

        m_waiting = new SheetNote(QString(), body());
        m_waiting->setObjectName(QStringLiteral("waiting"));
        AppTextFieldOptions code = codeFieldOptions(KeyboardType::number);
        code.formatters = {std::make_shared<DigitsInputFormatter>(6)};
        m_code = SheetField::make(code, body());
        m_code.field->setObjectName(QStringLiteral("code"));

        auto *botInner = new QWidget;
        auto *botColumn = new QVBoxLayout(botInner);
        botColumn->setContentsMargins(12, 12, 12, 12);
        botColumn->setSpacing(10);
        m_botNote = new SheetNote(QString(), botInner);
        botColumn->addWidget(m_botNote);
        m_openBot = new AppButton(l10n.settingsOpenBot(), [this] { openBot(); }, AppButtonVariant::secondary,
                                  AppButtonSize::sm);
        m_openBot->setObjectName(QStringLiteral("openBot"));
        m_openBot->setLeadingIcon(AppIcons::send);
        botColumn->addWidget(m_openBot, 0, Qt::AlignLeading);
        m_bot = new RoundedFrame(botInner, 14, &AppColors::surfaceAlt, &AppColors::divider, body());

        m_proofBlock = new ProofBlock(m_proof, [this] { redraw(); }, body());

        m_resendRow = new QWidget(body());
        auto *row = new QHBoxLayout(m_resendRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_resendLine = mutedLine(m_resendRow);
        m_resendLine->setObjectName(QStringLiteral("resendIn"));
        m_resend = new AppButton(l10n.resendCode(), [this] { send(); }, AppButtonVariant::ghost, AppButtonSize::sm);
        m_resend->setObjectName(QStringLiteral("resend"));
        m_changeNumber = new AppButton(l10n.settingsChangeNumber(), [this] { changeNumber(); }, AppButtonVariant::ghost,
                                       AppButtonSize::sm);
        m_changeNumber->setObjectName(QStringLiteral("changeNumber"));
        row->addWidget(m_resendLine);
        row->addWidget(m_resend);
        row->addStretch();
        row->addWidget(m_changeNumber);

        m_error = new SheetError(body());
        for (QWidget *w : {static_cast<QWidget *>(m_phone.row), static_cast<QWidget *>(m_password.row),
                           static_cast<QWidget *>(m_numberNote), static_cast<QWidget *>(m_waiting),
                           static_cast<QWidget *>(m_code.row), static_cast<QWidget *>(m_bot),
                           static_cast<QWidget *>(m_proofBlock), m_resendRow, static_cast<QWidget *>(m_error)})
            column->addWidget(w);

        auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this, false); }, AppButtonVariant::ghost);
        // The step is looked up at the click, not when the button is made, so one button serves
        // both steps.
        m_primary = new AppButton(QString(), [this] { m_sent ? confirm() : send(); });
        m_primary->setObjectName(QStringLiteral("submit"));
        show(l10n.settingsLinkPhoneTitle(), {cancel, m_primary});
    }

protected:
    // Sets everything again from m_sent, the countdown, the proof state and the form, so it may
    // run at any time and in any number. Code that changes one of these has to end in a redraw.
    void refresh() override
    {
        const AppLocalizations &l10n = sheetL10n(this);
        const bool codeStep = m_sent.has_value();
        const bool waiting = m_countdown.left() > 0;
        m_phone.row->setVisible(!codeStep);
        m_password.row->setVisible(!codeStep);
        // The wait is shown in this step too: it still runs after going back to change the number,
        // or after a "too_soon" refusal of the first request.
        m_numberNote->setVisible(!codeStep && waiting);
        m_waiting->setVisible(codeStep);
        m_code.row->setVisible(codeStep);
        m_bot->setVisible(codeStep);
        // Hidden until the service has named at least one method, so an account that needs no
        // proof sees just the code field.
        m_proofBlock->setVisible(codeStep && !m_proof.methods.isEmpty());
        m_resendRow->setVisible(codeStep);

        m_phone.row->setLabel(l10n.settingsPhoneNumber());
        m_password.row->setLabel(l10n.password());
        m_code.row->setLabel(l10n.code());
        m_numberNote->setText(resendText());
        if (m_sent)
            m_waiting->setText(l10n.settingsPhoneCodeWaiting(isolated(m_sent->maskedPhone)));
        m_botNote->setText(l10n.settingsBotStep());
        m_openBot->setLabel(l10n.settingsOpenBot());
        m_resendLine->setText(resendText());
        // The remaining time and the resend button take turns: one is shown while waiting, the
        // other afterwards.
        m_resendLine->setVisible(waiting);
        m_resend->setVisible(!waiting);
        m_resend->setLabel(l10n.resendCode());
        m_resend->setEnabled(!m_form.busy());
        m_changeNumber->setLabel(l10n.settingsChangeNumber());

        m_phone.setError(m_form.fieldError(QStringLiteral("phone")));
        m_password.setError(m_form.fieldError(QStringLiteral("password")));
        m_code.setError(m_form.fieldError(QStringLiteral("code")));
        m_proofBlock->refresh(proofError());
        m_error->setText(generalError(linkKeys));

        m_primary->setLabel(codeStep ? l10n.settingsConfirm() : l10n.sendCode());
        // The wait holds back asking for a code, not confirming one that has already arrived.
        m_primary->setEnabled(codeStep || !waiting);
        m_primary->setLoading(m_form.busy());
    }

private:
    // Asks for a code, both the first time and on resend. A resend reads the number and password
    // again from the fields of the first step, which are hidden but keep their text.
    QCoro::Task<void> send()
    {
        try {
            // Enter, the main button and resend all end up here; while a request is running
            // further calls are dropped.
            if (m_form.busy())
                co_return;
            QPointer<PhoneLinkSheet> self(this);
            SettingsApi &api = m_api;
            const QString password = m_password.text();
            const QString phone = PhoneNumber::normalize(m_phone.text());
            // Shared between this coroutine and the action, because the form's submit() reports
            // just success or failure and the answer needs another way out.
            auto answer = std::make_shared<std::optional<PhoneCodeSent>>();
            // This lambda is a coroutine itself, and its captures live in the closure rather than
            // in its frame. Keeping `action` as a local of send() holds them for as long as the
            // request is awaited.
            const ServiceAction action = [&api, password, phone, answer]() -> QCoro::Task<void> {
                auto asking = api.requestPhone(password, phone);
                *answer = co_await std::move(asking);
            };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
            // Dismissing the sheet destroys it while this coroutine goes on; no member may be
            // touched before this check.
            if (!self)
                co_return;
            if (ok && *answer) {
                // A new code makes the typed ones useless, so both code fields are emptied. This
                // happens on resend as well.
                m_code.field->setText(QString());
                m_proofBlock->code().field->setText(QString());
                // Moves the sheet to the code step. It comes before the countdown starts, because
                // starting redraws at once and must find the new step and its methods.
                m_sent = std::move(**answer);
                m_proof.setMethods(m_sent->currentMethods);
                m_countdown.start(m_sent->resendIn);
            } else if (m_form.lastCode() == QLatin1String("too_soon")) {
                // The service refused because of an earlier request, so its remaining wait is
                // taken over. The sheet stays in its current step.
                m_countdown.start(resendInOf(*m_form.lastError()));
            }
            redraw();
        } catch (const std::exception &error) {
            // The callers drop the task, so a failure has to end here. Only the dynamic type of
            // the exception is logged, not its message.
            logFailure("PhoneLinkSheet", QString::fromLatin1(typeid(error).name()));
        }
    }

    // Sends the code together with the proof, if a method is chosen. The first try may go out
    // without one; when the service then asks for it, the proof block appears and the same button
    // sends both.
    QCoro::Task<void> confirm()
    {
        try {
            if (m_form.busy())
                co_return;
            QPointer<PhoneLinkSheet> self(this);
            SettingsApi &api = m_api;
            const QString code = m_code.text().trimmed();
            // An empty choice has to become none, which stands for no proof; an empty text would
            // be sent as a method name.
            const std::optional<QString> method = m_proof.chosen.isEmpty() ? std::nullopt : std::optional(m_proof.chosen);
            const QString proof = m_proofBlock->code().text().trimmed();
            const ServiceAction action = [&api, code, method, proof]() { return api.verifyPhone(code, method, proof); };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
            if (!self)
                co_return;
            if (ok) {
                // The sheet is finished after this, so the coroutine returns without using another
                // member.
                closeModal(this, true);
                co_return;
            }
            // Not a dead end: the error lists the accepted methods, and storing them makes the
            // proof block visible. The code already typed is left in its field for the next try.
            if (m_form.lastCode() == QLatin1String("current_proof_required")) {
                m_proof.setMethods(methodsOf(*m_form.lastError()));
                redraw();
            }
        } catch (const std::exception &error) {
            logFailure("PhoneLinkSheet", QString::fromLatin1(typeid(error).name()));
        }
    }

    void openBot()
    {
        const QUrl url(m_sent ? m_sent->botUrl : QString(), QUrl::StrictMode);
        // Only a web address over https: the bot's page, never a local file or another scheme.
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            return;
        openOutside(m_services.opener(), url, AddressOpener::Purpose::web);
    }

    // Goes back to the first step with number and password still filled in. The countdown is not
    // reset, so the main button stays disabled until the wait is over.
    void changeNumber()
    {
        m_sent.reset();
        redraw();
        // Only after the redraw, since the field is hidden in the code step and a hidden widget
        // does not take the focus.
        m_phone.field->input()->setFocus();
    }

    SheetField m_phone, m_password, m_code;
    SheetNote *m_numberNote, *m_waiting, *m_botNote;
    AppButton *m_openBot;
    RoundedFrame *m_bot;
    ProofBlock *m_proofBlock;
    QWidget *m_resendRow;
    TextBlock *m_resendLine;
    AppButton *m_resend, *m_changeNumber, *m_primary;
    SheetError *m_error;
    // The last answer and also the step marker; changing it needs a redraw.
    std::optional<PhoneCodeSent> m_sent;
};

const QStringList unlinkKeys{QStringLiteral("password")};

// Starts with the password and moves to the proof step once the service has named methods. There
// is no separate step flag: proofStep() reads it from the proof state.
class PhoneUnlinkSheet : public PhoneSheetBase {
public:
    PhoneUnlinkSheet(SettingsApi &api, bool hasTelegram, QWidget *parent) : PhoneSheetBase(api, parent), m_hasTelegram(hasTelegram)
    {
        setObjectName(QStringLiteral("PhoneUnlinkSheet"));
        const AppLocalizations &l10n = sheetL10n(parent);
        QVBoxLayout *column = newBody();
        m_hint = new SheetNote(QString(), body());
        AppTextFieldOptions password;
        password.obscure = true;
        password.autocorrect = false;
        password.inputAction = TextInputAction::done;
        m_password = SheetField::make(password, body());
        m_password.field->setObjectName(QStringLiteral("password"));
        connect(m_password.field, &AppTextField::submitted, this, [this] { unlink(false); });
        m_proofBlock = new ProofBlock(m_proof, [this] { redraw(); }, body());
        m_resendRow = new QWidget(body());
        auto *row = new QHBoxLayout(m_resendRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_resendLine = mutedLine(m_resendRow);
        m_resendLine->setObjectName(QStringLiteral("resendIn"));
        // Repeats the first request, with the password and no method, which makes the service
        // start the proof again. The password comes from its hidden field.
        m_resend = new AppButton(l10n.resendCode(), [this] { unlink(false); }, AppButtonVariant::ghost, AppButtonSize::sm);
        m_resend->setObjectName(QStringLiteral("resend"));
        row->addWidget(m_resendLine);
        row->addWidget(m_resend);
        row->addStretch();
        m_passwordNote = new SheetNote(QString(), body());
        m_passwordNote->setObjectName(QStringLiteral("passwordResend"));
        m_error = new SheetError(body());
        for (QWidget *w : {static_cast<QWidget *>(m_hint), static_cast<QWidget *>(m_password.row),
                           static_cast<QWidget *>(m_proofBlock), m_resendRow, static_cast<QWidget *>(m_passwordNote),
                           static_cast<QWidget *>(m_error)})
            column->addWidget(w);
        auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this, false); }, AppButtonVariant::ghost);
        // proofStep() is evaluated at the click: the first press sends the password alone, a later
        // one adds the method and code.
        m_primary = new AppButton(QString(), [this] { unlink(proofStep()); }, AppButtonVariant::danger);
        m_primary->setObjectName(QStringLiteral("submit"));
        show(l10n.settingsUnlinkPhoneTitle(), {cancel, m_primary});
    }

protected:
    void refresh() override
    {
        const AppLocalizations &l10n = sheetL10n(this);
        const bool proof = proofStep();
        const bool waiting = m_countdown.left() > 0;
        m_hint->setText(l10n.settingsUnlinkPhoneHint());
        m_password.row->setLabel(l10n.password());
        m_password.row->setVisible(!proof);
        m_password.setError(m_form.fieldError(QStringLiteral("password")));
        m_proofBlock->setVisible(proof);
        m_proofBlock->refresh(proofError());
        // Resending makes sense just for a code that is delivered; with the other methods there is
        // nothing to send again.
        m_resendRow->setVisible(proof && m_proof.chosen == telegram);
        m_resendLine->setText(resendText());
        m_resendLine->setVisible(waiting);
        m_resend->setLabel(l10n.resendCode());
        m_resend->setVisible(!waiting);
        m_resend->setEnabled(!m_form.busy());
        m_passwordNote->setText(resendText());
        // Covers a pending answer that brings a wait but no methods: the sheet then stays at the
        // password, and this note shows the time left.
        m_passwordNote->setVisible(!proof && waiting);
        m_error->setText(generalError(unlinkKeys));
        // With Telegram connected the first press is labelled as a step to continue, not as the
        // final disconnect. The request is the same either way.
        m_primary->setLabel(m_hasTelegram && !proof ? l10n.continueLabel() : l10n.settingsDisconnect());
        m_primary->setLoading(m_form.busy());
    }

private:
    bool proofStep() const { return !m_proof.methods.isEmpty(); }

    // One request serves both steps. Without proof it asks to unlink and may be told that a proof
    // is wanted; with proof it sends the chosen method and code along with the password again.
    QCoro::Task<void> unlink(bool withProof)
    {
        try {
            if (m_form.busy())
                co_return;
            QPointer<PhoneUnlinkSheet> self(this);
            SettingsApi &api = m_api;
            // Without a proof the method is none even if one is chosen, which is how resend
            // differs from confirming.
            const std::optional<QString> method =
                withProof && !m_proof.chosen.isEmpty() ? std::optional(m_proof.chosen) : std::nullopt;
            const QString proof = m_proofBlock->code().text().trimmed();
            const QString password = m_password.text();
            auto answer = std::make_shared<std::optional<PhoneUnlinkPending>>();
            const ServiceAction action = [&api, method, proof, password, answer]() -> QCoro::Task<void> {
                auto asking = api.unlinkPhone(method, proof, password);
                *answer = co_await std::move(asking);
            };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
            // After a failure the proof state and typed code stay as they are, so the user can
            // correct the entry in the same step.
            if (!self || !ok)
                co_return;
            // Success without a pending proof means the phone is unlinked. The outer pointer holds
            // the optional, and it is the optional that is tested here.
            if (!*answer) {
                closeModal(this, true);
                co_return;
            }
            // A proof is still wanted: the old code is cleared and the methods are stored before
            // the countdown starts, as starting redraws at once and should already show the proof
            // step.
            m_proofBlock->code().field->setText(QString());
            m_proof.setMethods((*answer)->currentMethods);
            m_countdown.start((*answer)->resendIn);
            redraw();
        } catch (const std::exception &error) {
            logFailure("PhoneUnlinkSheet", QString::fromLatin1(typeid(error).name()));
        }
    }

    // Affects nothing but the label of the main button.
    bool m_hasTelegram;
    SheetNote *m_hint;
    SheetField m_password;
    ProofBlock *m_proofBlock;
    QWidget *m_resendRow;
    TextBlock *m_resendLine;
    AppButton *m_resend;
    SheetNote *m_passwordNote;
    SheetError *m_error;
    AppButton *m_primary;
};

// Reduces the modal's result to a plain yes or no: a sheet dismissed without an answer counts as
// false, like Cancel. The task is taken by value, so it lives in this frame while it is awaited.
QCoro::Task<bool> answerOf(QCoro::Task<std::optional<bool>> modal)
{
    const std::optional<bool> answer = co_await std::move(modal);
    co_return answer.value_or(false);
}

} // namespace

// True when the phone was linked. The sheet keeps a reference to the api, so the caller's object
// must outlive it.
QCoro::Task<bool> showPhoneLinkSheet(QWidget *context, SettingsApi &api)
{
    return answerOf(showAppModal<bool>(
        context, [&api](QWidget *parent) { return new PhoneLinkSheet(api, parent); }, ModalSize::sm));
}

// True when the phone was unlinked; as with linking, the api must outlive the sheet. `hasTelegram`
// is copied into the factory.
QCoro::Task<bool> showPhoneUnlinkSheet(QWidget *context, SettingsApi &api, bool hasTelegram)
{
    return answerOf(showAppModal<bool>(
        context, [&api, hasTelegram](QWidget *parent) { return new PhoneUnlinkSheet(api, hasTelegram, parent); },
        ModalSize::sm));
}

} // namespace velmora
