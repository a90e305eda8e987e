/*
 * Wraps a settings page's content in a width limit and a frameless vertical scroll area, leaving
 * the page background visible through both.
 */
#include "features/settings/presentation/settings_page.h"

#include "core/layout/page_width.h"

#include <QScrollArea>

namespace velmora {

QScrollArea *settingsPageScroll(QWidget *content)
{
    constexpr double pageMaxWidth = 760;
    constexpr int inset = 16;
    auto *page = new PageWidth(pageMaxWidth, content, [](QWidget *c, const QMargins &padding) {
        // A left padding of 120 becomes a margin of 136; top and bottom get the plain 16.
        c->setContentsMargins(padding.left() + inset, inset, padding.right() + inset, inset);
    });
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    // Must follow setWidget, which turns background filling on for the widget it receives.
    page->setAutoFillBackground(false);
    return scroll;
}

} // namespace velmora
