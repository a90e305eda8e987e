/*
 * Breaks a layout's text into lines stacked from the top, and reports the height used and whether
 * text was cut.
 */
#include "core/widgets/paint/text_lines.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

PlacedLines placeLines(QTextLayout &layout, double width, double lineHeight, int maxLines)
{
    PlacedLines placed;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Checked only after one more line was created, so more is set just when text remains.
        if (maxLines > 0 && placed.count == maxLines) {
            placed.more = true;
            break;
        }
        line.setLineWidth(std::max(0.0, width));
        // The line's ascent and descent cover every face its text was shaped with.
        const double glyphs = line.ascent() + line.descent();
        const double box = std::max(lineHeight, std::ceil(glyphs));
        // A 17 high line in a 20 high box starts 1.5 below its top.
        line.setPosition(QPointF(0, placed.height + (box - glyphs) / 2));
        placed.lastTop = placed.height;
        placed.lastHeight = box;
        placed.height += box;
        ++placed.count;
    }
    layout.endLayout();
    return placed;
}

} // namespace velmora
