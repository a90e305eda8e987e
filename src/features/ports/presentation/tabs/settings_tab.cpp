/*
 * Lets the owner of a port edit its data, pay the price in, close it with a payout and delete it.
 * The edited values live in members of the tab, not in the controls, so the view can be deleted
 * and built again without losing what was typed. Each edit ends in _follow(), which compares those
 * values with m_port and sets the save bar, the payment hint and the pay button. Nothing is built
 * before the first show; later a language change, a new record or a finished load remakes the
 * whole view or just the side column. Requests run as coroutines that check a QPointer after a
 * wait before they touch the tab again.
 */
#include "features/ports/presentation/tabs/settings_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/network/api_exception.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/date/date_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/status_badge.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/tabs/close_port_modal.h"
#include "features/ports/presentation/tabs/tab_parts.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_info.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "SettingsTab";
// Used for the status chips of a closed port, which are disabled as well.
constexpr double disabledOpacity = 0.55;

QWidget *stack(const std::vector<QWidget *> &children, int spacing)
{
    // The box starts without a parent. Adding the children to its layout makes it their parent, so
    // whoever takes the box takes all of them, and callers must not delete them on their own.
    auto *box = new QWidget;
    QVBoxLayout *layout = tabColumn(box, spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

DisplayText *bodyText(const QString &text)
{
    return new DisplayText(text, AppTextStyles::small, &AppColors::textSecondary);
}

// A text and a view at its end, aligned to the middle.
QWidget *textWithEnd(DisplayText *text, QWidget *end)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(text, 1);
    // No end view is a normal case: a port whose payment is not verified and that has nothing to
    // pay, or is closed, shows its hint alone.
    if (end)
        layout->addWidget(end, 0, Qt::AlignVCenter);
    return row;
}

// The separators of a list as Arabic, Chinese and Japanese keyboards type them by default.
const QRegularExpression &roleSeparators()
{
    // Compiled on the first call and kept, since _roleList() may run on every keystroke through
    // _dirty().
    static const QRegularExpression separators(QStringLiteral("[,\u060C\uFF0C\u3001]"));
    return separators;
}

// The bar under the page on the surface, with a divider line along its top.
class _SaveBar : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colours are looked up at each paint and not stored, so a repaint after a theme
        // change uses the new ones.
        const AppColors &colors = AppThemeContext::colors(this);
        painter.fillRect(rect(), colors.surface);
        // Drawn second, because the surface fill covers the whole rectangle and would hide it.
        painter.fillRect(QRect(0, 0, width(), 1), colors.divider);
    }
};

// The list, or an empty one when it could not be loaded (the failure goes to the log only).
template <typename R> QCoro::Task<QList<R>> quietly(QCoro::Task<QList<R>> loading)
{
    try {
        // The wait has to stand inside the try block: an exception of the loading task is thrown
        // here, where its result is taken, not where the task was made.
        co_return co_await std::move(loading);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    co_return QList<R>();
}

// A status other than the three named here counts as still open. It gets the warning tone, and
// _rebuildSide() gives it the pending label by the same rule.
BadgeTone paymentTone(const QString &status)
{
    if (status == u"paid")
        return BadgeTone::success;
    if (status == u"refunded")
        return BadgeTone::info;
    if (status == u"cancelled")
        return BadgeTone::neutral;
    return BadgeTone::warning;
}

} // namespace

QString plainAmount(const std::optional<QString> &amount)
{
    if (!amount)
        return QString();
    // The amount stays text and is never parsed, so nothing is rounded. The pattern covers the
    // whole string: "1500.50", "1500.0" and "-5.00" do not match and are returned as they are.
    static const QRegularExpression wholeCents(QStringLiteral("^[0-9]+\\.00$"));
    // The match guarantees that the last three characters are ".00", so cutting three leaves just
    // the digits.
    if (wholeCents.match(*amount).hasMatch())
        return amount->chopped(3);
    return *amount;
}

SettingsTab::SettingsTab(Port port, PortsApi api, PortChanged onChanged, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_api(api), m_onChanged(std::move(onChanged)), m_layout(tabColumn(this))
{
    // m_started is still false here, so this copies the record into the form values and touches no
    // control.
    _reset();
}

SettingsTab::~SettingsTab() = default;

// --- derived values

QString SettingsTab::_budgetValue() const
{
    // Blanks in the price do not count: "1 500" becomes "1500" and so equals a saved price of
    // "1500.00" after _savedPrice() has shortened it.
    QString value = m_priceText;
    value.remove(QRegularExpression(QStringLiteral("\\s")));
    return value;
}

QStringList SettingsTab::_roleList() const
{
    // Blank pieces are dropped and the rest trimmed, so "Designer, , Writer," gives the two roles
    // Designer and Writer. Order and duplicates are kept.
    QStringList roles;
    for (const QString &piece : m_rolesText.split(roleSeparators())) {
        const QString role = piece.trimmed();
        if (!role.isEmpty())
            roles << role;
    }
    return roles;
}

QString SettingsTab::_savedPrice() const
{
    // The record's price in the form the field shows. Without a budget it is empty, which equals a
    // price field the user has cleared.
    return plainAmount(m_port.budget());
}

bool SettingsTab::_dirty() const
{
    // Name, price and roles are compared after the same clean-up that _save() applies, so extra
    // blanks around them are no edit. The description is compared exactly, so one trailing space
    // there counts. The roles are compared in order: swapping two of them is a change.
    return m_nameText.trimmed() != m_port.name() || m_descText != m_port.desc() || _budgetValue() != _savedPrice()
           || _roleList().join(u'|') != m_port.roles().join(u'|') || m_deadline != m_port.deadline()
           || m_statusValue != m_port.status() || m_visibilityValue != m_port.visibility();
}

qint64 SettingsTab::_unpaid() const
{
    return unpaidCents(m_port.budget(), m_port.paidAmount());
}

QString SettingsTab::_paymentHint() const
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString currency = m_port.currency();
    const QString paid = isolated(moneyText(m_port.paidAmount(), currency));
    // The order of the cases matters. A verified payment wins over everything else, and a closed
    // port never reaches the hints that ask the owner to set, save or pay a price.
    if (m_port.paymentVerified())
        return l10n.portPayHintVerified(paid);
    if (m_port.isClosed() && !hasAmount(m_port.paidAmount()))
        return l10n.portPayHintNothing();
    if (!m_port.isClosed()) {
        if (!m_port.isPaid())
            return l10n.portPayHintNoPrice();
        // The payment request carries just the port's id, not an amount, so a price that so far
        // exists only in the field has to be saved before it can be paid.
        if (_budgetValue() != _savedPrice())
            return l10n.portPayHintSave();
        if (!hasAmount(m_port.paidAmount()))
            return l10n.portPayHintPay(isolated(moneyText(m_port.budget(), currency)));
    }
    // Reached by a port with some money paid in but not verified, whether open or closed.
    return l10n.portPaidOf(paid, isolated(moneyText(m_port.budget(), currency)));
}

// --- state

void SettingsTab::_reset()
{
    m_nameText = m_port.name();
    m_descText = m_port.desc();
    m_priceText = _savedPrice();
    // _roleList() splits this text at the commas and trims the pieces, so it gets back the list it
    // came from: "Designer, Writer" gives Designer and Writer again, and a freshly reset form is
    // not dirty on that account.
    m_rolesText = m_port.roles().join(QStringLiteral(", "));
    m_deadline = m_port.deadline();
    m_statusValue = m_port.status();
    m_visibilityValue = m_port.visibility();
    m_fieldErrors.clear();
    // Before the first show there are no controls to fill; _build() will read these values when it
    // makes them.
    if (m_started)
        _fillForm();
}

void SettingsTab::setPort(Port port)
{
    // Both values describe the view now on screen, so they are read before the record and the form
    // change.
    const bool wasClosed = m_port.isClosed();
    const int decimals = m_priceDecimals;
    // Compared against the new record: an untouched form follows the service.
    const bool keep = [&] {
        Port old = std::move(m_port);
        m_port = port;
        const bool dirty = _dirty();
        m_port = std::move(old);
        return dirty;
    }();
    m_port = std::move(port);
    if (!keep)
        _reset();
    if (m_started) {
        // Read-only state, status choices and the decimals of the price field are fixed when the
        // controls are made, so a change in any of them needs a full build. A saved price going
        // from "1500.00" to "1500.50" is such a case: the decimals go from 0 to 2. Otherwise the
        // controls stay and are just brought up to date.
        if (wasClosed != m_port.isClosed() || decimals != (_savedPrice().contains(u'.') ? 2 : 0))
            _build();
        else
            _follow();
        // The side cards are drawn from m_port, so a new record needs new ones even when the
        // form's controls stay.
        _rebuildSide();
    }
    // Just the step from open to closed loads the transfers here. Further records of a port that
    // stays closed keep the list already held.
    if (!wasClosed && m_port.isClosed())
        runDetached(className, _loadTransfers());
}

void SettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored, and do not start the tab. Later shows find m_started set, so the view is built and
    // the lists are loaded here once.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    m_services = &AppServicesScope::of(this);
    _build();
    // Started after _build(), because a finished load goes through _rebuildSide(), which does
    // nothing until the side column exists.
    runDetached(className, _loadPayments());
    if (m_port.isClosed())
        runDetached(className, _loadTransfers());
}

void SettingsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Labels are translated when the controls are made, so a new language needs new controls.
    // Unsaved edits survive, as _fillForm() writes them back from the members.
    if (m_started && event->type() == QEvent::LanguageChange)
        _build();
}

// --- view

QStringList SettingsTab::_statusChoices() const
{
    QStringList choices = {QStringLiteral("track"), QStringLiteral("risk"), QStringLiteral("review")};
    // The chips of a closed port are disabled, so "done" can be seen but not picked by hand.
    if (m_port.isClosed())
        choices << QStringLiteral("done");
    return choices;
}

void SettingsTab::_build()
{
    // Deleting a widget also takes it out of m_layout and deletes its children. On the first build
    // both pointers are null, and delete does nothing.
    delete m_columns;
    delete m_saveBar;
    // Everything below went with the columns.
    m_columns = nullptr;
    // While this is null _follow() returns at once, so a control that reports a change during the
    // build cannot reach views that are not made yet.
    m_saveBar = nullptr;
    m_paymentCard = m_closeCard = m_dangerCard = nullptr;
    m_hintText = nullptr;
    m_payButton = m_closeButton = m_deleteButton = nullptr;
    m_fields.clear();
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool closed = m_port.isClosed();
    // The callbacks below hold this guarded pointer, which turns null when the tab is deleted, and
    // test it before they use the tab.
    QPointer<SettingsTab> self(this);

    // The keys are the names that _save() uses in its request, so an error returned under such a
    // name finds its row in _showErrors().
    const auto field = [&](const QString &key, const QString &label, QWidget *input) {
        auto *row = new AppFormField(label, input);
        m_fields.insert(key, row);
        return row;
    };
    const auto textField = [&](AppTextFieldOptions options, QString *target) {
        options.readOnly = closed;
        auto *input = new AppTextField(options);
        // The handler writes straight into the member behind target. That is how the text outlives
        // the control when _build() deletes it.
        connect(input, &AppTextField::changed, this, [this, target](const QString &text) {
            *target = text;
            _follow();
        });
        return input;
    };

    m_name = textField({}, &m_nameText);
    m_date = new DateField(l10n.commonDueDate2(), std::nullopt, [self](std::optional<QDate> day) {
        if (!self)
            return;
        // Kept as text so that _dirty() can compare it with the record directly; _fillForm() turns
        // it back into a date. Clearing the date stores no value, which _save() sends as null.
        self->m_deadline = day ? std::optional<QString>(dateText(*day)) : std::nullopt;
        self->_follow();
    }, l10n.commonNoDueDate(), l10n.dateClear());
    m_date->setFieldEnabled(!closed);
    AppTextFieldOptions descOptions;
    descOptions.hint = l10n.portDescriptionHint();
    descOptions.maxLines = 4;
    m_desc = textField(descOptions, &m_descText);
    auto *general = new PortCard(l10n.portSettingsGeneral(), std::nullopt,
                                 stack({field("name", l10n.portName(), m_name), field("deadline", l10n.commonDueDate2(), m_date),
                                        field("desc", l10n.commonDescription(), m_desc)},
                                       14));

    QList<ChoiceOption<QString>> statuses;
    for (const QString &status : _statusChoices())
        statuses.append({status, portStatusLabel(l10n, status), std::nullopt, std::nullopt});
    m_status = new ChipGroup(statuses, m_statusValue, [self](const QString &status) {
        if (!self || self->m_port.isClosed())
            return;
        self->m_statusValue = status;
        self->_follow();
    });
    if (closed) {
        m_status->setEnabled(false);
        // setGraphicsEffect() gives the effect to the chips, which delete it along with
        // themselves.
        auto *fade = new QGraphicsOpacityEffect(m_status);
        fade->setOpacity(disabledOpacity);
        m_status->setGraphicsEffect(fade);
    }
    // A saved price with cents keeps them: the field takes two decimals while it has them.
    m_priceDecimals = _savedPrice().contains(u'.') ? 2 : 0;
    // The number of decimals cannot follow the record by itself, so setPort() compares
    // m_priceDecimals with the new price and has the field made again when they differ. "1500.00"
    // counts as 0 decimals, because _savedPrice() has already cut the cents.
    m_price = AppTextField::number({.decimals = m_priceDecimals, .hint = l10n.portPriceHint(), .readOnly = closed});
    connect(m_price, &AppTextField::changed, this, [this](const QString &text) {
        m_priceText = text;
        _follow();
    });
    AppTextFieldOptions rolesOptions;
    rolesOptions.hint = l10n.portRolesPlaceholder();
    m_roles = textField(rolesOptions, &m_rolesText);
    // The form row holds this host and not the picker, so _rebuildVisibility() can swap the picker
    // without touching the row.
    auto *visibilityHost = new QWidget;
    m_visibilityBox = tabColumn(visibilityHost);
    // The previous picker was deleted with the columns. Without this line _rebuildVisibility()
    // would delete it a second time.
    m_visibility = nullptr;
    auto *roles = field("roles", l10n.portOpenRoles(), m_roles);
    roles->setHelp(l10n.portRolesHint());
    auto *jobPost = new PortCard(l10n.portSettingsJobPost(), std::nullopt,
                                 stack({field("status", l10n.commonStatus(), m_status),
                                        field("budget", l10n.portPriceLabel(QStringLiteral("USD")), m_price), roles,
                                        field("visibility", l10n.portVisibility(), visibilityHost)},
                                       14));

    // Stays empty until _rebuildSide() fills it. With a column of their own, the cards can be
    // remade after a load while the user goes on typing in the form.
    auto *side = new QWidget;
    m_sideLayout = tabColumn(side, 14);
    m_columns = new PortColumns({general, jobPost}, {side}, {}, true);
    // The stretch gives the columns the spare height and so keeps the save bar, added after them,
    // at the bottom.
    m_layout->addWidget(m_columns, 1);

    m_saveBar = new _SaveBar;
    m_saveBar->setObjectName(QStringLiteral("saveBar"));
    auto *bar = new QHBoxLayout(m_saveBar);
    bar->setContentsMargins(16, 10, 16, 10);
    bar->setSpacing(10);
    bar->addWidget(new DisplayText(l10n.portUnsaved(), AppTextStyles::small, &AppColors::textSecondary), 1);
    // Made without an action; _follow() sets one, and takes it away while a save is running.
    m_discardButton = new AppButton(l10n.portDiscard(), {}, AppButtonVariant::ghost);
    m_saveButton = new AppButton(l10n.save(), [self] {
        if (self)
            runDetached(className, self->_save());
    });
    bar->addWidget(m_discardButton);
    bar->addWidget(m_saveButton);
    m_layout->addWidget(m_saveBar);

    // The first call fills the new controls from the kept values. Its _follow() skips the hint and
    // the pay button, which are null until the second call makes them.
    _fillForm();
    _rebuildSide();
}

void SettingsTab::_fillForm()
{
    if (!m_name)
        return;
    // Filling runs the fields' formatters; what they answer is not an edit of the user.
    const QString name = m_nameText, desc = m_descText, price = m_priceText, roles = m_rolesText;
    m_name->setText(name);
    m_desc->setText(desc);
    m_price->setText(price);
    m_roles->setText(roles);
    // Each setText() above may have run a changed handler that stored the formatted text in the
    // member. Writing the copies back restores the values the form was filled from.
    m_nameText = name;
    m_descText = desc;
    m_priceText = price;
    m_rolesText = roles;
    m_date->setDate(m_deadline ? std::optional<QDate>(QDate::fromString(*m_deadline, Qt::ISODate)) : std::nullopt);
    m_status->setValue(m_statusValue);
    _showErrors();
    _rebuildVisibility();
    // Comes last, since the handlers may already have called it while some members held formatted
    // text.
    _follow();
}

void SettingsTab::_rebuildVisibility()
{
    // Null on the first call after a build, which delete accepts.
    delete m_visibility;
    QPointer<SettingsTab> self(this);
    m_visibility = new VisibilityPicker(m_visibilityValue, [self](QString value) {
        if (!self || self->m_port.isClosed())
            return;
        // This callback runs inside the very picker that the rebuild deletes, so the rebuild below
        // is queued for the event loop and not called from here.
        self->m_visibilityValue = value;
        // The tiles show the choice at once; the picker is made anew after this call.
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                self->_rebuildVisibility();
        }, Qt::QueuedConnection);
        self->_follow();
    }, !m_port.isClosed());
    m_visibilityBox->addWidget(m_visibility);
}

void SettingsTab::_showErrors()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Each key in this list needs a row in m_fields, because the looked-up pointer is used without
    // a test; _build() must have run before. Status and visibility have rows too, but show no
    // error.
    for (const char *key : {"name", "deadline", "desc", "budget", "roles"}) {
        AppFormField *row = m_fields.value(QString::fromLatin1(key));
        const auto it = m_fieldErrors.constFind(QString::fromLatin1(key));
        // A key without an error passes no value, which removes a message left by an earlier save.
        row->setError(it == m_fieldErrors.cend() ? std::nullopt : std::optional<QString>(*it));
    }
    m_fields.value(QStringLiteral("budget"))
        ->setHelp(m_port.paymentVerified() ? l10n.commonPaymentVerified() : l10n.portPriceVerifiedHint());
}

// What follows every edit: the save bar and the payment card.
void SettingsTab::_follow()
{
    if (!m_saveBar)
        return;
    // A closed port never shows the bar, whatever the form values are.
    m_saveBar->setVisible(!m_port.isClosed() && _dirty());
    m_saveButton->setLoading(m_saving);
    QPointer<SettingsTab> self(this);
    // Without an action during a save, the form cannot be reset while its values are on their way
    // to the service.
    m_discardButton->setAction(m_saving ? AppButton::Action() : [self] {
        if (self)
            self->_reset();
    });
    // The hint is null between the building of the form and the first side column; the pay button
    // is also null when no payment is offered.
    if (m_hintText)
        m_hintText->setText(_paymentHint());
    if (m_payButton) {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        m_payButton->setLabel(m_paying ? l10n.portPayStarting()
                                       : l10n.portPay(isolated(formatCents(_unpaid()) + u' ' + m_port.currency())));
        m_payButton->setLoading(m_paying);
        // _paymentHint() makes the same comparison, so the button loses its action exactly when an
        // open port's price is unsaved. While a payment is starting the action stays, and _pay()
        // itself turns a second click away.
        m_payButton->setAction(_budgetValue() == _savedPrice() ? AppButton::Action([self] {
            if (self)
                runDetached(className, self->_pay());
        })
                                                               : AppButton::Action());
    }
}

QList<_AmountLine *> SettingsTab::paymentLines() const
{
    // Searched by type through the whole card on each call. The pointers are valid until the next
    // _rebuildSide(), which deletes the card.
    return m_paymentCard ? m_paymentCard->findChildren<_AmountLine *>() : QList<_AmountLine *>();
}

QList<_AmountLine *> SettingsTab::transferLines() const
{
    return m_closeCard ? m_closeCard->findChildren<_AmountLine *>() : QList<_AmountLine *>();
}

QWidget *SettingsTab::saveBar() const
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false whenever
    // the tab around it is not on screen.
    return m_saveBar && !m_saveBar->isHidden() ? m_saveBar : nullptr;
}

void SettingsTab::_rebuildSide()
{
    // A load can finish before the tab was ever shown. Its list is kept then, and the first
    // _build() draws it.
    if (!m_sideLayout)
        return;
    delete m_paymentCard;
    delete m_closeCard;
    delete m_dangerCard;
    // These views were children of the deleted cards. _follow() skips null pointers, but would use
    // stale ones.
    m_payButton = nullptr;
    m_hintText = nullptr;
    m_closeButton = nullptr;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const DateFormatting dates(this);
    const bool closed = m_port.isClosed();
    QPointer<SettingsTab> self(this);

    // Payment.
    std::vector<QWidget *> payment;
    m_hintText = bodyText(_paymentHint());
    QWidget *end = nullptr;
    if (m_port.paymentVerified()) {
        end = new StatusBadge(l10n.commonPaymentVerified(), BadgeTone::success);
    } else if (_unpaid() > 0 && !closed) {
        m_payButton = new AppButton(QString(), {}, AppButtonVariant::primary);
        m_payButton->setLeadingIcon(AppIcons::creditCard);
        end = m_payButton;
    }
    payment.push_back(textWithEnd(m_hintText, end));
    // At most one note is shown, for the first payment in the list that is not settled. With the
    // statuses paid, pending, pending, the second entry gets the note and the loop ends; the list
    // below still shows all three.
    for (const PortPayment &p : std::as_const(m_payments)) {
        const QString status = p.status();
        if (status == u"paid" || status == u"cancelled" || status == u"refunded")
            continue;
        payment.push_back(new PortNote(AppIcons::clock,
                                       l10n.portPaymentWaiting(isolated(moneyText(p.amount(), p.currency())),
                                                               dates.timeAgo(l10n, p.createdAt()))));
        break;
    }
    if (!m_payments.isEmpty()) {
        std::vector<QWidget *> rows;
        for (const PortPayment &p : std::as_const(m_payments)) {
            const QString created = dates.formatDateTime(p.createdAt());
            const QString when = p.paidAt() ? l10n.portPaymentPaidOn(created, dates.formatDateTime(p.paidAt())) : created;
            const QString status = p.status();
            const QString label = status == u"paid"        ? l10n.portPaymentPaid()
                                  : status == u"refunded"  ? l10n.portPaymentRefunded()
                                  : status == u"cancelled" ? l10n.portPaymentCancelled()
                                                           : l10n.portPaymentPending();
            rows.push_back(new _AmountLine(isolated(amountText(p.amount(), p.currency())), when,
                                           new StatusBadge(label, paymentTone(status))));
        }
        payment.push_back(new Divided(rows));
    }
    m_paymentCard = new PortCard(l10n.portPayment(), std::nullopt, stack(payment, 12));

    // Close and pay out.
    std::vector<QWidget *> closing;
    if (!closed) {
        closing.push_back(bodyText(l10n.portCloseHint()));
        m_closeButton = new AppButton(l10n.portCloseReview(), [self] {
            if (self)
                runDetached(className, self->_openClose());
        }, AppButtonVariant::secondary);
        m_closeButton->setLeadingIcon(AppIcons::contract);
        auto *buttonRow = new QWidget;
        auto *buttonLayout = new QHBoxLayout(buttonRow);
        buttonLayout->setContentsMargins(0, 0, 0, 0);
        buttonLayout->addWidget(m_closeButton);
        buttonLayout->addStretch();
        closing.push_back(buttonRow);
    } else {
        closing.push_back(textWithEnd(bodyText(l10n.portClosedPaid()), new StatusBadge(l10n.commonCompleted(), BadgeTone::success)));
        // Empty until _loadTransfers() is done and also after a failed load; the card then shows
        // just the completed line.
        if (!m_transfers.isEmpty()) {
            std::vector<QWidget *> rows;
            for (const PortTransfer &t : std::as_const(m_transfers)) {
                const QString currency = t.currency();
                // A kind other than "refund" is labelled as the agreed amount.
                const QString kind = t.kind() == u"refund" ? l10n.portTransferRefund() : l10n.commonAgreedAmount();
                // The amount and the fee go into the detail text, while the net sum stands at the
                // end of the line.
                rows.push_back(new _AmountLine(t.recipient().name(),
                                               kind + QStringLiteral(" · ")
                                                   + l10n.portFeeLine(isolated(amountText(t.amount(), currency)),
                                                                      isolated(amountText(t.fee(), currency))),
                                               amountText(t.net(), currency)));
            }
            closing.push_back(new Divided(rows));
        }
    }
    m_closeCard = new PortCard(l10n.commonCloseAndPayOut(), std::nullopt, stack(closing, 12));

    // Danger zone.
    m_deleteButton = new AppButton(l10n.portDeleteConfirm(), [self] {
        if (self)
            runDetached(className, self->_delete());
    }, AppButtonVariant::dangerSoft);
    m_deleteButton->setLeadingIcon(AppIcons::trash);
    auto *deleteRow = new QWidget;
    auto *deleteLayout = new QHBoxLayout(deleteRow);
    deleteLayout->setContentsMargins(0, 0, 0, 0);
    deleteLayout->addWidget(m_deleteButton);
    deleteLayout->addStretch();
    m_dangerCard = new PortCard(l10n.portDangerZone(), std::nullopt, stack({bodyText(l10n.portDeleteHint()), deleteRow}, 12));

    m_sideLayout->addWidget(m_paymentCard);
    m_sideLayout->addWidget(m_closeCard);
    m_sideLayout->addWidget(m_dangerCard);
    // The new pay button has no label or action yet. This call sets them from the current state,
    // so a payment that is starting still shows as loading after a rebuild.
    _follow();
}

// --- operations

QCoro::Task<void> SettingsTab::_save()
{
    // A second click during a save sends nothing, and a closed port is never updated.
    if (m_saving || m_port.isClosed())
        co_return;
    QPointer<SettingsTab> self(this);
    m_saving = true;
    // Messages of the previous attempt go before the request starts, so those shown afterwards
    // belong to this one.
    m_fieldErrors.clear();
    _showErrors();
    _follow();

    Json body = Json::object();
    body["name"] = m_nameText.trimmed().toStdString();
    // The whole form is sent, not just what changed. An unset deadline and an empty price go out
    // as null: an emptied price field means no price, not a price of zero.
    body["deadline"] = m_deadline ? Json(m_deadline->toStdString()) : Json();
    body["desc"] = m_descText.toStdString();
    body["status"] = m_statusValue.toStdString();
    const QString budget = _budgetValue();
    body["budget"] = budget.isEmpty() ? Json() : Json(budget.toStdString());
    Json roles = Json::array();
    for (const QString &role : _roleList())
        roles.push_back(role.toStdString());
    body["roles"] = roles;
    body["visibility"] = m_visibilityValue.toStdString();

    PortsApi api = m_api;
    // Copied before the wait, as setPort() may replace m_port while the request runs.
    const QString uid = m_port.uid();
    // A coroutine lambda reads its captures from the lambda object, not from its own frame, so
    // that object has to live until the task ends. This local lasts across the wait below.
    const ServiceAction action = [api, uid, body, self]() mutable -> QCoro::Task<void> {
        try {
            co_await api.update(uid, body);
        } catch (const ApiException &error) {
            if (self) {
                for (const auto &[key, message] : error.fieldErrors())
                    self->m_fieldErrors.insert(key, message);
            }
            // Passed on after the messages are stored, so that runAction() also learns of the
            // failure.
            throw;
        }
    };
    bool saved = false;
    // An exception must not leave this function here: m_saving would stay set, and each later save
    // would end at the first check.
    try {
        auto running = runAction(this, action, L10nContext::l10n(this).portSettingsSaved());
        saved = co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    // The tab may have been deleted during the wait; from here on its members may be used only if
    // it still exists.
    if (!self)
        co_return;
    m_saving = false;
    _showErrors();
    _follow();
    // A copy: the screen may rebuild this tab while it reloads.
    const PortChanged changed = m_onChanged;
    // Nothing touches the tab after this wait, so self needs no further test. A failed save keeps
    // the typed values and skips the reload.
    if (saved && changed)
        co_await changed();
}

QCoro::Task<void> SettingsTab::_pay()
{
    // A second click while the request runs sends no second payment.
    if (m_paying)
        co_return;
    QPointer<SettingsTab> self(this);
    m_paying = true;
    _follow();
    PortsApi api = m_api;
    // Payments and transfers are requested by this number, while updating, deleting and the close
    // plan go by the uid.
    const qint64 id = m_port.id();
    const ServiceAction action = [api, id]() mutable -> QCoro::Task<void> { co_await api.startPayment(id); };
    bool started = false;
    try {
        auto running = runAction(this, action);
        started = co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    if (!self)
        co_return;
    m_paying = false;
    _follow();
    // This fetches the list of payments alone. The paid amount in m_port stays as it is until
    // setPort() brings a new record.
    if (started)
        co_await _loadPayments();
}

QCoro::Task<void> SettingsTab::_loadPayments()
{
    QPointer<SettingsTab> self(this);
    // The copy lives in the coroutine's frame, so it lasts through the request even when the tab
    // and its m_api are deleted meanwhile.
    PortsApi api = m_api;
    QList<PortPayment> payments = co_await quietly(api.payments(m_port.id()));
    if (!self)
        co_return;
    // A failed load arrives here as an empty list. It replaces what an earlier load brought, and
    // isLoading() turns false all the same.
    m_payments = std::move(payments);
    m_paymentsLoaded = true;
    _rebuildSide();
}

QCoro::Task<void> SettingsTab::_loadTransfers()
{
    QPointer<SettingsTab> self(this);
    PortsApi api = m_api;
    QList<PortTransfer> transfers = co_await quietly(api.transfers(m_port.id()));
    if (!self)
        co_return;
    m_transfers = std::move(transfers);
    // The two loads may end in either order; each remakes the cards from what both lists hold at
    // that moment.
    _rebuildSide();
}

QCoro::Task<void> SettingsTab::_delete()
{
    QPointer<SettingsTab> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto asking = showConfirm(this, l10n.deleteNamedTitle(isolated(m_port.name())), l10n.portDeleteMessage(),
                              l10n.portDeleteConfirm(), l10n.cancel(), {.danger = true});
    const bool confirmed = co_await std::move(asking);
    // The tab can disappear while the question is open, so a yes alone is not enough to go on.
    if (!confirmed || !self)
        co_return;
    PortsApi api = m_api;
    const QString uid = m_port.uid();
    const ServiceAction action = [api, uid]() mutable -> QCoro::Task<void> { co_await api.del(uid); };
    bool deleted = false;
    try {
        auto running = runAction(this, action);
        deleted = co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    // m_services is read next, so the tab must still exist. The pointer is set on the first show.
    if (!deleted || !self)
        co_return;
    AppServices &services = *m_services;
    // Counting up lets a reader that remembers the old number see that the ports have changed. It
    // is done before leaving, so the list page meets the new number.
    services.portsVersion.set(services.portsVersion.value() + 1);
    if (Navigator *navigator = Navigator::of(this))
        navigator->go(QStringLiteral("/ports"));
    else
        logFailure(className, QStringLiteral("no navigator for /ports"));
}

QCoro::Task<void> SettingsTab::_openClose()
{
    QPointer<SettingsTab> self(this);
    PortsApi api = m_api;
    const QString uid = m_port.uid();
    // Shared between the action, which writes the plan, this coroutine, which tests it, and the
    // function that makes the modal. It lives as long as the last of them.
    auto plan = std::make_shared<std::optional<ClosePlan>>();
    const ServiceAction action = [api, uid, plan]() mutable -> QCoro::Task<void> { *plan = co_await api.closePlan(uid); };
    bool fetched = false;
    try {
        auto running = runAction(this, action);
        fetched = co_await std::move(running);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    if (!fetched || !*plan || !self)
        co_return;
    // The modal works on this copy, so a newer record passed to setPort() while it is open does
    // not change what it shows.
    const Port port = m_port;
    auto showing = showAppModal<bool>(this, [api, port, plan](QWidget *parent) -> QWidget * {
        return new _ClosePlanModal(api, port, **plan, parent);
    });
    const std::optional<bool> closed = co_await std::move(showing);
    // Only an answer of true goes on; no answer or false leaves the tab as it was.
    if (!closed || !*closed || !self)
        co_return;
    const PortChanged changed = m_onChanged;
    if (changed)
        co_await changed();
    // The reload may have replaced this tab. Its successor loads the transfers itself in
    // showEvent() when its port is closed.
    if (!self)
        co_return;
    co_await _loadTransfers();
}

} // namespace velmora
