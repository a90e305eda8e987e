/*
 * Turns the given text to upper case and shows it on one line in a bold, slightly letter-spaced
 * caption style.
 */
#include "core/widgets/views/section_label.h"

namespace velmora {

TextStyle SectionLabel::captionStyle()
{
    TextStyle style = AppTextStyles::caption.withWeight(700);
    style.letterSpacing = 0.6;
    return style;
}

SectionLabel::SectionLabel(const QString &text, QWidget *parent)
    : DisplayText(text.toUpper(), captionStyle(), &AppColors::textFaint, parent)
{
    setMaxLines(1);
}

} // namespace velmora
