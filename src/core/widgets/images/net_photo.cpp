/*
 * Shows an image from the NetImageCache above it, and a placeholder while there is none. The first
 * show starts _load(), which hands the address to the coroutine _fetch(); its result reaches
 * _setImage() and then the paint. m_requested remembers that a load was started, so whatever needs
 * a new one clears it first.
 */
#include "core/widgets/images/net_photo.h"

#include "core/debug_log.h"
#include "core/widgets/images/net_image_cache.h"

#include <QPainter>

namespace velmora {

NetPhoto::NetPhoto(std::optional<QString> address, QWidget *placeholder, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_placeholder(placeholder)
{
    if (placeholder) {
        placeholder->setParent(this);
        placeholder->setGeometry(rect());
    }
}

void NetPhoto::setAddress(std::optional<QString> address)
{
    if (address == m_address)
        return;
    m_address = std::move(address);
    // Cleared even while hidden, so that the next show loads the new address.
    m_requested = false;
    _setImage({});
    if (isVisible())
        _load();
}

void NetPhoto::setClip(const BorderRadius &radius)
{
    m_clip = radius;
    update();
}

void NetPhoto::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_requested)
        _load();
}

void NetPhoto::setCredentials(bool on)
{
    if (on == m_credentials)
        return;
    m_credentials = on;
    // Before the first load the flag is merely stored; afterwards the image is asked for again
    // with the new setting.
    if (m_requested) {
        m_requested = false;
        _load();
    }
}

void NetPhoto::_load()
{
    m_requested = true;
    if (!_wanted())
        return;
    auto fetch = _fetch(*m_address);
    Q_UNUSED(fetch); // runs on by itself
}

QCoro::Task<void> NetPhoto::_fetch(QString address)
{
    NetImageCache *cache = NetImageCache::of(this);
    if (!cache) {
        logFailure("NetPhoto", QStringLiteral("no image cache above this view"));
        co_return;
    }
    // Connected once per view; the handler reads m_address when it runs, so it follows later
    // address changes.
    if (!m_updates)
        m_updates = connect(cache, &NetImageCache::updated, this, [this](const QString &key) {
            if (m_address && key == *m_address) {
                m_requested = false;
                _load();
            }
        });
    // The view can be destroyed while the coroutine waits, so members are touched only after this
    // pointer is checked.
    QPointer<NetPhoto> self(this);
    QImage image;
    try {
        NetImageRequest request;
        request.address = address;
        request.credentials = m_credentials;
        auto task = cache->image(std::move(request));
        image = co_await std::move(task);
    } catch (const std::exception &) {
        // The placeholder stays.
    }
    // A late answer for an address that has since been replaced is dropped.
    if (!self || self->m_address != address)
        co_return;
    // After a failure the image is null here, which brings the placeholder back.
    self->_setImage(image);
}

void NetPhoto::_setImage(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    if (m_placeholder)
        m_placeholder->setVisible(m_image.isNull());
    update();
}

void NetPhoto::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_placeholder)
        m_placeholder->setGeometry(rect());
    m_scaled = QPixmap();
}

void NetPhoto::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    // The pixmap is kept in device pixels until size or ratio changes. A 400x200 image in a
    // 100x100 box at ratio 2 has target 200x200, scales to 400x200 and is cropped from x = 100.
    if (m_scaled.isNull() || m_scaled.size() != target) {
        // Cover: the image fills the box, the overflow cut evenly on both sides.
        const QImage scaled = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
                         target.width(), target.height());
        m_scaled = QPixmap::fromImage(scaled.copy(crop));
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_clip != BorderRadius{})
        p.setClipPath(m_clip.path(QRectF(rect())));
    p.drawPixmap(0, 0, m_scaled);
}

} // namespace velmora
