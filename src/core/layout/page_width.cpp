/*
 * Lets the content fill the widget and recomputes the side padding on each resize, passing it on
 * only when the whole-pixel value changed.
 */
#include "core/layout/page_width.h"

#include <QVBoxLayout>

#include <cmath>

namespace velmora {

PageWidth::PageWidth(double maxWidth, QWidget *content, PaddingHandler onPadding, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_content(content), m_onPadding(std::move(onPadding))
{
    if (!m_onPadding)
        m_onPadding = [](QWidget *c, const QMargins &p) { c->setContentsMargins(p); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The stored padding starts at -1, which no gutter yields, so this first call reaches the
    // handler even for a gutter of 0. Nobody can be connected to the signal yet.
    measure();
}

double PageWidth::gutter(double offered, double maxWidth)
{
    const double g = (offered - maxWidth) / 2;
    if (std::isnan(g))
        return g;
    return g > 0 ? g : 0;
}

void PageWidth::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure();
}

void PageWidth::measure()
{
    const double g = gutter(width(), m_maxWidth);
    // Rounded down: 1001 offered for 800 gives 100.5, so 100 on each side.
    const int side = std::isnan(g) ? 0 : int(std::floor(g));
    const QMargins padding(side, 0, side, 0);
    if (padding == m_padding)
        return;
    // Stored before the handler runs, so a resize it causes with the same result stops at the
    // check above.
    m_padding = padding;
    m_onPadding(m_content, padding);
    emit paddingChanged(padding);
}

} // namespace velmora
