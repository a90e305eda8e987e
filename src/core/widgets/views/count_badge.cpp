/*
 * Paints a short text on a filled pill, in the accent colour when active. The width follows the
 * measured text, so a change of text or state asks for new geometry as well as a repaint, while
 * equal values are ignored.
 */
#include "core/widgets/views/count_badge.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace velmora {

CountBadge::CountBadge(const QString &text, double size, bool active, QWidget *parent)
    : QWidget(parent), m_text(text), m_size(size), m_active(active)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void CountBadge::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CountBadge::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The weight switches between 600 and 700, which can change the text's width.
    updateGeometry();
    update();
}

QFont CountBadge::font() const
{
    TextStyle style = AppTextStyles::caption;
    style.size = 12;
    style.weight = m_active ? 700 : 600;
    return style.font();
}

QSize CountBadge::sizeHint() const
{
    const double text = QFontMetricsF(font()).horizontalAdvance(m_text);
    // The hint is never narrower than high: with a size of 20, and were paddingX 6, text 7 wide
    // would stay at 20 and text 21 wide would give 33.
    return QSize(qCeil(std::max(m_size, text + 2 * paddingX)), qCeil(m_size));
}

void CountBadge::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, (height() - m_size) / 2, width(), m_size);
    // Half the height as radius makes a circle when the width equals m_size, and a pill when it is
    // wider.
    p.fillPath(AppRadius::all(m_size / 2).path(box), m_active ? colors.accent : colors.surfaceAlt);
    p.setFont(font());
    p.setPen(m_active ? QColor(Qt::white) : colors.textSecondary);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace velmora
