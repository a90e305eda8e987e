/*
 * Shows an account's sign-in methods, device sessions and recent sign-ins, and runs the actions
 * that change them. Building waits until the widget tree offers AppServices; setUp then puts up
 * the spinner and starts open(), whose _load fetches the account and the security data. The
 * outcome lands in m_data or m_error; _body picks the view from these and m_loading, while
 * rebuildCards refills the cards of an existing list. Buttons start coroutines through launch, and
 * a successful change leads to another _load, except signing out everywhere, which clears the
 * session. Code resumed after a co_await checks a QPointer before touching members.
 */
#include "features/settings/presentation/security_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/layout/widget_scope.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "core/widgets/views/wrap_row.h"
#include "features/settings/presentation/password_sheet.h"
#include "features/settings/presentation/phone_sheets.h"
#include "features/settings/presentation/security_cards.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/totp_sheets.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The signed-in account's raw object; empty when nobody is signed in.
Json accountObject(AppServices &services)
{
    const std::optional<Account> &account = services.auth().account();
    return account ? account->json() : Json::object();
}

// An account value of the wrong kind counts as absent.
bool flagOf(const Json *object, const char *key)
{
    // The null check lets callers pass the pointer from a nested lookup straight in. A number 1 or
    // a string "true" under the key still gives false.
    if (!object || !object->is_object())
        return false;
    const auto it = object->find(key);
    return it != object->end() && it->is_boolean() && it->get<bool>();
}

// A missing key, a null and a value of another kind all give nullopt, while an empty string counts
// as present.
std::optional<QString> textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A button without an action is dimmed and does nothing.
Pressable::Action only(bool enabled, Pressable::Action action)
{
    return enabled ? std::move(action) : Pressable::Action();
}

AppButton *smallButton(const QString &label, AppButtonVariant variant, Pressable::Action action)
{
    return new AppButton(label, std::move(action), variant, AppButtonSize::sm);
}

} // namespace

// Nothing but the empty layout is made here, because a new widget may not be in the tree yet and
// so cannot reach the services; event() does the rest.
SecurityScreen::SecurityScreen(bool linkPhoneOnOpen, QWidget *parent) : QWidget(parent), m_linkPhoneOnOpen(linkPhoneOnOpen)
{
    setAutoFillBackground(true); // the theme's page background, from the palette
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

SecurityScreen::~SecurityScreen() = default;

bool SecurityScreen::event(QEvent *event)
{
    // Either event may come first, or come before the page has a parent with the services, so both
    // are tried until the scope is found. m_services then stays set and keeps setUp from running
    // twice.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && !m_services
        && WidgetScope<AppServices>::find(this))
        setUp();
    return QWidget::event(event);
}

void SecurityScreen::setUp()
{
    m_services = &AppServicesScope::of(this);
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new AppScaffold(L10nContext::l10n(this).settingsSecurity(), {}, body);
    layout()->addWidget(m_scaffold);
    // Without data there are no cards to renew, and the running load will draw them from the new
    // account anyway. With data, the sign-in card must follow the account even when the change
    // came from elsewhere.
    m_accountHeard = m_services->auth().addListener([this] {
        if (m_data)
            rebuildCards();
    });
    // The spinner has to stand before the load starts: m_loading begins as true and m_data as
    // empty, so this call picks it.
    _body();
    launch([this] { return open(); });
}

// Made on first use, and only valid after setUp because it reads m_services. Callers get a
// reference to the page's own client; work that may outlive the page has to copy it.
SettingsApi &SecurityScreen::api()
{
    if (!m_api)
        m_api = std::make_unique<SettingsApi>(m_services->api());
    return *m_api;
}

// True while there is no data, so nothing is held back before the first load. The comparison uses
// UTC and the clock at the moment of the call, so the answer can change without a new load.
bool SecurityScreen::trusted() const
{
    return !m_data || m_data->trusted(QDateTime::currentDateTimeUtc());
}

void SecurityScreen::launch(std::function<QCoro::Task<void>()> operation)
{
    // The lambda captures nothing on purpose: its closure is gone at the end of this statement,
    // while the coroutine may still be suspended. The operation travels as a by-value parameter,
    // which lives in the coroutine's frame until it finishes.
    [](std::function<QCoro::Task<void>()> operation) -> QCoro::Task<void> {
        // Nobody awaits the outer task, so an exception that got past these handlers would reach
        // no one. Catching here also covers an operation that throws before its first suspension.
        try {
            auto operationTask = operation();
            co_await std::move(operationTask);
        } catch (const std::exception &error) {
            logFailure("SecurityScreen", error);
        } catch (...) {
            logFailure("SecurityScreen", QStringLiteral("unknown error"));
        }
    }(std::move(operation));
}

// The first load, then the phone sheet the route asked for, whether the load succeeded or not.
QCoro::Task<void> SecurityScreen::open()
{
    QPointer<SecurityScreen> self(this);
    auto loadTask = _load();
    co_await std::move(loadTask);
    // The pointer is tested first, since the page may have been closed during the load and the
    // flag is a member.
    if (!self || !m_linkPhoneOnOpen)
        co_return;
    // Read after the load, so that a phone verified on another device is seen and the sheet is not
    // opened for it.
    const Json account = accountObject(*m_services);
    if (!flagOf(&account, "phone_verified"))
        co_await _linkPhone();
}

void SecurityScreen::startLoad()
{
    // m_loading is left alone, so a reload behind existing cards keeps them on screen instead of
    // swapping in the spinner.
    launch([this] { return _load(); });
}

QCoro::Task<void> SecurityScreen::_load()
{
    QPointer<SecurityScreen> self(this);
    try {
        // Both at once; the account's reload reports nothing of its own.
        auto account = m_services->auth().reload();
        // Both requests are already running when the first is awaited, so the wait is about as
        // long as the slower one, not the sum.
        auto security = api().security();
        co_await std::move(account);
        // The result goes through a local, so a failed request or a closed page leaves m_data as
        // it was.
        SecurityData data = co_await std::move(security);
        if (!self)
            co_return;
        m_data = std::move(data);
        m_error = nullptr;
    } catch (...) {
        if (!self)
            co_return;
        // Older data is kept beside the error. A failed refresh therefore still shows the previous
        // cards, and the error view appears only when no load has ever succeeded.
        m_error = std::current_exception();
    }
    // m_cardsHost is null while the spinner or the error state is in front. Data arriving then
    // needs a whole new view from _body; otherwise refilling the cards is enough and the scroll
    // area survives.
    const bool first = !m_view || !m_cardsHost;
    m_loading = false;
    // A failure while building widgets is logged here, apart from the load's own error, so it
    // neither replaces m_error nor reaches the caller awaiting the load.
    try {
        if (m_data && !first)
            rebuildCards();
        else
            _body();
    } catch (const std::exception &error) {
        logFailure("SecurityScreen", error);
    }
}

void SecurityScreen::changeEvent(QEvent *event)
{
    // A language change can arrive before setUp, when m_scaffold is still null; m_services tells
    // the two states apart. The cards hold finished strings, so they are rebuilt to be translated.
    if (event->type() == QEvent::LanguageChange && m_services) {
        m_scaffold->setTitle(L10nContext::l10n(this).settingsSecurity());
        if (m_data)
            rebuildCards();
    }
    QWidget::changeEvent(event);
}

// Replaces the whole view. Data wins over loading, and loading over the error, so the spinner is
// never shown once a load has succeeded.
void SecurityScreen::_body()
{
    // Deleted later because the call may come from inside the old view, as with the retry action
    // of the error state below.
    if (m_view)
        m_view->deleteLater();
    m_cardsHost = nullptr;
    // A plain pointer that would dangle once the old view is gone, unlike the QPointer members.
    // Null also tells rebuildCards that there is no list to fill.
    m_cardsLayout = nullptr;
    if (m_data) {
        auto *content = new QWidget;
        m_cardsHost = content;
        m_cardsLayout = new QVBoxLayout(content);
        m_cardsLayout->setContentsMargins(0, 0, 0, 0);
        m_cardsLayout->setSpacing(16);
        QScrollArea *scroll = settingsPageScroll(content);
        // With the bar always present, the width left for the cards does not jump when they grow
        // past the visible height.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *pull = new PullToRefresh;
        pull->setContent(scroll);
        // The refresh gets the load's own task, not a launched one, so the control can tell when
        // the load has ended.
        pull->setOnRefresh([this] { return _load(); });
        m_view = pull;
        // m_cardsLayout is set by now, so rebuildCards fills it and does not call back into _body.
        rebuildCards();
    } else if (m_loading) {
        m_view = new LoadingSpinner;
    } else {
        m_view = new ErrorState(m_error, [this] {
            // The flag must be set before _body, which would otherwise build the error state
            // again. The load starts last, with the spinner already in place.
            m_loading = true;
            _body();
            startLoad();
        });
    }
    m_bodyLayout->addWidget(m_view);
}

// Callers make sure that m_data is set, as the session and activity cards dereference it. If the
// list does not exist yet, _body builds it and calls back here once.
void SecurityScreen::rebuildCards()
{
    if (!m_cardsLayout) {
        _body();
        return;
    }
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, since a button in the old card may be the one
            // being handled. Hiding keeps the old card from showing over the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item to the caller. The trailing stretch has no widget, so it needs
        // only this delete.
        delete item;
    }
    // These lists hold plain pointers into the cards just discarded and must be emptied before the
    // new cards append to them.
    m_rows.clear();
    m_sessionLines.clear();
    m_eventLines.clear();
    m_cardsLayout->addWidget(_signIn());
    m_cardsLayout->addWidget(_sessions());
    m_cardsLayout->addWidget(_activity());
    // Takes up spare height, so short cards stay at the top instead of being spread over the page.
    m_cardsLayout->addStretch(1);
}

QWidget *SecurityScreen::_signIn()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const Json account = accountObject(*m_services);
    const bool totpOn = flagOf(JsonRead::value(account, "two_factor"), "totp");
    const bool phoneVerified = flagOf(&account, "phone_verified");
    const std::optional<QString> maskedPhone = textOf(account, "phone_masked");
    const std::optional<QString> changedText = textOf(account, "password_changed_at");
    // A missing date and one that cannot be parsed both end as nullopt and lead to the "never"
    // hint.
    const std::optional<QDateTime> changedAt = changedText ? JsonRead::parseDate(changedText->toStdString()) : std::nullopt;

    auto *card = new SecurityCard(l10n.commonSignIn(), std::nullopt);
    m_signInCard = card;
    const auto add = [&](SettingRow *row) {
        m_rows.append(row);
        card->add(row);
    };
    // Turns a member coroutine into a button action. The outer lambda is the action itself; the
    // inner one is handed to launch, which starts the coroutine and catches its failures.
    const auto run = [this](QCoro::Task<void> (SecurityScreen::*operation)()) {
        return [this, operation] { launch([this, operation] { return (this->*operation)(); }); };
    };

    const QString passwordHint = changedAt
        ? l10n.settingsPasswordChangedAgo(DateFormatting(this).timeAgo(l10n, changedAt, QDateTime::currentDateTimeUtc()))
        : l10n.settingsPasswordHintNever();
    add(new SettingRow(l10n.password(), std::nullopt, passwordHint,
                       {smallButton(l10n.changePassword(), AppButtonVariant::secondary, run(&SecurityScreen::_changePassword))}));

    add(new SettingRow(l10n.methodTotp(), totpOn ? std::optional(l10n.settingsEnabled()) : std::nullopt,
                       totpOn ? l10n.settingsTotpOnHint() : l10n.settingsTotpOffHint(),
                       {totpOn ? smallButton(l10n.settingsDisable(), AppButtonVariant::secondary, run(&SecurityScreen::_disableTotp))
                               : smallButton(l10n.settingsSetUp(), AppButtonVariant::primary, run(&SecurityScreen::_setupTotp))}));

    // The number is isolated so that its digits and signs keep their order inside right-to-left
    // text.
    const QString phoneHint = phoneVerified && maskedPhone ? l10n.settingsPhoneOnHint(isolated(*maskedPhone))
                                                           : l10n.settingsPhoneOffHint();
    QList<AppButton *> phoneButtons;
    if (phoneVerified) {
        phoneButtons << smallButton(l10n.settingsChange(), AppButtonVariant::secondary, run(&SecurityScreen::_linkPhone))
                     << smallButton(l10n.settingsDisconnect(), AppButtonVariant::dangerSoft, run(&SecurityScreen::_unlinkPhone));
    } else {
        phoneButtons << smallButton(l10n.settingsConnect(), AppButtonVariant::primary, run(&SecurityScreen::_linkPhone));
    }
    add(new SettingRow(l10n.settingsPhoneTelegram(), phoneVerified ? std::optional(l10n.settingsConnected()) : std::nullopt,
                       phoneHint, phoneButtons));
    return card;
}

QWidget *SecurityScreen::_sessions()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const SecurityData &data = *m_data;
    // Read once, so the buttons and the notice agree within one build even if the trust moment
    // passes meanwhile. The next rebuild evaluates it afresh.
    const bool mayRevoke = trusted();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const DateFormatting dates(this);
    const qint64 count = qint64(data.sessions.size());
    auto *card = new SecurityCard(l10n.settingsSessions(),
                                  count > 0 ? std::optional(l10n.settingsSessionsCount(count)) : std::nullopt);
    m_sessionsCard = card;

    auto *actions = new WrapRow(8, 8);
    // The old button is only waiting for deletion, so its QPointer is not null yet. Without this
    // reset, a list that shrank from two sessions to one would still report it.
    m_othersButton = nullptr;
    // With one session there is nothing else to sign out, so only the "everywhere" button is made;
    // with three, both are.
    if (count > 1) {
        m_othersButton = smallButton(l10n.settingsSignOutOthers(), AppButtonVariant::secondary,
                                     only(mayRevoke, [this] { launch([this] { return _revokeOthers(); }); }));
        actions->addWidget(m_othersButton);
    }
    m_everywhereButton = smallButton(l10n.settingsSignOutEverywhere(), AppButtonVariant::dangerSoft,
                                     only(mayRevoke, [this] { launch([this] { return _logoutEverywhere(); }); }));
    actions->addWidget(m_everywhereButton);
    card->add(actions);

    m_notice = nullptr;
    // While the session is too new, the sign-out buttons stay visible but dimmed, and the notice
    // gives the moment from which they work.
    if (!mayRevoke) {
        m_notice = new SecurityNotice(AppIcons::shield, l10n.settingsSessionTooNew(isolated(dates.formatDateTime(data.trustedAt()))));
        card->add(m_notice);
    }

    for (const DeviceSession &session : data.sessions) {
        const QString title = session.platform.isEmpty() ? l10n.settingsUnknownDevice() : session.platform;
        const QString place = session.place().isEmpty() ? l10n.settingsUnknownLocation() : session.place();
        const QString when = session.current ? l10n.settingsActiveNow() : dates.timeAgo(l10n, session.lastActive, now);
        // Stays null for the current device, whose line carries the "this device" badge instead of
        // a button.
        AppButton *signOut = nullptr;
        if (!session.current) {
            // The session is captured by value, because a reload can replace m_data, and with it
            // the loop's element, before the action has finished.
            signOut = smallButton(l10n.settingsSignOut(), AppButtonVariant::secondary,
                                  only(mayRevoke, [this, session] { launch([this, session] { return _revoke(session); }); }));
        }
        auto *line = new SecurityLine(session.isMobile ? AppIcons::smartphone : AppIcons::monitor, title,
                                      session.current ? std::optional(BadgeText{l10n.settingsThisDevice(), BadgeTone::info})
                                                      : std::nullopt,
                                      place + QStringLiteral(" · ") + when, signOut);
        m_sessionLines.append(line);
        card->add(line);
    }
    return card;
}

QWidget *SecurityScreen::_activity()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const DateFormatting dates(this);
    auto *card = new SecurityCard(l10n.settingsActivity(), std::nullopt);
    m_activityCard = card;
    // Reset for the same reason as the buttons of the sessions card: the previous empty state may
    // still be awaiting deletion.
    m_activityEmpty = nullptr;
    if (m_data->events.empty()) {
        m_activityEmpty = new EmptyState(AppIcons::clock, l10n.settingsNoActivity());
        card->add(m_activityEmpty);
        return card;
    }
    for (const SignInEvent &event : m_data->events) {
        // Neutral is the starting value, so a result that is neither success nor failure is shown
        // as incomplete.
        BadgeText badge{l10n.settingsResultIncomplete(), BadgeTone::neutral};
        if (event.result == SignInResult::success)
            badge = {l10n.settingsResultSuccess(), BadgeTone::success};
        else if (event.result == SignInResult::failed)
            badge = {l10n.settingsResultFailed(), BadgeTone::danger};
        const QString place = event.place().isEmpty() ? l10n.settingsUnknownLocation() : event.place();
        const QString subtitle = QStringList{event.platform.isEmpty() ? l10n.settingsUnknownDevice() : event.platform, place,
                                             dates.formatDateTime(event.when)}
                                     .join(QStringLiteral(" · "));
        auto *line = new SecurityLine(event.reset ? AppIcons::lock : AppIcons::logout,
                                      event.reset ? l10n.settingsEventReset() : l10n.commonSignIn(), badge, subtitle);
        m_eventLines.append(line);
        card->add(line);
    }
    return card;
}

// Shared ending of the sheet actions: the toast comes at once, and the reload runs on its own, so
// the calling coroutine does not wait for it.
void SecurityScreen::_done(const QString &text)
{
    showToast(this, text, ToastTone::success);
    startLoad();
}

// The sheet can stay open for long, and the page may be destroyed under it. That is why self is
// tested before the result leads to any use of this; the other sheet actions follow the same
// pattern.
QCoro::Task<void> SecurityScreen::_changePassword()
{
    QPointer<SecurityScreen> self(this);
    auto showPasswordSheetTask = showPasswordSheet(this, api());
    const bool changed = co_await std::move(showPasswordSheetTask);
    if (self && changed)
        _done(L10nContext::l10n(this).settingsPasswordChanged());
}

QCoro::Task<void> SecurityScreen::_setupTotp()
{
    QPointer<SecurityScreen> self(this);
    auto showTotpSetupSheetTask = showTotpSetupSheet(this, api());
    co_await std::move(showTotpSetupSheetTask);
    // Reloads however the sheet was closed, since it returns no result to go by, and shows no
    // toast.
    if (self)
        co_await _load();
}

QCoro::Task<void> SecurityScreen::_disableTotp()
{
    QPointer<SecurityScreen> self(this);
    auto showTotpDisableSheetTask = showTotpDisableSheet(this, api());
    const bool off = co_await std::move(showTotpDisableSheetTask);
    if (self && off)
        _done(L10nContext::l10n(this).settingsTotpOff());
}

QCoro::Task<void> SecurityScreen::_linkPhone()
{
    QPointer<SecurityScreen> self(this);
    auto showPhoneLinkSheetTask = showPhoneLinkSheet(this, api());
    const bool linked = co_await std::move(showPhoneLinkSheetTask);
    if (self && linked)
        _done(L10nContext::l10n(this).settingsPhoneLinked());
}

QCoro::Task<void> SecurityScreen::_unlinkPhone()
{
    QPointer<SecurityScreen> self(this);
    const std::optional<Account> &account = m_services->auth().account();
    // Settled before the sheet opens, as the account may change while it is waiting. Without an
    // account it is false.
    const bool hasTelegram = account && account->hasTelegram();
    auto showPhoneUnlinkSheetTask = showPhoneUnlinkSheet(this, api(), hasTelegram);
    const bool unlinked = co_await std::move(showPhoneUnlinkSheetTask);
    if (self && unlinked)
        _done(L10nContext::l10n(this).settingsPhoneUnlinked());
}

// The session is taken by value so that its id and platform stay valid across the suspensions
// below, whatever happens to m_data.
QCoro::Task<void> SecurityScreen::_revoke(DeviceSession session)
{
    QPointer<SecurityScreen> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString name = session.platform.isEmpty() ? l10n.settingsThisDeviceName() : session.platform;
    auto showConfirmTask = showConfirm(this, l10n.settingsSignOutDeviceTitle(isolated(name)),
                                                l10n.settingsSignOutDeviceMessage(), l10n.settingsSignOut(), l10n.cancel(),
                                                {.danger = true});
    const bool confirmed = co_await std::move(showConfirmTask);
    if (!self || !confirmed)
        co_return;
    // The action keeps its own copy of the client, so a page closed meanwhile does not matter.
    const ServiceAction revoke = [client = api(), id = session.id]() mutable { return client.revokeSession(id); };
    // The text is looked up again after the dialog, because the language may have changed while it
    // was open.
    auto runActionTask = runAction(this, revoke, L10nContext::l10n(this).settingsDeviceSignedOut());
    const bool done = co_await std::move(runActionTask);
    if (self && done)
        co_await _load();
}

QCoro::Task<void> SecurityScreen::_revokeOthers()
{
    QPointer<SecurityScreen> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The current device is part of the list, so it is subtracted: four sessions announce three
    // others.
    const qint64 others = m_data ? qint64(m_data->sessions.size()) - 1 : 0;
    auto showConfirmTask = showConfirm(this, l10n.settingsSignOutOthersTitle(), l10n.settingsSignOutOthersMessage(others),
                                                l10n.settingsSignOutOthers(), l10n.cancel(), {.danger = true});
    const bool confirmed = co_await std::move(showConfirmTask);
    if (!self || !confirmed)
        co_return;
    const ServiceAction revoke = [client = api()]() mutable { return client.revokeOthers(); };
    auto runActionTask = runAction(this, revoke, L10nContext::l10n(this).settingsOthersSignedOut());
    const bool done = co_await std::move(runActionTask);
    if (self && done)
        co_await _load();
}

QCoro::Task<void> SecurityScreen::_logoutEverywhere()
{
    QPointer<SecurityScreen> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto showConfirmTask = showConfirm(this, l10n.settingsSignOutEverywhereTitle(),
                                                l10n.settingsSignOutEverywhereMessage(), l10n.settingsSignOutEverywhere(),
                                                l10n.cancel(), {.danger = true});
    const bool confirmed = co_await std::move(showConfirmTask);
    if (!self || !confirmed)
        co_return;
    // Fetched while the page is known to exist. After the next await the page may be gone, and
    // m_services could no longer be read through it.
    AuthController &auth = m_services->auth();
    const ServiceAction logout = [client = api()]() mutable { return client.logoutEverywhere(); };
    // No success text is given, and no reload follows, because clearing the session ends what this
    // page shows.
    auto runActionTask = runAction(this, logout);
    const bool done = co_await std::move(runActionTask);
    // The service has ended every token: nothing of the session may stay here, page or no page.
    if (done)
        co_await auth.clear();
}

} // namespace velmora
