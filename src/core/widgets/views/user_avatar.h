#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

class NetPhoto;

// A user's photo, or up to two initials coloured by the user name on a muted box; a circle,
// or a rounded square. The colour slot of a name is the same on every screen and in both themes.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(const QString &name, std::optional<QString> photo = std::nullopt, double size = 32,
               bool square = false, QWidget *parent = nullptr);

    // The palette slot of a name: a 31-multiplier hash of its code points from 7, modulo 2^32, then modulo 6.
    static int paletteSlot(const QString &name);

    QString name() const { return m_name; }
    std::optional<QString> photo() const { return m_photo; }
    double avatarSize() const { return m_size; }
    bool isSquare() const { return m_square; }
    double radius() const { return m_size * (m_square ? 0.3 : 0.5); }
    // The photo view when there is a photo address, else null.
    NetPhoto *netPhoto() const { return m_photoView; }
    // The photo's placeholder with the letters; null without a photo, when the avatar draws them.
    QWidget *letters() const { return m_letters; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    std::optional<QString> m_photo;
    double m_size;
    bool m_square;
    QWidget *m_letters = nullptr;
    NetPhoto *m_photoView = nullptr;
    QString m_initials;
    int m_slot = 0;
};

} // namespace velmora
