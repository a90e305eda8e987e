#pragma once

#include "core/observable.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/empty_state.h"
#include "features/settings/presentation/security_cards.h"
#include "features/settings/data/settings_api.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppScaffold;
class AppServices;

// The page of "/settings/security": the sign-in methods, the signed-in devices with their
// sign-outs, and the recent sign-in activity.
class SecurityScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecurityScreen(bool linkPhoneOnOpen = false, QWidget *parent = nullptr);
    ~SecurityScreen() override;

    bool linkPhoneOnOpen() const { return m_linkPhoneOnOpen; }
    AppScaffold *scaffold() const { return m_scaffold; }
    bool isLoading() const { return m_loading; }
    const std::optional<SecurityData> &data() const { return m_data; }
    std::exception_ptr loadError() const { return m_error; }
    // The view in front: the spinner, the error state or the list.
    QWidget *view() const { return m_view; }
    // Whether the loaded sessions may sign devices out (at the page's clock).
    bool trusted() const;

    // Parts of the list; null (empty) without data.
    SecurityCard *signInCard() const { return m_signInCard; }
    SecurityCard *sessionsCard() const { return m_sessionsCard; }
    SecurityCard *activityCard() const { return m_activityCard; }
    QList<SettingRow *> settingRows() const { return m_rows; }
    QList<SecurityLine *> sessionLines() const { return m_sessionLines; }
    QList<SecurityLine *> eventLines() const { return m_eventLines; }
    AppButton *signOutOthersButton() const { return m_othersButton; }
    AppButton *signOutEverywhereButton() const { return m_everywhereButton; }
    SecurityNotice *trustNotice() const { return m_notice; }
    EmptyState *activityEmpty() const { return m_activityEmpty; }

    QCoro::Task<void> _load();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Once the page is in the view tree: builds the frame and starts the first load.
    void setUp();
    QCoro::Task<void> open();
    void startLoad();
    // Runs one of the page's operations without waiting; a failure goes to the debug log.
    void launch(std::function<QCoro::Task<void>()> operation);
    void _body();
    void rebuildCards();
    QWidget *_signIn();
    QWidget *_sessions();
    QWidget *_activity();
    void _done(const QString &text);

    QCoro::Task<void> _changePassword();
    QCoro::Task<void> _setupTotp();
    QCoro::Task<void> _disableTotp();
    QCoro::Task<void> _linkPhone();
    QCoro::Task<void> _unlinkPhone();
    QCoro::Task<void> _revoke(DeviceSession session);
    QCoro::Task<void> _revokeOthers();
    QCoro::Task<void> _logoutEverywhere();

    SettingsApi &api();

    bool m_linkPhoneOnOpen;
    AppServices *m_services = nullptr;
    std::unique_ptr<SettingsApi> m_api;
    std::optional<SecurityData> m_data;
    std::exception_ptr m_error;
    bool m_loading = true;
    Subscription m_accountHeard;
    AppScaffold *m_scaffold = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_cardsHost;
    QVBoxLayout *m_cardsLayout = nullptr;
    QPointer<SecurityCard> m_signInCard;
    QPointer<SecurityCard> m_sessionsCard;
    QPointer<SecurityCard> m_activityCard;
    QList<SettingRow *> m_rows;
    QList<SecurityLine *> m_sessionLines;
    QList<SecurityLine *> m_eventLines;
    QPointer<AppButton> m_othersButton;
    QPointer<AppButton> m_everywhereButton;
    QPointer<SecurityNotice> m_notice;
    QPointer<EmptyState> m_activityEmpty;
};

} // namespace velmora
