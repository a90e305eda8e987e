#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/controls/pressable.h"
#include "features/notifications/data/app_notification.h"

#include <QColor>

namespace velmora {

struct AppColors;
class DisplayText;
class UserAvatar;

// One notification of the list: the actor's avatar with the kind's badge (or the badge alone),
// the title and body, the time and the unread dot. The action runs on a click, Enter or Space.
class NotificationTile : public Pressable {
    Q_OBJECT
public:
    enum class Tone { info, good, bad, neutral };
    struct KindLook {
        Tone tone;
        AppIcons icon;
        bool operator==(const KindLook &) const = default;
    };
    // Kinds the list does not know are drawn neutrally with a bell.
    static KindLook lookOf(const QString &kind);
    // The badge's fill and icon colour of a tone.
    static QColor toneBackground(Tone tone, const AppColors &colors);
    static QColor toneForeground(Tone tone, const AppColors &colors);

    static constexpr double radius = 16;
    static constexpr double minHeight = 64;
    static constexpr double pictureSize = 40;

    NotificationTile(const AppNotification &notification, Action action, QWidget *parent = nullptr);

    const AppNotification &notification() const { return m_notification; }
    // Shows another state of the same row (a read mark, a polled update) without rebuilding it.
    void setNotification(const AppNotification &notification);

    UserAvatar *avatar() const;
    DisplayText *titleView() const { return m_title; }
    DisplayText *bodyView() const { return m_body; }
    DisplayText *timeView() const { return m_time; }
    QColor background() const;
    QColor dotColor() const;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Picture;
    class Dot;
    void restyle();

    AppNotification m_notification;
    Picture *m_picture;
    DisplayText *m_title;
    DisplayText *m_body;
    DisplayText *m_time;
    Dot *m_dot;
};

} // namespace velmora
