/*
 * Builds a centred column with an icon on a filled circle, a gap and a title. The title starts
 * empty and is filled through title(), while subclasses append further content through column().
 * The circle paints itself from colour roles looked up in the theme at each paint.
 */
#include "core/widgets/views/state_placeholder.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/display_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double circleSize = 48;
constexpr double iconSize = 22;

// The icon centred on a filled circle.
class IconCircle : public QWidget {
public:
    IconCircle(AppIcons icon, double stroke, QColor AppColors::*circle, QColor AppColors::*iconColor, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_stroke(stroke), m_circle(circle), m_iconColor(iconColor)
    {
        setFixedSize(int(circleSize), int(circleSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &colors = AppThemeContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.*m_circle);
        p.drawEllipse(QRectF(0, 0, circleSize, circleSize));
        // Centres the icon: (48 - 22) / 2 leaves 13 on each side.
        const QRectF box((circleSize - iconSize) / 2, (circleSize - iconSize) / 2, iconSize, iconSize);
        AppIcon::paint(p, box, m_icon, m_stroke, colors.*m_iconColor, layoutDirection());
    }

private:
    AppIcons m_icon;
    double m_stroke;
    QColor AppColors::*m_circle;
    QColor AppColors::*m_iconColor;
};

} // namespace

StatePlaceholder::StatePlaceholder(AppIcons icon, double stroke, QColor AppColors::*circle,
                                   QColor AppColors::*iconColor, const QMargins &padding, QWidget *parent)
    : QWidget(parent), m_icon(icon)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(0);
    // Makes the layout's minimum size the widget's own minimum, so the content cannot be squeezed
    // below it when space is short.
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
    m_column->addWidget(new IconCircle(icon, stroke, circle, iconColor, this), 0, Qt::AlignHCenter);
    m_column->addSpacing(14);
    m_title = new DisplayText(QString(), AppTextStyles::bodyLarge.withWeight(600), &AppColors::textBody, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_column->addWidget(m_title, 0, Qt::AlignHCenter);
    // Maximum makes the height hint an upper limit, so spare height in a parent layout does not
    // stretch the column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

} // namespace velmora
