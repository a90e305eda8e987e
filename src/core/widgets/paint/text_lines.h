#pragma once

class QTextLayout;

namespace velmora {

struct PlacedLines {
    int count = 0;
    bool more = false;   // text left after the last line placed
    double height = 0;   // of all line boxes together
    double lastTop = 0;  // where the last line box starts
    double lastHeight = 0;
};

// Lays the layout's text out in lines of width, one box below the other. A box is lineHeight high,
// or taller when the faces used on its line need more (the fallback faces for Arabic or CJK reach
// further than Inter); the glyphs sit in the middle of their box. At most maxLines lines (0: all).
PlacedLines placeLines(QTextLayout &layout, double width, double lineHeight, int maxLines = 0);

} // namespace velmora
