#pragma once

#include <QPainterPath>
#include <QRectF>

namespace velmora {

// Circular corner radii; every rounded corner of the interface is drawn through one.
struct BorderRadius {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    // The outline of rect with these corners; a radius larger than half a side is reduced to fit.
    QPainterPath path(const QRectF &rect) const;

    bool operator==(const BorderRadius &) const = default;
};

struct AppRadius {
    static constexpr BorderRadius all(double r) { return {r, r, r, r}; }
};

} // namespace velmora
