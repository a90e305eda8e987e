#include "core/widgets/views/user_avatar.h"

#include "core/format/number_format.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/images/net_photo.h"

#include <QPainter>

#include <algorithm>
#include <QtMath>

namespace velmora {

namespace {

// The initials, or the user icon when the name has none, on the muted box.
void paintLetters(QPainter &p, const QWidget &on, const QString &initials, int slot, double size, double radius)
{
    const AppColors &colors = AppThemeContext::colors(&on);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    p.fillPath(AppRadius::all(radius).path(box), colors.surfaceMuted);
    // surfaceMuted is close to every surface it sits on: a hairline in the border colour shows its edge.
    const QRectF edge = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.strokePath(AppRadius::all(std::max(0.0, radius - 0.5)).path(edge), QPen(colors.border, 1));
    if (initials.isEmpty()) {
        const double icon = 0.45 * size;
        AppIcon::paint(p, QRectF((size - icon) / 2, (size - icon) / 2, icon, icon), AppIcons::user, 1.7,
                       colors.textFaint, on.layoutDirection());
        return;
    }
    TextStyle style = AppTextStyles::body;
    style.size = 0.38 * size;
    style.weight = 700;
    p.setFont(style.font());
    p.setPen(colors.avatarPalette[size_t(slot)]);
    p.drawText(box, Qt::AlignCenter, initials);
}

// The letters as the placeholder of a photo that is still loading (or failed).
class AvatarLetters : public QWidget {
public:
    AvatarLetters(const QString &name, double size, double radius, QWidget *parent)
        : QWidget(parent), m_initials(initialsOf(name)), m_slot(UserAvatar::paletteSlot(name)), m_size(size),
          m_radius(radius)
    {
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintLetters(p, *this, m_initials, m_slot, m_size, m_radius);
    }

private:
    QString m_initials;
    int m_slot;
    double m_size;
    double m_radius;
};

} // namespace

int UserAvatar::paletteSlot(const QString &name)
{
    quint32 h = 7;
    for (const char32_t c : name.toUcs4())
        h = h * 31u + quint32(c);
    return int(h % 6u);
}

UserAvatar::UserAvatar(const QString &name, std::optional<QString> photo, double size, bool square, QWidget *parent)
    : QWidget(parent), m_name(name), m_photo(std::move(photo)), m_size(size), m_square(square)
{
    const int side = qCeil(size);
    setFixedSize(side, side);
    if (m_photo && !m_photo->isEmpty()) {
        m_letters = new AvatarLetters(name, size, radius(), this);
        m_photoView = new NetPhoto(m_photo, m_letters, this);
        m_photoView->setClip(AppRadius::all(radius()));
        m_photoView->setGeometry(0, 0, side, side);
    } else {
        // Drawn by the avatar itself: lists show many, and each view of its own costs.
        m_initials = initialsOf(name);
        m_slot = paletteSlot(name);
    }
    setAccessibleName(name);
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    if (m_photoView)
        return;
    QPainter p(this);
    paintLetters(p, *this, m_initials, m_slot, m_size, radius());
}

QSize UserAvatar::sizeHint() const
{
    const int side = qCeil(m_size);
    return QSize(side, side);
}

} // namespace velmora
