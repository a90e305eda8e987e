#pragma once

#include "core/theme/app_radius.h"

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmora {

// A network image that fills its box (cover: scaled to fill, the overflow cut evenly), kept in
// the NetImageCache above it under its address, fetched without extra request headers (the
// session's credentials only when asked for). The
// placeholder shows while the image loads and instead of it when loading fails; without an
// address only the placeholder shows.
class NetPhoto : public QWidget {
    Q_OBJECT
public:
    NetPhoto(std::optional<QString> address, QWidget *placeholder, QWidget *parent = nullptr);

    std::optional<QString> address() const { return m_address; }
    void setAddress(std::optional<QString> address);
    QWidget *placeholder() const { return m_placeholder; }
    // An image of the user's (a chat or task image): the cache adds the session's credentials,
    // which go to the API origin only. Off for avatars and other public images.
    void setCredentials(bool on);
    bool credentials() const { return m_credentials; }
    // The image is drawn inside these corners (antialiased).
    void setClip(const BorderRadius &radius);
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool _wanted() const { return m_address && !m_address->isEmpty(); }
    void _load();
    QCoro::Task<void> _fetch(QString address);
    void _setImage(const QImage &image);
    void _follow();

    std::optional<QString> m_address;
    QPointer<QWidget> m_placeholder;
    BorderRadius m_clip;
    QImage m_image;
    QPixmap m_scaled;
    bool m_requested = false;
    bool m_credentials = false;
    QMetaObject::Connection m_updates;
};

} // namespace velmora
