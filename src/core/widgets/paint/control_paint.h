#pragma once

#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmora {

// Drawing pieces that the custom-painted controls share.
namespace paint {

// Channel by channel from a (t = 0) to b (t = 1).
QColor mix(const QColor &a, const QColor &b, double t);
// The colour with its alpha replaced by the fraction alpha.
QColor withAlpha(QColor color, double alpha);

// r mirrored inside bounds in right-to-left text; layouts are computed left to right.
QRectF visual(Qt::LayoutDirection direction, const QRectF &bounds, const QRectF &r);

// The font of a text style at another size and weight (line height 1.0 is a matter of layout).
QFont font(const TextStyle &style, double size, int weight);
double textWidth(const QFont &font, const QString &text);

// One line of text vertically centred in rect, cut with an ellipsis when it does not fit.
void elidedLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment horizontal = Qt::AlignLeft);

// A filled rounded box with an optional border drawn inside its edge.
void box(QPainter &painter, const QRectF &rect, double radius, const QColor &fill, const QColor &border = {},
         double borderWidth = 0);

// A soft shadow of a rounded box, like a CSS box shadow: colour, offset and blur radius.
void shadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, QPointF offset, double blur);

// The indeterminate circular progress indicator, as it looks at time t (in milliseconds).
void spinner(QPainter &painter, const QRectF &rect, const QColor &color, double stroke, qint64 t);

} // namespace paint

} // namespace velmora
