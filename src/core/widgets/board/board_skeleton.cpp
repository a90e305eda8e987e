#include "core/widgets/board/board_skeleton.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QtMath>

namespace velmora {

namespace {
constexpr double skeletonRow = 52;
constexpr double skeletonGap = 2;
constexpr int skeletonRows = 6;
} // namespace

BoardSkeleton::BoardSkeleton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF BoardSkeleton::captionBar() const
{
    // From the start edge to 200 before the end edge, inside the padding.
    const double w = std::max(0.0, width() - 32.0 - 200);
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 16 - w : 16;
    return QRectF(x, 12, w, 18);
}

std::vector<std::pair<QRectF, QRectF>> BoardSkeleton::rows() const
{
    std::vector<std::pair<QRectF, QRectF>> result;
    // The rows start at 44, below the caption bar, and follow each other every 54 pixels: 44, 98,
    // 152 and so on.
    double y = 12 + 18 + 14;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < skeletonRows; ++i) {
        const QRectF row(16, y, width() - 32, skeletonRow);
        const double inner = row.width() - 28;
        const double w = inner * barFraction(i);
        const QRectF bar(rtl ? row.right() - 14 - w : row.left() + 14, row.center().y() - 6, w, 12);
        result.emplace_back(row, bar);
        y += skeletonRow + skeletonGap;
    }
    return result;
}

QSize BoardSkeleton::sizeHint() const
{
    return QSize(400, qCeil(12 + 18 + 14 + skeletonRows * (skeletonRow + skeletonGap) + 16));
}

void BoardSkeleton::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(AppRadius::all(6).path(captionBar()), c.track);
    for (const auto &[row, bar] : rows()) {
        p.fillPath(AppRadius::all(10).path(row), c.surface);
        p.fillPath(AppRadius::all(6).path(bar), c.track);
    }
}

} // namespace velmora
