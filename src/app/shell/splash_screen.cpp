#include "app/shell/splash_screen.h"

#include "app/shell/window_caption.h"
#include "core/widgets/views/brand_logo.h"

#include <QVBoxLayout>

namespace velmora {

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the window's caption area; it has no content of its own.
    m_caption = new WindowCaption(captionHeight, 0);
    m_logo = new BrandLogo(logoSize, false);
    layout->addWidget(m_caption);
    layout->addStretch(1);
    layout->addWidget(m_logo, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

} // namespace velmora
