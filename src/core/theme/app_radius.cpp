/*
 * Turns a rectangle and four corner radii into one closed clockwise outline, after shrinking radii
 * that do not fit.
 */
#include "core/theme/app_radius.h"

#include <algorithm>

namespace velmora {

QPainterPath BorderRadius::path(const QRectF &rect) const
{
    QPainterPath p;
    const QRectF r = rect.normalized();
    // Shrink all corners by one factor, so neighbouring corners never overlap.
    double scale = 1;
    // A side of 10 with radii 8 and 8 gives 10 / 16 = 0.625, so both become 5. The smallest factor
    // of the four sides wins.
    auto fit = [&](double side, double a, double b) {
        if (a + b > side && a + b > 0)
            scale = std::min(scale, side / (a + b));
    };
    fit(r.width(), topLeft, topRight);
    fit(r.width(), bottomLeft, bottomRight);
    fit(r.height(), topLeft, bottomLeft);
    fit(r.height(), topRight, bottomRight);
    // Negative radii count as square corners.
    const double tl = std::max(0.0, topLeft * scale), tr = std::max(0.0, topRight * scale);
    const double br = std::max(0.0, bottomRight * scale), bl = std::max(0.0, bottomLeft * scale);

    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // Qt measures angles counter-clockwise from three o'clock, so each sweep of -90 runs
    // clockwise.
    if (tr > 0)
        p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

} // namespace velmora
