/*
 * Shows a chat image as a fixed box in the message and, on a click, as an overlay covering the
 * whole window. The box resolves its address once it is polished, while the overlay gets a
 * resolved address and loads the image itself through the image cache. Every zoom, pan and reset
 * ends in one transform, which painting applies to the fitted image. Opening is a coroutine that
 * stays suspended until the overlay reports its close, either after the fade out or from its
 * destructor.
 */
#include "features/messages/presentation/chat_image.h"

#include "core/debug_log.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/images/net_image_cache.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/messages/presentation/chat_format.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double minImageWidth = 120;
constexpr double defaultRatio = 4.0 / 3.0;
// A box at most four times as high as wide: a server's 1 × 10 000 must not make a row a million pixels high.
constexpr double minRatio = 0.25;
constexpr double barHeight = 56;

class MutedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(AppRadius::all(14).path(QRectF(rect())), AppThemeContext::colors(this).surfaceMuted);
    }
};

// Viewers in the order they were opened, shared by the whole program. The constructor appends and
// the destructor removes, so the last entry is the newest.
QList<QPointer<ImageViewer>> &openViewers()
{
    static QList<QPointer<ImageViewer>> viewers;
    return viewers;
}

} // namespace

// --- ChatImage

QSizeF ChatImage::boxSize(std::optional<qint64> width, std::optional<qint64> height, double maxWidth)
{
    double ratio = defaultRatio;
    if (width && height && *width >= 1 && *height >= 1)
        ratio = double(*width) / double(*height);
    // Applied before the width is chosen, so the height is at most four times the final width. A 1
    // × 10 000 image gets ratio 0.25, width 120 and height 480.
    ratio = std::max(ratio, minRatio);
    double shown = maxWidth;
    if (width && *width >= 1 && double(*width) < shown)
        shown = double(*width);
    // The lower bound comes last and therefore wins over both the image's own width and a maxWidth
    // below 120.
    shown = std::max(shown, minImageWidth);
    return QSizeF(shown, shown / ratio);
}

ChatImage::ChatImage(QString url, QString label, std::optional<qint64> width, std::optional<qint64> height,
                     double maxWidth, QWidget *parent)
    : Pressable(parent), m_url(std::move(url)), m_label(std::move(label)), m_box(boxSize(width, height, maxWidth))
{
    setAccessibleLabel(m_label);
    setFixedSize(sizeHint());
    m_photo = new NetPhoto(std::nullopt, new MutedBox, this);
    m_photo->setCredentials(true); // the cache sends them to the API origin only
    m_photo->setClip(AppRadius::all(14));
    m_photo->setGeometry(rect());
    // The photo covers the whole box, so without this it would take the clicks meant for the
    // pressable under it.
    m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAction([this] {
        // A lambda without captures whose values are parameters: they are copied into the
        // coroutine's frame and so outlive the action and this widget. Nobody awaits the task, so
        // a failure has to be logged here.
        [](QWidget *context, QString url, QString label) -> QCoro::Task<void> {
            try {
                co_await showImageViewer(context, std::move(url), std::move(label));
            } catch (const std::exception &e) {
                logFailure("ChatImage", e);
            }
        }(this, m_url, m_label);
    });
}

bool ChatImage::event(QEvent *event)
{
    // The address needs the services' API origin, found once the image is in the view tree.
    if (event->type() == QEvent::Polish && !m_photo->address()) {
        // An address that cannot be resolved leaves the photo without one, and the next polish
        // tries again.
        const QString address = absoluteUrl(this, m_url);
        if (!address.isEmpty())
            m_photo->setAddress(address);
    }
    return Pressable::event(event);
}

QSize ChatImage::sizeHint() const
{
    return QSize(int(std::round(m_box.width())), int(std::round(m_box.height())));
}

// --- ImageViewer

ImageViewer::ImageViewer(QString address, QString label, QWidget *host)
    : QWidget(host), m_address(std::move(address)), m_label(std::move(label)), m_host(host),
      m_opacity(this, std::chrono::milliseconds(200), 0)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(host->rect());
    host->installEventFilter(this);
    openViewers().append(this);

    m_bar = new QWidget(this);
    auto *close = new AppIconButton(AppIcons::x, L10nContext::l10n(this).close(), [this] { this->close(); },
                                    AppIconButtonVariant::ghost, m_bar);
    close->setIconColor(QColor(Qt::white));
    close->setObjectName(QStringLiteral("viewerClose"));
    m_spinner = new LoadingSpinner(28, 2.4, this);
    m_spinner->setPalette(QPalette(Qt::white));
    placeBar();

    // Read before setFocus below, which would otherwise make the viewer its own previous focus.
    m_previousFocus = QApplication::focusWidget();
    // The bar and the spinner must exist by now: showing delivers the resize event held back since
    // setGeometry, and resizeEvent calls placeBar, which uses both.
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_opacity.animateTo(1);
    // Comes last because without a cache or an address load runs to its end at once and hides the
    // spinner.
    load(true);
}

ImageViewer::~ImageViewer()
{
    openViewers().removeAll(this);
    // Gone with its host: whoever waits for it still hears of the close.
    if (onClosed)
        std::exchange(onClosed, {})();
}

// Searches from the newest viewer back and skips one that is fading out, so a closing viewer no
// longer counts as open.
ImageViewer *ImageViewer::current(const QWidget *view)
{
    const QWidget *host = overlayHost(view);
    for (auto it = openViewers().crbegin(); it != openViewers().crend(); ++it)
        if (*it && (*it)->m_host == host && !(*it)->m_closing)
            return *it;
    return nullptr;
}

QCoro::Task<void> ImageViewer::load(bool credentials)
{
    // The viewer can be destroyed while the cache is still fetching, so members are touched after
    // the await only if this pointer still holds.
    QPointer<ImageViewer> self(this);
    NetImageCache *cache = NetImageCache::of(this);
    QImage image;
    // Stays true when there is no cache, no address or an exception; a null image from the cache
    // counts as a failure too.
    bool failed = true;
    if (cache && !m_address.isEmpty()) {
        NetImageRequest request;
        request.address = m_address;
        request.credentials = credentials;
        try {
            image = co_await cache->image(std::move(request));
            failed = image.isNull();
        } catch (const std::exception &e) {
            logFailure("ImageViewer", e);
        }
    }
    if (!self)
        co_return;
    m_loading = false;
    m_failed = failed;
    m_image = image;
    m_spinner->hide();
    update();
}

void ImageViewer::placeBar()
{
    m_bar->setGeometry(0, 0, width(), int(barHeight));
    if (auto *close = m_bar->findChild<AppIconButton *>()) {
        const QSize s = close->sizeHint();
        // The button sits 8 pixels from the trailing edge. In an 800 pixel window a 40 pixel
        // button starts at 752, or at 8 in right-to-left.
        const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - s.width() - 8;
        close->setGeometry(x, (int(barHeight) - s.height()) / 2, s.width(), s.height());
    }
    const QSize spin = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - spin.width()) / 2, (height() - spin.height()) / 2, spin.width(), spin.height());
}

// The untransformed place of the image, centred and scaled up as well as down. A 1000 × 500 image
// in an 800 × 600 page becomes 800 × 400 at (0, 100).
QRectF ImageViewer::fitted() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(QWidget::size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QRectF ImageViewer::imageRect() const
{
    return m_transform.mapRect(fitted());
}

QTransform ImageViewer::bounded(QTransform t) const
{
    // One number stands for the whole scale, since the transforms built here scale both axes alike
    // and never rotate. Below 1, or not finite, the view falls back to the plain fitted image.
    double scale = t.m11();
    if (scale < 1 || !std::isfinite(scale))
        return QTransform();
    if (scale > maxScale) {
        // Shrink back to the limit about the page's centre.
        const QPointF c(width() / 2.0, height() / 2.0);
        // At scale 12 the factor is 0.5, which halves every distance from the centre and lands
        // exactly on 6.
        const double f = maxScale / scale;
        t = t * QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(f, f) * QTransform::fromTranslate(c.x(), c.y());
        scale = maxScale;
    }
    // The page may not move past the image: pan only within the scaled page.
    const double dx = std::clamp(t.dx(), width() * (1 - scale), 0.0);
    // The scale is at least 1 here, so the lower bound is never above 0, as std::clamp requires. A
    // page 600 high at scale 2 allows offsets from -600 to 0.
    const double dy = std::clamp(t.dy(), height() * (1 - scale), 0.0);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

void ImageViewer::setTransform(const QTransform &transform)
{
    m_transform = bounded(transform);
    update();
}

void ImageViewer::zoomAbout(const QPointF &point, double factor)
{
    // Qt applies the left factor first: move the point to the origin, scale, move it back. The
    // existing transform comes before all three, so the point is meant in page coordinates.
    const QTransform about = QTransform::fromTranslate(-point.x(), -point.y()) * QTransform::fromScale(factor, factor)
        * QTransform::fromTranslate(point.x(), point.y());
    setTransform(m_transform * about);
}

void ImageViewer::close()
{
    if (m_closing)
        return;
    // Set before anything else so that a second Escape or click during the fade does not start
    // another one.
    m_closing = true;
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // The fade out is shorter than the fade in.
    auto fade = std::make_shared<AnimatedValue>(this, std::chrono::milliseconds(150), m_opacity.value());
    // The callback is emptied before it runs, so the destructor that follows deleteLater does not
    // report the close a second time.
    auto finish = [this] {
        if (onClosed)
            std::exchange(onClosed, {})();
        deleteLater();
    };
    // The callback holds the fade, which therefore outlives this method. The close is reported
    // only when the value has reached 0 and the animation has stopped.
    fade->setOnStep([this, fade, finish] {
        m_opacity.jumpTo(fade->value());
        if (fade->value() <= 0 && !fade->isRunning())
            finish();
    });
    fade->animateTo(0);
    // An animation that ends at once may not have called the step, so the end is handled here. If
    // it did, a second finish changes nothing: onClosed is already empty and the deletion is
    // already scheduled.
    if (!fade->isRunning()) {
        fade->setOnStep({});
        finish();
    }
}

bool ImageViewer::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change, not a total: 0.05 enlarges the current view by 5
            // percent.
            zoomAbout(gesture->position(), 1 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

bool ImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        // The offsets were measured in pixels of the old page size, so zoom and pan start over.
        m_transform = QTransform();
    }
    return QWidget::eventFilter(watched, event);
}

void ImageViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    event->accept(); // nothing reaches the page under the viewer
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_lastTap = event->position();
    if (m_transform.isIdentity()) {
        // q → 2.5 q − 1.5 p: the tapped point stays where it is.
        const QPointF p = m_lastTap;
        // A tap at (100, 40) gives offsets -150 and -60, and 2.5 × 100 - 150 is 100 again. For a
        // point inside the page these offsets already lie within what bounded allows.
        m_transform = QTransform(doubleTapScale, 0, 0, doubleTapScale, -(doubleTapScale - 1) * p.x(),
                                 -(doubleTapScale - 1) * p.y());
    } else {
        m_transform = QTransform();
    }
    update();
}

void ImageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position();
    event->accept();
}

void ImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom && !m_transform.isIdentity()) {
        const QPointF delta = event->position() - *m_dragFrom;
        // The start moves along with the pointer, so each step adds only the latest movement, and
        // after pushing against an edge the image follows at once when the drag turns back.
        m_dragFrom = event->position();
        setTransform(m_transform * QTransform::fromTranslate(delta.x(), delta.y()));
    }
    event->accept();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragFrom.reset();
    event->accept();
}

void ImageViewer::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120, so one notch zooms by 1.2, two by 1.44, and one back undoes one
    // forward. Finer wheels give fractions, and a purely horizontal turn gives 0.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAbout(event->position(), std::pow(1.2, steps));
    event->accept();
}

void ImageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity.value());
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        p.save();
        // Combined with the painter's own transform instead of replacing it; the restore below
        // keeps the bar and its label unscaled.
        p.setTransform(m_transform, true);
        p.drawImage(fitted(), m_image);
        p.restore();
    } else if (m_failed) {
        QFont font = AppTextStyles::body.font();
        p.setFont(font);
        p.setPen(Qt::white);
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(layoutDirection());
        p.drawText(QRectF(rect()).adjusted(24, 0, -24, 0), L10nContext::l10n(this).chatImageFailed(), option);
    }
    // The bar over the top edge: the label on a gradient, beside the close button.
    QLinearGradient shade(0, 0, 0, barHeight);
    shade.setColorAt(0, QColor(0, 0, 0, 153));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, width(), barHeight), shade);
    const QFont labelFont = AppTextStyles::bodyLarge.withWeight(600).font();
    p.setFont(labelFont);
    p.setPen(Qt::white);
    // Leaves 16 pixels at the leading edge and 60 for the close button: 724 of 800. In
    // right-to-left the button is on the left, so the text starts at 60.
    const double textW = std::max(0.0, width() - 16.0 - 60.0);
    const double x = layoutDirection() == Qt::RightToLeft ? 60 : 16;
    QTextOption option(Qt::AlignLeading | Qt::AlignVCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(x, 0, textW, barHeight), QFontMetricsF(labelFont).elidedText(m_label, Qt::ElideRight, textW), option);
}

// --- showImageViewer

namespace {

// Shared by the waiting coroutine and the viewer's callback, so neither depends on the other's
// lifetime.
struct ViewerWait {
    bool done = false;
    std::coroutine_handle<> waiter;
};

struct ViewerAwaiter {
    std::shared_ptr<ViewerWait> wait;
    // When the viewer has closed before the await, the coroutine goes straight on; otherwise its
    // handle is stored for onClosed to resume.
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> showImageViewer(QWidget *context, QString url, QString label)
{
    QWidget *host = overlayHost(context);
    auto wait = std::make_shared<ViewerWait>();
    // The host owns the viewer, not this coroutine. An address that did not resolve arrives empty
    // and ends in the viewer's failure text.
    auto *viewer = new ImageViewer(absoluteUrl(context, url), std::move(label), host);
    viewer->onClosed = [wait] {
        // Set before resuming, and the handle is taken out so it is resumed once. The code after
        // the await can run inside the viewer's destructor, so it must not use the viewer.
        wait->done = true;
        if (auto h = std::exchange(wait->waiter, nullptr))
            h.resume();
    };
    // Awaited from a local: g++ 12 destroys a temporary awaiter twice.
    ViewerAwaiter awaiter{wait};
    co_await awaiter;
}

} // namespace velmora
