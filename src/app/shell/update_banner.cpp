/*
 * Offers a newer release in a bar that takes its state from the update checker. The services
 * follower hands over the current services, attach() listens to their offer, and each change ends
 * in follow(), which copies the offer and sets visibility, height and texts from it. Clicks go the
 * other way, to the URL opener or the checker. The copied offer decides what is painted and which
 * parts the accessors hand out, so it must be renewed before any of them is read.
 */
#include "app/shell/update_banner.h"

#include "app/app_services.h"
#include "app/shell/services_follower.h"
#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/overlays/toast.h"
#include "core/debug_log.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace velmora {

namespace {

constexpr double iconStroke = 1.8;

// The download mark, in the link colour of the theme shown now.
class BannerIcon : public QWidget {
public:
    BannerIcon() { setFixedSize(qRound(UpdateBanner::iconSize), qRound(UpdateBanner::iconSize)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        AppIcon::paint(p, QRectF(rect()), AppIcons::download, iconStroke, AppThemeContext::colors(this).link,
                       layoutDirection());
    }
};

} // namespace

UpdateBanner::UpdateBanner(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // One more at the bottom for the divider line.
    row->setContentsMargins(qRound(paddingX), qRound(paddingY), qRound(paddingX), qRound(paddingY) + 1);
    row->setSpacing(qRound(gap));
    m_icon = new BannerIcon;
    m_message = new DisplayText(QString(), AppTextStyles::body.withWeight(600), &AppColors::text);
    m_message->setMaxLines(2);
    // Ignored takes the text's own width out of the layout's reckoning, so a long message can't
    // widen the bar; with stretch 1 it gets what the icon and buttons leave.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_update = new AppButton(QString(), [this] { auto opening = openDownload(); }, AppButtonVariant::primary, AppButtonSize::sm);
    m_later = new AppIconButton(AppIcons::x, QString(), [this] { dismiss(); }, AppIconButtonVariant::ghost);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    row->addWidget(m_update, 0, Qt::AlignVCenter);
    row->addWidget(m_later, 0, Qt::AlignVCenter);

    // Made before the services follower, because follow() reads the screen size only once this
    // pointer is set.
    m_screen = new ScreenSizeWatcher(this);
    connect(m_screen, &ScreenSizeWatcher::changed, this, [this] { follow(); });
    m_services = new ServicesFollower(this, [this](AppServices *services) { attach(services); });
    m_services->refresh();
    // Settles the empty state even if refresh() led to no attach() call.
    follow();
}

UpdateBanner::~UpdateBanner() = default;

QWidget *UpdateBanner::icon() const
{
    // isVisibleTo() asks whether the icon would show along with the bar, so the answer holds
    // before the window itself is shown.
    return m_icon->isVisibleTo(this) ? m_icon : nullptr;
}

DisplayText *UpdateBanner::message() const
{
    return m_offer ? m_message : nullptr;
}

AppButton *UpdateBanner::updateButton() const
{
    return m_offer ? m_update : nullptr;
}

AppIconButton *UpdateBanner::laterButton() const
{
    return m_offer ? m_later : nullptr;
}

void UpdateBanner::attach(AppServices *services)
{
    // Drops the listener on the former services first; with null services none takes its place and
    // follow() clears the offer.
    m_subscription.reset();
    if (services)
        m_subscription = services->updates().offer().listen([this] { follow(); });
    follow();
}

void UpdateBanner::follow()
{
    // m_services is still null while the follower's own constructor runs; a call from there counts
    // as no offer.
    AppServices *services = m_services ? m_services->services() : nullptr;
    m_offer = services ? services->updates().offer().value() : std::nullopt;
    const bool shown = m_offer.has_value();
    const bool compact = m_screen && ScreenSizeContext::screenSize(this) == ScreenSize::compact;
    // With an offer in a compact window only the icon goes, which leaves its width to the message.
    m_icon->setVisible(shown && !compact);
    m_message->setVisible(shown);
    m_update->setVisible(shown);
    m_later->setVisible(shown);
    // No offer: no bar and no space.
    setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
    if (shown)
        retext();
    updateGeometry();
    update();
}

void UpdateBanner::retext()
{
    const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(this);
    // Without a catalogue the old texts stay; showEvent() tries again once the bar has its place
    // among the parents.
    if (!l10n || !m_offer)
        return;
    m_message->setText(l10n->updateAvailable(m_offer->version));
    m_update->setLabel(l10n->updateNow());
    m_later->setTooltipText(l10n->updateLater());
}

QCoro::Task<void> UpdateBanner::openDownload()
{
    // The offer stays until it is put away or withdrawn.
    AppServices *services = m_services ? m_services->services() : nullptr;
    if (!m_offer || !services)
        co_return;
    // The bar can be destroyed while the opener is awaited, so members are out of reach afterwards
    // until this pointer has been checked.
    QPointer<UpdateBanner> self(this);
    bool opened = false;
    try {
        opened = co_await services->opener().open(m_offer->url);
    } catch (const std::exception &error) {
        // A thrown failure leaves opened false and so ends in the same toast as an opener that
        // answers false.
        logFailure("UpdateBanner", error);
    }
    if (!self || opened)
        co_return;
    if (const AppLocalizations *l10n = WidgetScope<const AppLocalizations>::find(self))
        showToast(self, l10n->errGeneric(), ToastTone::error);
}

void UpdateBanner::dismiss()
{
    // m_offer isn't touched here; the bar changes only when the offer's listener runs follow().
    if (AppServices *services = m_services->services())
        services->updates().dismiss();
}

void UpdateBanner::paintEvent(QPaintEvent *)
{
    if (!m_offer)
        return;
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), colors.accentSoft);
    // The last pixel row, for example y = 39 at height 40, lies inside the bottom margin of 5,
    // clear of the row's widgets.
    p.fillRect(QRect(0, height() - 1, width(), 1), colors.divider);
}

void UpdateBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retext();
}

void UpdateBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    retext();
}

} // namespace velmora
