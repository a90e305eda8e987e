#pragma once

#include "core/observable.h"
#include "core/platform/update_checker.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class AppButton;
class AppIconButton;
class AppServices;
class DisplayText;
class ScreenSizeWatcher;
class ServicesFollower;

// The thin bar that offers a newer release of the program: a message, "Update" that opens the
// download page in the browser (a toast tells when it cannot), and a button that puts the offer away. Without an offer it takes no
// space. It shows whatever the update checker offers now.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double paddingX = 16;
    static constexpr double paddingY = 4;
    static constexpr double gap = 10;
    static constexpr double iconSize = 20;

    explicit UpdateBanner(QWidget *parent = nullptr);
    ~UpdateBanner() override;

    std::optional<AppRelease> offer() const { return m_offer; }
    // Null while there is no offer or, for the icon, in a compact window.
    QWidget *icon() const;
    DisplayText *message() const;
    AppButton *updateButton() const;
    AppIconButton *laterButton() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attach(AppServices *services);
    void follow();
    void retext();
    QCoro::Task<void> openDownload();
    void dismiss();

    ServicesFollower *m_services = nullptr;
    ScreenSizeWatcher *m_screen = nullptr;
    Subscription m_subscription;
    std::optional<AppRelease> m_offer;
    QWidget *m_icon;
    DisplayText *m_message;
    AppButton *m_update;
    AppIconButton *m_later;
};

} // namespace velmora
