/*
 * Draws a pill with an optional icon and a label, both in the tone's foreground colour. sizeHint()
 * asks for room for the full label, while labelSpace() and shownLabel() work back from the actual
 * width to what fits. Painting uses the same paddings, icon size and gap as the measuring methods,
 * so a change to the arrangement has to be made in all of them.
 */
#include "core/widgets/views/status_badge.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace velmora {

QString enumText(BadgeTone tone)
{
    // Indexed by the enum value, so the order must match the declaration of BadgeTone, and a new
    // tone needs an entry here.
    static const char *const names[] = {"neutral", "accent", "success", "warning", "danger", "info"};
    return QStringLiteral("BadgeTone.") + QLatin1String(names[int(tone)]);
}

BadgeToneColors BadgeToneColors::of(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::neutral:
        return {&AppColors::surfaceMuted, &AppColors::textMuted};
    case BadgeTone::accent:
        return {&AppColors::accentSoft, &AppColors::accentText};
    case BadgeTone::success:
        return {&AppColors::successSoft, &AppColors::success};
    case BadgeTone::warning:
        return {&AppColors::warningSoft, &AppColors::warning};
    case BadgeTone::danger:
        return {&AppColors::dangerSoft, &AppColors::dangerText};
    case BadgeTone::info:
        return {&AppColors::infoSoft, &AppColors::info};
    }
    // Reached only by a value outside the enumerators, which then gets the neutral colours.
    return {&AppColors::surfaceMuted, &AppColors::textMuted};
}

StatusBadge::StatusBadge(const QString &label, BadgeTone tone, std::optional<AppIcons> icon, QWidget *parent)
    : QWidget(parent), m_label(label), m_tone(tone), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QFont StatusBadge::labelFont() const
{
    return AppTextStyles::caption.withWeight(600).font();
}

double StatusBadge::labelSpace() const
{
    // With an icon at width 100 this gives 100 - 20 - 18 = 62. It goes negative when the badge is
    // narrower than its padding and icon, so shownLabel() clamps it at 0.
    return width() - 2 * paddingX - (m_icon ? iconSize + gap : 0);
}

QString StatusBadge::shownLabel() const
{
    // The half pixel keeps a label that just fits from being cut over a fractional difference.
    return QFontMetricsF(labelFont()).elidedText(m_label, Qt::ElideRight, std::max(0.0, labelSpace()) + 0.5);
}

QSize StatusBadge::sizeHint() const
{
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    return QSize(qCeil(2 * paddingX + (m_icon ? iconSize + gap : 0) + text), int(pillHeight));
}

QSize StatusBadge::minimumSizeHint() const
{
    // Leaves out the label, which can be elided: 38 wide with an icon, 20 without.
    return QSize(qCeil(2 * paddingX + (m_icon ? iconSize + gap : 0)), int(pillHeight));
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const BadgeToneColors tone = BadgeToneColors::of(m_tone);
    const QColor foreground = colors.*tone.foreground;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill keeps its height and is centred when the widget is taller.
    const QRectF pill(0, (height() - pillHeight) / 2, width(), pillHeight);
    p.fillPath(AppRadius::all(12).path(pill), colors.*tone.background);

    // Laid out left to right, mirrored in right-to-left text.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = paddingX;
    if (m_icon) {
        // x counts from the leading edge. At width 100 the icon starts at 10, or at 100 - 10 - 13
        // = 77 in right-to-left text.
        const QRectF box(rtl ? width() - x - iconSize : x, pill.center().y() - iconSize / 2, iconSize, iconSize);
        AppIcon::paint(p, box, *m_icon, 2, foreground, layoutDirection());
        x += iconSize + gap;
    }
    const QString shown = shownLabel();
    const double w = QFontMetricsF(labelFont()).horizontalAdvance(shown);
    // One pixel wider than measured, so that rounding does not clip the last glyph.
    const QRectF text(rtl ? width() - x - w : x, pill.top(), w + 1, pillHeight);
    p.setFont(labelFont());
    p.setPen(foreground);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

} // namespace velmora
