/*
 * Paints one usage line: a label, the used amount against its limit, and a bar below for the
 * share. Reaching the limit switches both the amounts and the bar to the danger colours. With an
 * action the widget also shows a chevron and asks for at least the minimum click height. sizeHint
 * and paintEvent each add up the same content height, so a change to one must be made in the
 * other.
 */
#include "features/settings/presentation/usage_bar.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/presentation/share_bar.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

constexpr double chevronSize = 14;
constexpr double chevronGap = 4;
constexpr double amountsGap = 12;

QFont labelFont()
{
    return AppTextStyles::small.font();
}
QFont amountsFont()
{
    return AppTextStyles::small.withWeight(600).font();
}
double lineHeight()
{
    return std::ceil(AppTextStyles::small.size * AppTextStyles::small.height);
}

} // namespace

UsageBar::UsageBar(const QString &label, qint64 used, std::optional<qint64> limit, bool bytes, Action action, QWidget *parent)
    : Pressable(parent), m_label(label), m_used(used), m_limit(limit), m_bytes(bytes)
{
    setAction(std::move(action));
    // Composed once, from the members initialised above, for example "Files 3 / 10".
    setAccessibleLabel(label + u' ' + amounts());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Without a limit this is false, while a limit of 0 counts as reached with nothing used.
bool UsageBar::limitReached() const
{
    return m_limit && m_used >= *m_limit;
}

double UsageBar::share() const
{
    return ShareBar::shareOf(m_used, m_limit);
}

// A count of 3 gives "3 / 10", or "3 / ∞" without a limit; with m_bytes set the numbers go through
// formatBytes.
QString UsageBar::amounts() const
{
    const auto write = [this](qint64 n) { return m_bytes ? formatBytes(double(n)) : QString::number(n); };
    return write(m_used) + QStringLiteral(" / ") + (m_limit ? write(*m_limit) : QStringLiteral("∞"));
}

QColor AppColors::*UsageBar::amountsRole() const
{
    return limitReached() ? &AppColors::dangerText : &AppColors::text;
}

QColor AppColors::*UsageBar::fillRole() const
{
    return limitReached() ? &AppColors::danger : &AppColors::accent;
}

QSize UsageBar::sizeHint() const
{
    const double content = lineHeight() + lineGap + barHeight;
    const double h = hasAction() ? std::max(minClickHeight, content) : content;
    return QSize(240, int(std::ceil(h)));
}

QSize UsageBar::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void UsageBar::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double content = lineHeight() + lineGap + barHeight;
    // Centres the content when the widget is taller than it, as with minClickHeight.
    const double top = (bounds.height() - content) / 2;

    // Positions are worked out as for left to right, from the right edge inwards, and
    // paint::visual gets the direction for each rectangle. With an action, a width of 240 leaves
    // end at 222; amounts 60 wide then start at 162, and the label gets 150.
    double end = bounds.width();
    if (hasAction()) {
        const QRectF chevron(end - chevronSize, top + (lineHeight() - chevronSize) / 2, chevronSize, chevronSize);
        AppIcon::paint(p, paint::visual(direction, bounds, chevron), AppIcons::chevronRight, 1.8, colors.textMuted,
                       direction);
        end -= chevronSize + chevronGap;
    }
    // The amounts are numbers: always left to right, whatever the language.
    const QString text = amounts();
    const double amountsWidth = std::ceil(paint::textWidth(amountsFont(), text));
    const QRectF amountsRect(end - amountsWidth, top, amountsWidth, lineHeight());
    p.setLayoutDirection(Qt::LeftToRight);
    paint::elidedLine(p, paint::visual(direction, bounds, amountsRect), text, amountsFont(), colors.*amountsRole(),
                      Qt::AlignLeft);
    p.setLayoutDirection(direction);
    // In a narrow widget the amounts keep their width and the label gives way, down to 0 but not
    // to a negative width.
    const QRectF labelRect(0, top, std::max(0.0, amountsRect.left() - amountsGap), lineHeight());
    paint::elidedLine(p, paint::visual(direction, bounds, labelRect), m_label, labelFont(), colors.textSecondary,
                      direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    const QRectF track(0, top + lineHeight() + lineGap, bounds.width(), barHeight);
    paintShareBar(p, bounds, track, barHeight / 2, share(), colors.*fillRole(), colors.surfaceMuted, direction);
}

} // namespace velmora
