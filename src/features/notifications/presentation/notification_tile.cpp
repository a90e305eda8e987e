/*
 * Draws one notification as a pressable row: picture, title and body, then time and unread dot.
 * The constructor builds the empty children, and restyle() fills them from m_notification;
 * setNotification() ends there too, so it is the one place where a record reaches the widgets. The
 * kind selects a tone and an icon from a table, and the tone is turned into theme colours only
 * while painting. The texts, picture and dot let the mouse through, so the whole row acts as one
 * press target.
 */
#include "features/notifications/presentation/notification_tile.h"

#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/user_avatar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

namespace {

using Tone = NotificationTile::Tone;

// Built on the first call and shared by all tiles. Keys are matched exactly, including case.
const QHash<QString, NotificationTile::KindLook> &kindLooks()
{
    static const QHash<QString, NotificationTile::KindLook> looks{
        {QStringLiteral("join_request"), {Tone::info, AppIcons::userPlus}},
        {QStringLiteral("invite"), {Tone::info, AppIcons::userPlus}},
        {QStringLiteral("invite_accepted"), {Tone::good, AppIcons::users}},
        {QStringLiteral("invite_declined"), {Tone::bad, AppIcons::x}},
        {QStringLiteral("request_update"), {Tone::neutral, AppIcons::briefcase}},
        {QStringLiteral("removed"), {Tone::bad, AppIcons::x}},
        {QStringLiteral("role_update"), {Tone::info, AppIcons::shield}},
        {QStringLiteral("task_assigned"), {Tone::info, AppIcons::checkCircle}},
        {QStringLiteral("mention"), {Tone::info, AppIcons::message}},
        {QStringLiteral("payment_paid"), {Tone::good, AppIcons::dollar}},
        {QStringLiteral("offer"), {Tone::good, AppIcons::contract}},
        {QStringLiteral("offer_withdrawn"), {Tone::bad, AppIcons::contract}},
        {QStringLiteral("offer_answered"), {Tone::neutral, AppIcons::contract}},
        {QStringLiteral("transfer"), {Tone::good, AppIcons::dollar}},
        {QStringLiteral("revenue_paid"), {Tone::good, AppIcons::creditCard}},
        {QStringLiteral("revenue_rejected"), {Tone::bad, AppIcons::creditCard}},
        {QStringLiteral("review_request"), {Tone::info, AppIcons::star}},
        {QStringLiteral("review"), {Tone::good, AppIcons::star}},
        {QStringLiteral("timer_running"), {Tone::bad, AppIcons::clock}},
        {QStringLiteral("timer_paused"), {Tone::bad, AppIcons::pause}},
        {QStringLiteral("task_idle"), {Tone::neutral, AppIcons::pause}},
        {QStringLiteral("task_review"), {Tone::info, AppIcons::eye}},
        {QStringLiteral("task_not_started"), {Tone::neutral, AppIcons::circle}},
        {QStringLiteral("task_digest"), {Tone::info, AppIcons::list}},
        {QStringLiteral("task_submitted"), {Tone::info, AppIcons::send}},
        {QStringLiteral("task_returned"), {Tone::neutral, AppIcons::rotateCcw}},
        {QStringLiteral("task_approved"), {Tone::good, AppIcons::checkCircle}},
    };
    return looks;
}

constexpr double avatarSize = 38;
constexpr double smallBadge = 18;
constexpr double badgeOverlap = 4;
constexpr double bigBadge = 36;
constexpr double dotSize = 8;
constexpr double padding = 12;

// A circle of the tone's fill with the kind's icon in the tone's colour.
void paintBadge(QPainter &p, const QRectF &box, const NotificationTile::KindLook &look, double iconSize,
                const AppColors &colors, Qt::LayoutDirection direction)
{
    p.setPen(Qt::NoPen);
    p.setBrush(NotificationTile::toneBackground(look.tone, colors));
    p.drawEllipse(box);
    // Centres the icon in the circle: a 10 pixel icon in the 18 pixel badge starts 4 pixels in
    // from each side.
    const QRectF icon(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2, iconSize, iconSize);
    AppIcon::paint(p, icon, look.icon, 2, NotificationTile::toneForeground(look.tone, colors), direction);
}

} // namespace

// The 40 by 40 picture; the small badge reaches past the avatar's bottom-end corner.
class NotificationTile::Picture : public QWidget {
public:
    explicit Picture(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(int(pictureSize + badgeOverlap), int(pictureSize + badgeOverlap));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void present(const AppNotification &n)
    {
        m_look = lookOf(n.kind);
        // The avatar is kept while name and photo are unchanged, so marking a notification read
        // does not build it anew.
        const bool same = m_avatar && n.actor && m_avatar->name() == n.actor->name && m_avatar->photo() == n.actor->photo;
        if (!same) {
            // Also runs with no avatar yet, where deleting null does nothing. The pointer is
            // cleared at once because the next notification may have no actor.
            delete m_avatar;
            m_avatar = nullptr;
            if (n.actor) {
                m_avatar = new UserAvatar(n.actor->name, n.actor->photo, avatarSize, false, this);
                m_avatar->setGeometry(0, 0, int(avatarSize), int(avatarSize));
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                m_avatar->show();
            }
        }
        place();
        update();
        m_badge->update();
    }
    UserAvatar *avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With an actor the avatar and small badge are widgets of their own; the large circle is
        // painted only when there is none.
        if (m_avatar)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double offset = (width() - bigBadge) / 2;
        paintBadge(p, QRectF(offset, offset, bigBadge, bigBadge), m_look, 17, AppThemeContext::colors(this),
                   layoutDirection());
    }
    void changeEvent(QEvent *event) override
    {
        // The avatar and badge are positioned by hand, not by a layout, so nothing else would
        // mirror them.
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
        QWidget::changeEvent(event);
    }

private:
    // The small badge over the avatar, with a ring of the surface around it.
    class Badge : public QWidget {
    public:
        explicit Badge(Picture *picture) : QWidget(picture), m_picture(picture)
        {
            // Four pixels more than the circle, which leaves room for a ring two pixels wide on
            // each side.
            setFixedSize(int(smallBadge + 4), int(smallBadge + 4));
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const AppColors &colors = AppThemeContext::colors(this);
            p.setPen(Qt::NoPen);
            p.setBrush(colors.surface);
            // Fills the whole widget first; the smaller badge painted over it leaves only the ring
            // visible.
            p.drawEllipse(QRectF(rect()));
            paintBadge(p, QRectF(2, 2, smallBadge, smallBadge), m_picture->m_look, 10, colors, layoutDirection());
        }

    private:
        // The look is read from the picture at paint time, so there is no second copy to keep in
        // step.
        Picture *m_picture;
    };

    // The badge's end edge lies past the avatar's by the overlap, mirrored in right-to-left.
    void place()
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_badge->setVisible(m_avatar);
        if (!m_avatar)
            return;
        m_avatar->move(rtl ? int(width() - avatarSize) : 0, 0);
        // 38 + 4 - 18 - 2 = 22: the widget starts at 22, its circle two pixels further at 24 and
        // ends at 42, four past the avatar's edge at 38. The -2 makes up for the ring.
        const int start = int(avatarSize + badgeOverlap - smallBadge) - 2;
        m_badge->move(rtl ? width() - start - m_badge->width() : start, start);
        // The badge is created before any avatar, and later siblings are stacked on top, so each
        // new avatar would cover it.
        m_badge->raise();
    }

    KindLook m_look{Tone::neutral, AppIcons::bell};
    UserAvatar *m_avatar = nullptr;
    // Created by the initializer, so it exists before the first present(), which uses it without a
    // check.
    Badge *m_badge = new Badge(this);
};

// The unread dot: the accent while unread, nothing once read.
class NotificationTile::Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(int(dotSize), int(dotSize));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Setting it does not repaint; the owner calls update() afterwards.
    bool unread = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A read dot paints nothing but keeps its fixed size, so the time column does not shift
        // when the state changes.
        if (!unread)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeContext::colors(this).accent);
        p.drawEllipse(QRectF(rect()));
    }
};

NotificationTile::KindLook NotificationTile::lookOf(const QString &kind)
{
    // A kind the table does not know still gets a look: the bell in neutral colours.
    return kindLooks().value(kind, KindLook{Tone::neutral, AppIcons::bell});
}

QColor NotificationTile::toneBackground(Tone tone, const AppColors &colors)
{
    switch (tone) {
    case Tone::info:
        return colors.infoSoft;
    case Tone::good:
        return colors.successSoft;
    case Tone::bad:
        return colors.dangerSoft;
    // Neutral leaves the switch for the return below, which also serves as the result for a value
    // outside the enum.
    case Tone::neutral:
        break;
    }
    return colors.surfaceMuted;
}

QColor NotificationTile::toneForeground(Tone tone, const AppColors &colors)
{
    switch (tone) {
    case Tone::info:
        return colors.info;
    case Tone::good:
        return colors.success;
    case Tone::bad:
        return colors.dangerText;
    case Tone::neutral:
        break;
    }
    return colors.textMuted;
}

NotificationTile::NotificationTile(const AppNotification &notification, Action action, QWidget *parent)
    : Pressable(parent), m_notification(notification)
{
    setMinimumHeight(int(minHeight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    row->setSpacing(int(padding));

    m_picture = new Picture(this);
    row->addWidget(m_picture, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // The texts start empty, and the colours are given as members of AppColors, not as fixed
    // values.
    m_title = new DisplayText({}, AppTextStyles::body, &AppColors::text, this);
    m_body = new DisplayText({}, AppTextStyles::small, &AppColors::textMuted, this);
    m_body->setMaxLines(3);
    text->addWidget(m_title);
    text->addWidget(m_body);
    // The stretch takes up spare height, so title and body stay at the top beside the picture.
    text->addStretch();
    row->addLayout(text, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(6);
    m_time = new DisplayText({}, AppTextStyles::caption, &AppColors::textFaint, this);
    m_time->setAlignment(Qt::AlignTrailing);
    m_dot = new Dot(this);
    end->addWidget(m_time, 0, Qt::AlignTrailing);
    end->addWidget(m_dot, 0, Qt::AlignTrailing);
    end->addStretch();
    row->addLayout(end);

    // The casts give the list a single element type, which the loop needs. Without the attribute a
    // label could take the press instead of the row.
    for (QWidget *child : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_body), static_cast<QWidget *>(m_time)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAction(std::move(action));
    // Has to come last, since it writes to the picture, the texts and the dot created above.
    restyle();
}

void NotificationTile::setNotification(const AppNotification &notification)
{
    // The comparison covers all fields, so an unchanged record costs no new layout or repaint.
    if (notification == m_notification)
        return;
    m_notification = notification;
    restyle();
}

UserAvatar *NotificationTile::avatar() const
{
    return m_picture->avatar();
}

QColor NotificationTile::background() const
{
    const AppColors &colors = AppThemeContext::colors(this);
    // Highlighting comes first, so read and unread rows look the same while highlighted.
    if (pressState().highlighted())
        return colors.surfaceAlt;
    if (m_notification.isRead)
        return colors.surface;
    QColor soft = colors.accentSoft;
    // Halves whatever opacity the theme colour has: 1.0 becomes 0.5, and 0.4 becomes 0.2.
    soft.setAlphaF(soft.alphaF() * 0.5);
    return soft;
}

QColor NotificationTile::dotColor() const
{
    // Follows the rule by which the dot paints itself, with transparent standing for no dot.
    return m_notification.isRead ? QColor(Qt::transparent) : AppThemeContext::colors(this).accent;
}

void NotificationTile::restyle()
{
    const AppNotification &n = m_notification;
    setAccessibleLabel(n.title);
    m_picture->present(n);
    m_title->setText(isolated(n.title));
    // Unread titles are bold at 700, read ones medium at 500, so the state shows in the text as
    // well as in the dot.
    m_title->setWeight(n.isRead ? 500 : 700);
    m_body->setText(isolated(n.body));
    // A hidden widget takes no room in the layout, so a notification without a body gets no blank
    // line.
    m_body->setVisible(!n.body.isEmpty());
    m_time->setText(DateFormatting(this).formatTime(n.createdAt));
    m_dot->unread = !n.isRead;
    m_dot->update();
    update();
}

void NotificationTile::pressStateChanged(const PressState &state)
{
    Pressable::pressStateChanged(state);
    // The background and focus ring are worked out from the press state during painting, so a
    // change shows only after a repaint.
    update();
}

void NotificationTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (pressState().focused) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppThemeContext::colors(this).accentRing, 2));
        // A 2 pixel pen is centred on its path, so the inset of 1 puts the ring on the outermost
        // two pixels without clipping. The radius shrinks by the same 1 to stay parallel to the
        // row's corner.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

// The time is formatted once in restyle(), so a new language needs it formatted again. Title and
// body come from the record and stay as they are.
void NotificationTile::changeEvent(QEvent *event)
{
    // The time follows the language's format.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        m_time->setText(DateFormatting(this).formatTime(m_notification.createdAt));
    Pressable::changeEvent(event);
}

} // namespace velmora
