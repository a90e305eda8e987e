#pragma once

// Images of the chat: the box of a message's image or a document preview, and the full-window
// viewer that both open.

#include "core/widgets/controls/pressable.h"
#include "core/widgets/paint/animation.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>

namespace velmora {

class NetPhoto;

// The box of an image: at its ratio (4:3 when the size is unknown; never more than four times as
// high as wide), maxWidth wide or its own width when smaller, never below 120. It fills the box
// (cover), shows a muted area while it loads or when it fails, and opens the viewer on a click.
class ChatImage : public Pressable {
    Q_OBJECT
public:
    ChatImage(QString url, QString label, std::optional<qint64> width, std::optional<qint64> height, double maxWidth,
              QWidget *parent = nullptr);

    // The box's size for the given image size and width bound.
    static QSizeF boxSize(std::optional<qint64> width, std::optional<qint64> height, double maxWidth);

    QString url() const { return m_url; }
    QString label() const { return m_label; }
    NetPhoto *photo() const { return m_photo; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;

private:
    QString m_url;
    QString m_label;
    QSizeF m_box;
    NetPhoto *m_photo;
};

// The full-window viewer of one image: black, the image fitted inside, zoom from 1 to 6 (wheel,
// pinch), pan, a double click zooming 2.5× about its point or back, the label and a close button
// on top; Escape closes. An overlay of the window, never a nested event loop.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    ImageViewer(QString address, QString label, QWidget *host);
    ~ImageViewer() override;

    static constexpr double maxScale = 6;
    static constexpr double doubleTapScale = 2.5;

    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    QString label() const { return m_label; }
    // The image's rectangle, fitted and then transformed.
    QRectF imageRect() const;
    void close();
    bool isClosing() const { return m_closing; }

    // Called once when the viewer has closed.
    std::function<void()> onClosed;

    // The viewer above view that is open now, null when none is.
    static ImageViewer *current(const QWidget *view);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QCoro::Task<void> load(bool credentials);
    QRectF fitted() const;
    // Keeps the scale within 1..6 and the image over the page.
    QTransform bounded(QTransform transform) const;
    void zoomAbout(const QPointF &point, double factor);
    void placeBar();

    QString m_address;
    QString m_label;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_previousFocus;
    QImage m_image;
    QTransform m_transform;
    QPointF m_lastTap;
    std::optional<QPointF> m_dragFrom;
    bool m_loading = true;
    bool m_failed = false;
    bool m_closing = false;
    AnimatedValue m_opacity;
    QWidget *m_bar = nullptr;
    QWidget *m_spinner = nullptr;
};

// Opens the viewer on a path or address of the service (credentials go to the API origin only)
// and completes when it closes.
QCoro::Task<void> showImageViewer(QWidget *context, QString url, QString label);

} // namespace velmora
