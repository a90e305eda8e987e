/*
 * Shows the account's profile as an editable page and sends changes through SettingsApi. The
 * widget stays empty until a Polish or Show event finds AppServices above it; setUp then builds
 * the controls, fillForm copies the account into them once, and refreshAccount redraws the
 * account-driven parts whenever the auth service notifies. Names, bio, birthday and timezone wait
 * for _save, while photo, user name and the open-to-work switch are sent by their own actions.
 * m_busy keeps saving and photo changes from overlapping, and coroutines check a QPointer after
 * waiting, before they touch the page again.
 */
#include "features/settings/presentation/profile_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/format/code_point_limit.h"
#include "core/format/date_formatting.h"
#include "core/layout/widget_scope.h"
#include "core/network/json_read.h"
#include "core/platform/file_picker.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/date/date_picker_sheet.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/user_avatar.h"
#include "features/settings/presentation/timezone_sheet.h"
#include "features/settings/presentation/username_modal.h"
#include "features/settings/presentation/settings_page.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A text member, none when absent or of another kind: a redraw must not throw.
std::optional<QString> textAt(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::value(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The requests own their arguments: the action that starts them may be gone before they finish.
QCoro::Task<void> patchProfile(SettingsApi api, Json fields)
{
    co_await api.updateProfile(std::move(fields));
}
QCoro::Task<void> sendPhoto(SettingsApi api, QString path)
{
    co_await api.uploadPhoto(std::move(path));
}
QCoro::Task<void> dropPhoto(SettingsApi api)
{
    co_await api.deletePhoto();
}

// Turns a zone id into display text, so "America/New_York" reads "America/New York". The stored id
// keeps its underscores, because that is the form _save sends.
QString zoneTitle(const QString &zone)
{
    return QString(zone).replace(u'_', u' ');
}

} // namespace

// FieldTile takes the action before the icon, the reverse of the order here.
PickerField::PickerField(std::optional<QString> value, const QString &placeholder, AppIcons icon, Action action,
                         QWidget *parent)
    : FieldTile(std::move(value), placeholder, std::move(action), icon, parent)
{
}

ProfileSettingsScreen::ProfileSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true); // the theme's page background, from the palette
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ProfileSettingsScreen::~ProfileSettingsScreen() = default;

// The services come from an enclosing scope, so the page can't be built in the constructor, before
// it has its place in the widget tree. If Polish arrives while no scope can be found, Show tries
// again. Once setUp has set m_services, later events skip it, so the controls are built once.
bool ProfileSettingsScreen::event(QEvent *event)
{
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && !m_services
        && WidgetScope<AppServices>::find(this))
        setUp();
    return QWidget::event(event);
}

std::optional<QDate> ProfileSettingsScreen::_parseDay(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    // Cutting to 10 characters lets a full timestamp pass: "1990-05-17T00:00:00Z" gives 17 May
    // 1990. "1990-02-30" has the right length but is no real day, so it ends as none below.
    const QDate day = QDate::fromString(text->left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// Created on first use, which must come after setUp has set m_services. Callers copy the result
// into their request lambdas, so a running request doesn't depend on m_api.
SettingsApi &ProfileSettingsScreen::api()
{
    if (!m_api)
        m_api.emplace(m_services->api());
    return *m_api;
}

// Returns a copy, or an empty object when there is no account, so lookups simply find nothing and
// callers need no separate check.
Json ProfileSettingsScreen::account() const
{
    const std::optional<Account> &account = m_services->auth().account();
    return account ? account->json() : Json::object();
}

bool ProfileSettingsScreen::_verified() const
{
    // The copy needs a name here: the pointer from JsonRead::value points into it and must not
    // outlive it. A flag that is absent or not a boolean counts as not verified.
    const Json object = account();
    const Json *flag = JsonRead::value(object, "is_verified");
    return flag && flag->is_boolean() && flag->get<bool>();
}

// Picks one of three texts, in this order: a verified account gets its own text even if a change
// date exists, then a known next date is shown, and otherwise the general rule.
QString ProfileSettingsScreen::_usernameHint() const
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    if (_verified())
        return l10n.settingsUsernameVerified();
    const std::optional<QDateTime> next = JsonRead::date(account(), "username_change_at");
    if (!next)
        return l10n.settingsUsernameRule();
    return l10n.settingsUsernameNext(DateFormatting(this).formatDate(next));
}

void ProfileSettingsScreen::setUp()
{
    // Must come first: account(), api() and refreshAccount all go through m_services, and a set
    // pointer stops event() from starting a second build.
    m_services = &AppServicesScope::of(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);

    // Photo: the avatar and its buttons.
    auto *photoRow = new QHBoxLayout;
    photoRow->setSpacing(16);
    // The avatar has a layout of its own because refreshAccount replaces the widget; the new one
    // lands in the same place, ahead of the buttons.
    m_avatarSlot = new QHBoxLayout;
    m_avatarSlot->setContentsMargins(0, 0, 0, 0);
    photoRow->addLayout(m_avatarSlot);
    m_upload = new AppButton(l10n.settingsUploadPhoto(), [this] { _uploadPhoto(); }, AppButtonVariant::secondary,
                             AppButtonSize::sm);
    m_upload->setLeadingIcon(AppIcons::upload);
    m_remove = new AppButton(l10n.settingsRemovePhoto(), [this] { _removePhoto(); }, AppButtonVariant::dangerSoft,
                             AppButtonSize::sm);
    photoRow->addWidget(m_upload, 0, Qt::AlignVCenter);
    photoRow->addWidget(m_remove, 0, Qt::AlignVCenter);
    photoRow->addStretch(1);
    column->addLayout(photoRow);
    auto *photoHint = new DisplayText(l10n.settingsPhotoHint(), AppTextStyles::small, &AppColors::textMuted);
    column->addWidget(photoHint);

    // User name.
    auto *nameLine = new QWidget;
    auto *nameLayout = new QHBoxLayout(nameLine);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(12);
    m_username = new DisplayText(QString(), AppTextStyles::body.withWeight(600), &AppColors::text);
    m_username->setMaxLines(1);
    nameLayout->addWidget(m_username, 1, Qt::AlignVCenter);
    m_change = new AppButton(l10n.settingsChange(), [this] { _changeUsername(); }, AppButtonVariant::secondary,
                             AppButtonSize::sm);
    nameLayout->addWidget(m_change, 0, Qt::AlignVCenter);
    m_usernameRow = new AppFormField(l10n.commonUsername(), nameLine);
    column->addWidget(m_usernameRow);

    const auto nameOptions = [] {
        AppTextFieldOptions options;
        options.capitalization = TextCapitalization::words;
        options.inputAction = TextInputAction::next;
        return options;
    };
    m_first = new AppTextField(nameOptions());
    column->addWidget(new AppFormField(l10n.firstName(), m_first));
    m_last = new AppTextField(nameOptions());
    m_lastRow = new AppFormField(l10n.lastName(), m_last);
    column->addWidget(m_lastRow);

    auto *bioBox = new QWidget;
    auto *bioLayout = new QVBoxLayout(bioBox);
    bioLayout->setContentsMargins(0, 0, 0, 0);
    bioLayout->setSpacing(4);
    AppTextFieldOptions bioOptions;
    bioOptions.maxLines = 4;
    bioOptions.keyboard = KeyboardType::multiline;
    bioOptions.inputAction = TextInputAction::newline;
    bioOptions.capitalization = TextCapitalization::sentences;
    // The limit and the counter both work in code points, so an emoji that takes two QChar units
    // counts as one in both.
    bioOptions.formatters = {std::make_shared<CodePointLimit>(bioLimit)};
    m_bio = new AppTextField(bioOptions);
    bioLayout->addWidget(m_bio);
    m_counter = new DisplayText(QString(), AppTextStyles::caption, &AppColors::textMuted);
    m_counter->setAlignment(Qt::AlignTrailing);
    // Keeps the count before the limit, as in "12/600", when the page itself runs right to left.
    m_counter->setLayoutDirection(Qt::LeftToRight);
    bioLayout->addWidget(m_counter);
    connect(m_bio, &AppTextField::changed, this, [this] { countBio(); });
    auto *bioRow = new AppFormField(l10n.settingsBio(), bioBox);
    bioRow->setHelp(l10n.settingsBioHint());
    column->addWidget(bioRow);

    m_birthdayField = new PickerField(std::nullopt, l10n.commonNotSet(), AppIcons::calendar, [this] { _pickBirthday(); });
    column->addWidget(new AppFormField(l10n.settingsBirthday(), m_birthdayField));
    m_timezoneField = new PickerField(std::nullopt, l10n.commonNotSet(), AppIcons::globe, [this] { _pickTimezone(); });
    column->addWidget(new AppFormField(l10n.settingsTimezone(), m_timezoneField));

    // The switch and the tile around it both lead to _saveHiring: the switch passes its new value,
    // the tile the opposite of m_hiring. The initial true is replaced when fillForm calls
    // showHiring.
    m_switch = new AppSwitch(true, [this](bool value) { _saveHiring(value); }, l10n.commonOpenToWork());
    m_hiringTile = new SelectTile(l10n.commonOpenToWork(), [this] { _saveHiring(!m_hiring); });
    m_hiringTile->setSubtitle(l10n.settingsOpenToWorkHint());
    m_hiringTile->setIcon(AppIcons::briefcase);
    m_hiringTile->setTrailing(m_switch);
    column->addWidget(m_hiringTile);

    m_save = new AppButton(l10n.save(), [this] { _save(); }, AppButtonVariant::primary, AppButtonSize::lg);
    m_save->setExpand(true);
    column->addWidget(m_save);
    column->addStretch();

    QScrollArea *scroll = settingsPageScroll(content);
    m_scaffold = new AppScaffold(l10n.navProfile(), {}, scroll);
    layout()->addWidget(m_scaffold);

    // Runs after all the controls exist, since it writes to them. The listener below calls
    // refreshAccount instead, so an account reload can't overwrite unsaved text.
    fillForm();
    // Exceptions are logged inside the callback so that they don't travel into the code that
    // notifies the listeners.
    m_accountHeard = m_services->auth().addListener([this] {
        try {
            refreshAccount();
        } catch (const std::exception &error) {
            logFailure("ProfileSettingsScreen", error);
        }
    });
    // Draws the avatar, handle, hints and button states straight away instead of waiting for the
    // first account notification.
    refreshAccount();
}

// Once, when the page opens: later reloads leave what the user is editing alone.
void ProfileSettingsScreen::fillForm()
{
    const Json object = account();
    m_first->setText(textAt(object, "first_name").value_or(QString()));
    m_last->setText(textAt(object, "last_name").value_or(QString()));
    m_bio->setText(textAt(object, "bio").value_or(QString()));
    m_birthday = _parseDay(textAt(object, "birthday"));
    m_timezone = textAt(object, "timezone").value_or(QString());
    const Json *hiring = JsonRead::value(object, "is_hiring");
    // Only an explicit false turns this off: a missing member or one of another kind, such as a
    // string, gives true.
    m_hiring = !(hiring && hiring->is_boolean()) || hiring->get<bool>();
    // The loaded value is the first one _saveHiring can return to when a request fails.
    m_hiringAccepted = m_hiring;
    countBio();
    showBirthday();
    showTimezone();
    showHiring();
}

// Redraws what follows the account and leaves the form values alone, so it can run at any time
// after setUp, even during a save.
void ProfileSettingsScreen::refreshAccount()
{
    const Json object = account();
    const bool verified = _verified();
    const std::optional<QString> photo = textAt(object, "photo");
    const std::optional<Account> &current = m_services->auth().account();
    // Deleted at once rather than later, so the old avatar has left the slot before the new one is
    // added and the two never sit side by side.
    if (m_avatar)
        delete m_avatar;
    m_avatar = new UserAvatar(current ? current->displayName() : QString(), photo, 64);
    m_avatarSlot->addWidget(m_avatar);
    m_remove->setVisible(photo.has_value() && !photo->isEmpty());
    // The handle reads left to right in every language.
    m_username->setText(QChar(0x2066) + QStringLiteral("@") + textAt(object, "username").value_or(QString()) + QChar(0x2069));
    m_usernameRow->setHelp(_usernameHint());
    // Verified names are locked here, and _save leaves them out of its request under the same
    // condition. The two checks have to stay in step.
    m_first->lineEdit()->setReadOnly(verified);
    m_last->lineEdit()->setReadOnly(verified);
    m_lastRow->setHelp(verified ? std::optional<QString>(L10nContext::l10n(this).settingsVerifiedName()) : std::nullopt);
    // The change button depends on account data as well as on m_busy, so its state is worked out
    // again. Passing the current value keeps a running save marked as busy when its own reload
    // leads here.
    setBusy(m_busy);
}

// The one place that enables or disables the page's actions. The text fields stay editable while
// busy; _save has already copied their contents by the time it waits.
void ProfileSettingsScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_upload->setEnabled(!busy);
    m_remove->setEnabled(!busy);
    const Json object = account();
    const bool changing = JsonRead::value(object, "username_change_at") != nullptr;
    // Three conditions must hold: nothing is running, the account isn't verified, and it carries
    // no username_change_at member. In the last two cases _usernameHint supplies the matching help
    // text.
    m_change->setEnabled(!busy && !_verified() && !changing);
    m_switch->setEnabled(!busy);
    m_hiringTile->setTileEnabled(!busy);
    m_save->setLoading(busy);
}

void ProfileSettingsScreen::showHiring()
{
    m_switch->setValue(m_hiring);
}

void ProfileSettingsScreen::showBirthday()
{
    // Noon leaves room on both sides of the day: a formatter that shifts the time by less than
    // twelve hours either way still shows the same date, whereas midnight could slip to the day
    // before.
    m_birthdayField->setValue(m_birthday ? std::optional<QString>(DateFormatting(this).formatDate(QDateTime(*m_birthday, QTime(12, 0))))
                                         : std::nullopt);
}

void ProfileSettingsScreen::showTimezone()
{
    // An empty id becomes no value, which makes the field show its placeholder.
    m_timezoneField->setValue(m_timezone.isEmpty() ? std::nullopt : std::optional<QString>(zoneTitle(m_timezone)));
}

void ProfileSettingsScreen::countBio()
{
    m_counter->setText(QString::number(codePointCount(m_bio->text())) + QStringLiteral("/") + QString::number(bioLimit));
}

// Sends the whole form in one request, then reloads the account if that worked. The page stays
// busy through the reload, and the busy state is cleared on success, failure and exception alike,
// provided the page still exists.
QCoro::Task<void> ProfileSettingsScreen::_save()
{
    if (m_busy)
        co_return;
    // The page can be destroyed while a request is pending. This pointer lives in the coroutine
    // and turns null then, so it is tested after each wait before any member is used.
    QPointer<ProfileSettingsScreen> self(this);
    setBusy(true);
    try {
        Json fields = Json::object();
        if (!_verified()) {
            fields["first_name"] = m_first->text().trimmed().toStdString();
            fields["last_name"] = m_last->text().trimmed().toStdString();
        }
        fields["bio"] = m_bio->text().trimmed().toStdString();
        // Without a birthday an explicit JSON null is sent, so a cleared date is part of the
        // request. The timezone differs: when empty, it is left out altogether.
        fields["birthday"] = m_birthday ? Json(m_birthday->toString(QStringLiteral("yyyy-MM-dd")).toStdString()) : Json();
        if (!m_timezone.isEmpty())
            fields["timezone"] = m_timezone.toStdString();
        // A copy of the client and of the fields goes into the lambda, so the request holds
        // nothing that belongs to the page.
        SettingsApi client = api();
        // Started apart from the co_await: temporaries inside a co_await expression are not safe here.
        auto saving = runAction(this, [client, fields] { return patchProfile(client, fields); }, L10nContext::l10n(this).saved());
        const bool done = co_await std::move(saving);
        if (done && self)
            co_await m_services->auth().reload();
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
    if (self)
        setBusy(false);
}

// Shows the new value at once and sends it in the background, one request at a time. Say the
// switch goes off and then on again during the first request: false is being sent, true waits in
// m_hiringQueued, and the loop sends true next. Further toggles overwrite the waiting value, so
// values in between are never sent.
QCoro::Task<void> ProfileSettingsScreen::_saveHiring(bool value)
{
    QPointer<ProfileSettingsScreen> self(this);
    m_hiring = value;
    showHiring();
    if (m_hiringSending) {
        m_hiringQueued = value;
        co_return;
    }
    m_hiringSending = true;
    try {
        std::optional<bool> next = value;
        while (next && self) {
            const bool sending = *next;
            // Emptied before each request, so a value found here afterwards must have arrived
            // while that request was running.
            m_hiringQueued.reset();
            SettingsApi client = api();
            auto saving = runAction(this, [client, sending] { return patchProfile(client, Json{{"is_hiring", sending}}); });
            const bool done = co_await std::move(saving);
            if (!self)
                co_return;
            // Recorded even if a newer value is waiting, because a later failure falls back to it.
            // For example, false is accepted, then true fails: the switch returns to false.
            if (done)
                m_hiringAccepted = sending;
            // A waiting value is sent even when the previous request failed; the switch goes back
            // only when nothing newer is left to try.
            next = m_hiringQueued;
            if (!done && !next) {
                // What the service last took.
                m_hiring = m_hiringAccepted;
                showHiring();
            }
        }
        if (self) {
            // Cleared before the reload, so a toggle made during it starts its own request instead
            // of queueing for a loop that has already ended.
            m_hiringSending = false;
            co_await m_services->auth().reload();
        }
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
        if (self)
            m_hiringSending = false;
    }
}

// Changes only the value held by the page; it reaches the service with the next _save.
QCoro::Task<void> ProfileSettingsScreen::_pickBirthday()
{
    QPointer<ProfileSettingsScreen> self(this);
    try {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        const QDate today = QDate::currentDate();
        // The earliest day passed is 1 January 1900 and the latest is today. The last argument is
        // 1 January 25 years back, so in 2030 it is 1 January 2005.
        const auto result = co_await showDatePickerSheet(this, l10n.settingsBirthday(), m_birthday, QDate(1900, 1, 1), today,
                                                         l10n.dateClear(), QDate(today.year() - 25, 1, 1));
        // No result leaves the birthday as it was. Otherwise the result's value replaces it, and
        // showBirthday falls back to the placeholder if that is empty.
        if (!self || !result)
            co_return;
        m_birthday = result->value;
        showBirthday();
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
}

// Like the birthday, the chosen zone is only kept here until _save. Closing the sheet without a
// choice changes nothing.
QCoro::Task<void> ProfileSettingsScreen::_pickTimezone()
{
    QPointer<ProfileSettingsScreen> self(this);
    try {
        const std::optional<QString> zone = co_await showTimezoneSheet(this, m_timezone);
        if (!self || !zone)
            co_return;
        m_timezone = *zone;
        showTimezone();
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
}

// The modal receives its own copy of the client and reports back whether the name changed. A
// missing answer and false both end here without a reload.
QCoro::Task<void> ProfileSettingsScreen::_changeUsername()
{
    QPointer<ProfileSettingsScreen> self(this);
    try {
        SettingsApi client = api();
        const std::optional<bool> changed = co_await showAppModal<bool>(
            this, [client](QWidget *parent) -> QWidget * { return new UsernameModal(client, parent); });
        if (!self || !changed || !*changed)
            co_return;
        // The reload comes before the toast, so the message appears once the reload has finished.
        // As this is a second wait, the page is checked again afterwards.
        co_await m_services->auth().reload();
        if (self)
            showToast(this, L10nContext::l10n(this).settingsUsernameChanged(), ToastTone::success);
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
}

QCoro::Task<std::optional<QString>> ProfileSettingsScreen::_pickFile()
{
    // Held in a local so that the filter stays alive in the coroutine for as long as the picker is
    // open.
    engine::FileTypeFilter images{QStringLiteral("images"),
                                  {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp")}};
    co_return co_await m_services->filePicker().pickOne(L10nContext::l10n(this).settingsUploadPhoto(), images);
}

// The page becomes busy only once a file has been chosen, so an open picker doesn't block the
// other controls and a cancelled one leaves no state to undo.
QCoro::Task<void> ProfileSettingsScreen::_uploadPhoto()
{
    if (m_busy)
        co_return;
    QPointer<ProfileSettingsScreen> self(this);
    try {
        const std::optional<QString> path = co_await _pickFile();
        // m_busy is tested a second time because a save may have started while the picker was
        // open.
        if (!self || !path || m_busy)
            co_return;
        setBusy(true);
        SettingsApi client = api();
        const QString file = *path;
        auto sending = runAction(this, [client, file] { return sendPhoto(client, file); },
                                 L10nContext::l10n(this).settingsPhotoUpdated());
        const bool done = co_await std::move(sending);
        if (done && self)
            co_await m_services->auth().reload();
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
    if (self && m_busy)
        setBusy(false);
}

// Follows the same steps as _uploadPhoto, with a confirmation in place of the picker.
QCoro::Task<void> ProfileSettingsScreen::_removePhoto()
{
    if (m_busy)
        co_return;
    QPointer<ProfileSettingsScreen> self(this);
    try {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        const bool confirmed = co_await showConfirm(this, l10n.settingsRemovePhotoTitle(), l10n.settingsRemovePhotoMessage(),
                                                    l10n.deleteLabel(), l10n.cancel(), {.danger = true});
        // Covers a page that is gone, a declined dialog, and another action that began while the
        // dialog was open.
        if (!self || !confirmed || m_busy)
            co_return;
        setBusy(true);
        SettingsApi client = api();
        auto removing = runAction(this, [client] { return dropPhoto(client); }, L10nContext::l10n(this).settingsPhotoRemoved());
        const bool done = co_await std::move(removing);
        if (done && self)
            co_await m_services->auth().reload();
    } catch (const std::exception &error) {
        logFailure("ProfileSettingsScreen", error);
    }
    if (self && m_busy)
        setBusy(false);
}

} // namespace velmora
