/*
 * Wraps a DisplayText in a layout that gives it 8 pixels on each side and centres it vertically,
 * starting from the small text style.
 */
#include "core/widgets/board/board_text.h"

#include <QHBoxLayout>

namespace velmora {

BoardText::BoardText(const QString &text, std::optional<QColor> color, std::optional<int> weight, QWidget *parent)
    : QWidget(parent)
{
    TextStyle style = AppTextStyles::small;
    // Changes the local copy only, so the shared small style keeps its weight.
    if (weight)
        style.weight = *weight;
    m_text = new DisplayText(text, style, &AppColors::textSecondary, this);
    m_text->setColor(color);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setMaxLines(2);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
}

} // namespace velmora
