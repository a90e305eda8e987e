#pragma once

#include "core/widgets/views/display_text.h"

namespace velmora {

// An upper-case section caption (Unicode case rules, the same in every language).
class SectionLabel : public DisplayText {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);

    static TextStyle captionStyle();
};

} // namespace velmora
