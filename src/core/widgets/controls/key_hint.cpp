/*
 * Measures and paints a key cap at a fixed size in the micro text style. sizeHint adds one row for
 * the shadow and paintEvent takes it off again, so the two must change together.
 */
#include "core/widgets/controls/key_hint.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace velmora {

KeyHint::KeyHint(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label is painted by hand, so assistive tools learn it from this name.
    setAccessibleName(label);
}

QSize KeyHint::sizeHint() const
{
    const double text = QFontMetricsF(AppTextStyles::micro.font()).horizontalAdvance(m_label);
    // One more below for the shadow.
    return QSize(qCeil(text + 2 * paddingX), qCeil(AppTextStyles::micro.lineHeight() + 2 * paddingY + 1));
}

void KeyHint::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(0, 0, width(), height() - 1);
    const BorderRadius radius = AppRadius::all(6);
    // The shadow is the same shape one lower; the cap drawn next covers all but its bottom edge.
    p.fillPath(radius.path(cap.translated(0, 1)), colors.track);
    p.fillPath(radius.path(cap), colors.surfaceAlt);
    p.setFont(AppTextStyles::micro.font());
    p.setPen(colors.textFaint);
    p.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, m_label);
}

} // namespace velmora
