/*
 * Shows the modal sheets that turn the authenticator on and off. Set-up runs in one sheet through
 * three bodies: the password is exchanged for a key, a code from the authenticator is exchanged
 * for recovery codes, and these are shown for copying. Each answer is stored in a member before
 * the next body is built, and the current step is read from those members. Turning off takes the
 * password and a code in a single body. Both sheets send their requests through a SheetForm, whose
 * callback leads to refresh, where errors and the busy state reach the widgets.
 */
#include "features/settings/presentation/totp_sheets.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/digits_input_formatter.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/text_block.h"
#include "features/settings/data/settings_api.h"
#include "l10n/app_localizations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <typeinfo>

namespace velmora {

namespace {

// The same names that refresh passes to fieldError; both sheets hand the list to generalError for
// the shared error line.
const QStringList totpKeys{QStringLiteral("password"), QStringLiteral("code")};

// The set-up code field's filter, one for every sheet.
const std::shared_ptr<const InputFormatter> &digits()
{
    static const std::shared_ptr<const InputFormatter> filter = std::make_shared<DigitsInputFormatter>(6);
    return filter;
}

// The QR code on white in both themes, so every camera reads it.
class QrView : public QWidget {
public:
    QrView(const QString &svg, QWidget *parent) : QWidget(parent), m_renderer(svg.toUtf8())
    {
        setObjectName(QStringLiteral("qr"));
        setFixedSize(200, 200);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours are looked up only under a theme scope; elsewhere the border falls back to a
        // default QColor.
        const QColor border = ThemeScope::of(this) ? AppThemeContext::colors(this).border : QColor();
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::white); // a QR code needs a light ground in either theme
        // The half-pixel inset centres the 1 px pen on the pixels, giving a 199 by 199 outline
        // that is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        // An SVG that fails to parse leaves the plain white card. The 8 px inset keeps the
        // drawing, 184 px square, away from the border.
        if (m_renderer.isValid())
            m_renderer.render(&p, QRectF(rect()).adjusted(8, 8, -8, -8));
    }

private:
    QSvgRenderer m_renderer;
};

// Plain text keeps characters such as "<" from being read as markup, and the fixed left-to-right
// direction keeps a code's order in right-to-left languages.
QLabel *codeLabel(const QString &text, double size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(codeFont(size, 600));
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Without a theme scope the label keeps its palette. refresh applies this to every label in the
// sheet, and eventFilter again when a watched label's palette or style changes.
void tint(QWidget *label)
{
    if (!ThemeScope::of(label))
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppThemeContext::colors(label).textStrong);
    label->setPalette(pal);
}

} // namespace

// The form's callback refreshes only once a body exists, because refresh dereferences the widgets
// of the current step.
TotpSetupSheet::TotpSetupSheet(SettingsApi &api, QWidget *parent)
    : SheetFrame(parent), m_api(api), m_services(AppServicesScope::of(parent)), m_form(this, [this] {
          if (body())
              refresh();
      })
{
    setObjectName(QStringLiteral("TotpSetupSheet"));
    buildPassword();
}

TotpSetupSheet::Step TotpSetupSheet::step() const
{
    // The recovery test comes first because m_setup stays filled after enable has stored the
    // codes; the other order would keep reporting setUp.
    return m_recovery ? Step::recovery : m_setup ? Step::setUp : Step::password;
}

void TotpSetupSheet::buildPassword()
{
    const AppLocalizations &l10n = sheetL10n(parentWidget());
    QVBoxLayout *column = newBody();
    AppTextFieldOptions options;
    options.obscure = true;
    options.autocorrect = false;
    options.autofocus = true;
    options.inputAction = TextInputAction::done;
    m_password = SheetField::make(options, body());
    m_password.field->setObjectName(QStringLiteral("password"));
    // Enter and the button both call start, which itself ignores a second call while a request is
    // running.
    connect(m_password.field, &AppTextField::submitted, this, [this] { start(); });
    m_error = new SheetError(body());
    column->addWidget(m_password.row);
    column->addWidget(m_error);
    auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    m_primary = new AppButton(l10n.continueLabel(), [this] { start(); });
    m_primary->setObjectName(QStringLiteral("submit"));
    // m_password, m_error and m_primary are set by now; in this step refresh uses all three
    // without a null check.
    show(l10n.settingsTotpSetupTitle(), {cancel, m_primary});
}

// Needs m_setup to be filled: the secret and the QR code are read from it without a check.
void TotpSetupSheet::buildSetUp()
{
    const AppLocalizations &l10n = sheetL10n(this);
    QVBoxLayout *column = newBody();
    column->addWidget(new SheetNote(l10n.settingsTotpScan(), body()));
    // Without an SVG the QR code is left out; the link button and the manual key below remain as
    // ways to set up.
    if (const std::optional<QString> svg = m_setup->svg())
        column->addWidget(new QrView(*svg, body()), 0, Qt::AlignHCenter);
    auto *openApp = new AppButton(l10n.settingsOpenAuthenticator(), [this] { this->openApp(); },
                                  AppButtonVariant::secondary);
    openApp->setObjectName(QStringLiteral("openApp"));
    openApp->setLeadingIcon(AppIcons::externalLink);
    column->addWidget(openApp, 0, Qt::AlignHCenter);

    auto *keyInner = new QWidget;
    keyInner->setMinimumHeight(44);
    auto *keyRow = new QHBoxLayout(keyInner);
    keyRow->setContentsMargins(12, 4, 4, 4);
    auto *key = codeLabel(m_setup->secret, 14, keyInner);
    key->setObjectName(QStringLiteral("secret"));
    key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Its own copy goes through the secret clipboard too.
    key->setContextMenuPolicy(Qt::PreventContextMenu);
    // The key can be selected with mouse or keyboard, so the filter catches the copy shortcut that
    // the label would otherwise handle itself. m_keyLabel tells eventFilter which label that is.
    key->installEventFilter(this);
    m_keyLabel = key;
    keyRow->addWidget(key, 1);
    auto *copyKey = new AppButton(l10n.commonCopy(), [this] { copy(m_setup->secret, sheetL10n(this).settingsKeyCopied()); },
                                  AppButtonVariant::ghost, AppButtonSize::sm);
    copyKey->setObjectName(QStringLiteral("copyKey"));
    keyRow->addWidget(copyKey);
    auto *keyBox = new RoundedFrame(keyInner, 14, &AppColors::surfaceAlt, &AppColors::divider);
    column->addWidget(new AppFormField(l10n.settingsManualKey(), keyBox, body()));

    AppTextFieldOptions code = codeFieldOptions(KeyboardType::number);
    // The shared filter is set on this field; the code field for turning off is not given it.
    code.formatters = {digits()};
    code.inputAction = TextInputAction::done;
    code.autofocus = true;
    m_code = SheetField::make(code, body());
    m_code.field->setObjectName(QStringLiteral("code"));
    connect(m_code.field, &AppTextField::submitted, this, [this] { enable(); });
    column->addWidget(m_code.row);
    m_error = new SheetError(body());
    column->addWidget(m_error);

    auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost);
    m_primary = new AppButton(l10n.settingsTurnOn(), [this] { enable(); });
    m_primary->setObjectName(QStringLiteral("submit"));
    show(l10n.settingsTotpSetupTitle(), {cancel, m_primary});
}

// Needs m_recovery to be filled. There is no cancel button, since the request to turn the
// authenticator on has already succeeded and what remains is saving the codes.
void TotpSetupSheet::buildRecovery()
{
    const AppLocalizations &l10n = sheetL10n(this);
    QVBoxLayout *column = newBody();
    column->addWidget(new SheetNote(l10n.settingsRecoveryHint(), body()));
    auto *codes = new QWidget(body());
    codes->setObjectName(QStringLiteral("recoveryCodes"));
    auto *grid = new QGridLayout(codes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < m_recovery->size(); ++i) {
        auto *chipInner = new QWidget;
        auto *chipLayout = new QHBoxLayout(chipInner);
        chipLayout->setContentsMargins(10, 6, 10, 6);
        auto *label = codeLabel(m_recovery->at(i), 13, chipInner);
        label->setAlignment(Qt::AlignCenter);
        chipLayout->addWidget(label);
        // Two columns filled row by row: index 3 goes to row 1, column 1.
        grid->addWidget(new RoundedFrame(chipInner, 10, &AppColors::surfaceAlt, &AppColors::surfaceAlt), i / 2, i % 2);
    }
    // Keeps the first code of each pair in the left column in right-to-left languages too.
    codes->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(codes);
    // This body has no error line and no key label, so both pointers are cleared; refresh returns
    // before it reaches m_error, and eventFilter then takes no label for the key.
    m_error = nullptr;
    m_keyLabel = nullptr;
    // Joined by newlines, so the pasted text has one code per line.
    auto *copyAll = new AppButton(l10n.commonCopy(),
                                  [this] { copy(m_recovery->join(QLatin1Char('\n')), sheetL10n(this).settingsCodesCopied()); },
                                  AppButtonVariant::secondary);
    copyAll->setObjectName(QStringLiteral("copyCodes"));
    copyAll->setLeadingIcon(AppIcons::copy);
    m_primary = new AppButton(l10n.settingsSavedThem(), [this] { closeModal(this); });
    m_primary->setObjectName(QStringLiteral("submit"));
    show(l10n.settingsRecoveryTitle(), {copyAll, m_primary});
}

// Brings the widgets of the current step in line with the form and the language. The field labels
// are set here and not in the builders, so a body with fields is complete only after a refresh.
void TotpSetupSheet::refresh()
{
    const AppLocalizations &l10n = sheetL10n(this);
    for (QLabel *label : findChildren<QLabel *>())
        tint(label);
    // The recovery body has no fields and m_error is null there, so this step must leave before
    // the shared lines at the end.
    if (step() == Step::recovery) {
        m_primary->setLoading(false);
        return;
    }
    if (step() == Step::password) {
        m_password.row->setLabel(l10n.settingsConfirmPassword());
        m_password.setError(m_form.fieldError(QStringLiteral("password")));
    } else {
        m_code.row->setLabel(l10n.settingsAppCode());
        m_code.setError(m_form.fieldError(QStringLiteral("code")));
    }
    m_error->setText(m_form.generalError(totpKeys));
    m_primary->setLoading(m_form.busy());
}

// Sends the keyboard copy of the key through copy and keeps label colours current; other events go
// on to the base class.
bool TotpSetupSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyLabel && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        const QString selected = static_cast<QLabel *>(m_keyLabel)->selectedText();
        if (!selected.isEmpty())
            copy(selected, sheetL10n(this).settingsKeyCopied());
        // Consumed even with nothing selected, so the label's own copy to the ordinary clipboard
        // does not run.
        return true;
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        if (auto *label = qobject_cast<QLabel *>(watched))
            tint(label);
    return SheetFrame::eventFilter(watched, event);
}

// Sends the password and, on success, moves the sheet to the set-up step. The sheet may be closed
// while the request runs, so after the co_await no member is touched until self has been checked.
QCoro::Task<void> TotpSetupSheet::start()
{
    try {
        // The step check also stops a late submit after the body has moved on.
        if (m_form.busy() || step() != Step::password)
            co_return;
        QPointer<TotpSetupSheet> self(this);
        // Locals stand in for the members so that the action works without the sheet; the API
        // object itself has to outlive the request.
        SettingsApi &api = m_api;
        const QString password = m_password.text();
        // submit yields just a bool, so the answer travels through this slot; shared ownership
        // keeps it alive for the action's write.
        auto answer = std::make_shared<std::optional<TotpSetup>>();
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so action is a named local that lives across the co_await below.
        const ServiceAction action = [&api, password, answer]() -> QCoro::Task<void> {
            auto asking = api.startTotp(password);
            *answer = co_await std::move(asking);
        };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
        // A failure leaves the password step in place, so the user can try again.
        if (!self || !ok || !*answer)
            co_return;
        // No co_await stands between these two lines: once m_setup is filled, step() reports setUp
        // and refresh turns to m_code, which buildSetUp creates.
        m_setup = std::move(**answer);
        buildSetUp();
    } catch (const std::exception &error) {
        // Logs the exception's type and not its text. The button and Enter handlers drop the task,
        // so nobody would receive an exception that left this coroutine.
        logFailure("TotpSetupSheet", QString::fromLatin1(typeid(error).name()));
    }
}

// Follows the same pattern as start, for the code: an accepted code brings the recovery codes, and
// filling m_recovery moves step() to the last body.
QCoro::Task<void> TotpSetupSheet::enable()
{
    try {
        if (m_form.busy() || step() != Step::setUp)
            co_return;
        QPointer<TotpSetupSheet> self(this);
        SettingsApi &api = m_api;
        // Outer spaces are cut from the code but not from the password in start, where they could
        // be part of it.
        const QString code = m_code.text().trimmed();
        auto answer = std::make_shared<std::optional<QStringList>>();
        const ServiceAction action = [&api, code, answer]() -> QCoro::Task<void> {
            auto asking = api.enableTotp(code);
            *answer = co_await std::move(asking);
        };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
        if (!self || !ok || !*answer)
            co_return;
        m_recovery = std::move(**answer);
        buildRecovery();
    } catch (const std::exception &error) {
        logFailure("TotpSetupSheet", QString::fromLatin1(typeid(error).name()));
    }
}

void TotpSetupSheet::openApp()
{
    // Without m_setup the URL is empty, which Qt counts as invalid, so the check below returns.
    // Strict mode rejects malformed text instead of repairing it.
    const QUrl url(m_setup ? m_setup->uri : QString(), QUrl::StrictMode);
    // Only the provisioning link itself, for the desktop's authenticator.
    if (!url.isValid() || url.scheme() != QLatin1String("otpauth"))
        return;
    openOutside(m_services.opener(), url, AddressOpener::Purpose::authenticator);
}

// The copy buttons and the keyboard shortcut all end here, which is what keeps the key and the
// recovery codes on the secret clipboard's path.
void TotpSetupSheet::copy(const QString &text, const QString &message)
{
    m_services.secretClipboard().copy(text);
    showToast(this, message, ToastTone::success);
}

namespace {

// Asks for password and code together and closes the modal with true after the request has
// succeeded, or with false on cancel. Unlike the set-up sheet it has one body, so refresh needs no
// step.
class TotpDisableSheet : public SheetFrame {
public:
    TotpDisableSheet(SettingsApi &api, QWidget *parent) : SheetFrame(parent), m_api(api), m_form(this, [this] {
                                                              if (body())
                                                                  refresh();
                                                          })
    {
        setObjectName(QStringLiteral("TotpDisableSheet"));
        const AppLocalizations &l10n = sheetL10n(parent);
        QVBoxLayout *column = newBody();
        AppTextFieldOptions password;
        password.obscure = true;
        password.autocorrect = false;
        m_password = SheetField::make(password, body());
        m_password.field->setObjectName(QStringLiteral("password"));
        AppTextFieldOptions code = codeFieldOptions(KeyboardType::text);
        code.inputAction = TextInputAction::done;
        m_code = SheetField::make(code, body());
        m_code.field->setObjectName(QStringLiteral("code"));
        // Enter submits from the code field, the last one; the password field has no such
        // connection.
        connect(m_code.field, &AppTextField::submitted, this, [this] { submit(); });
        m_error = new SheetError(body());
        column->addWidget(m_password.row);
        column->addWidget(m_code.row);
        column->addWidget(m_error);
        auto *cancel = new AppButton(l10n.cancel(), [this] { closeModal(this, false); }, AppButtonVariant::ghost);
        m_primary = new AppButton(l10n.settingsDisable(), [this] { submit(); }, AppButtonVariant::danger);
        m_primary->setObjectName(QStringLiteral("submit"));
        show(l10n.settingsTotpDisableTitle(), {cancel, m_primary});
    }

protected:
    void refresh() override
    {
        const AppLocalizations &l10n = sheetL10n(this);
        m_password.row->setLabel(l10n.password());
        m_code.row->setLabel(l10n.authenticatorCode());
        m_password.setError(m_form.fieldError(QStringLiteral("password")));
        m_code.setError(m_form.fieldError(QStringLiteral("code")));
        m_error->setText(m_form.generalError(totpKeys));
        m_primary->setLoading(m_form.busy());
    }

private:
    QCoro::Task<void> submit()
    {
        try {
            if (m_form.busy())
                co_return;
            QPointer<TotpDisableSheet> self(this);
            SettingsApi &api = m_api;
            // Both values are copied before the request so that it does not read the fields, which
            // go away with the sheet.
            const QString code = m_code.text().trimmed(), password = m_password.text();
            const ServiceAction action = [&api, code, password]() { return api.disableTotp(code, password); };
            auto submitting = m_form.submit(action);
            const bool ok = co_await std::move(submitting);
            // The sheet may have been dismissed during the request, so self is checked before
            // closing; after a failure the sheet stays open for another try.
            if (ok && self)
                closeModal(self, true);
        } catch (const std::exception &error) {
            logFailure("TotpDisableSheet", QString::fromLatin1(typeid(error).name()));
        }
    }

    SettingsApi &m_api;
    SheetForm m_form;
    SheetField m_password, m_code;
    SheetError *m_error;
    AppButton *m_primary;
};

} // namespace

// The sheet keeps api as a reference, so the object must live until the modal has closed.
QCoro::Task<void> showTotpSetupSheet(QWidget *context, SettingsApi &api)
{
    auto modal = showAppModal<bool>(context, [&api](QWidget *parent) { return new TotpSetupSheet(api, parent); },
                                    ModalSize::sm);
    co_await std::move(modal);
}

QCoro::Task<bool> showTotpDisableSheet(QWidget *context, SettingsApi &api)
{
    auto modal = showAppModal<bool>(context, [&api](QWidget *parent) { return new TotpDisableSheet(api, parent); },
                                    ModalSize::sm);
    // A modal closed without a value gives an empty optional, which counts as not turned off.
    const std::optional<bool> result = co_await std::move(modal);
    co_return result.value_or(false);
}

} // namespace velmora
