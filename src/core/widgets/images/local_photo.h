#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace velmora {

// An image that fills its box (cover: scaled to fill, the overflow cut evenly) inside rounded
// corners, on a muted box that shows alone when there is no image (a file that did not decode).
class LocalPhoto : public QWidget {
    Q_OBJECT
public:
    explicit LocalPhoto(QImage image, double radius, QWidget *parent = nullptr);

    // A local file decoded already scaled so that it just covers `cover` (a huge picture costs no
    // more than what is shown); a null image when it cannot be read.
    static QImage readCovering(const QString &path, const QSize &cover);

    bool hasImage() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    double m_radius;
};

} // namespace velmora
