#pragma once

#include <QWidget>

namespace velmora {

class BrandLogo;
class WindowCaption;

// The page of "/" while the session is being restored: the caption area and the logo in the
// middle, no text. The router leaves it as soon as the session's status is known.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double captionHeight = 40;
    static constexpr double logoSize = 44;

    explicit SplashScreen(QWidget *parent = nullptr);

    WindowCaption *caption() const { return m_caption; }
    BrandLogo *logo() const { return m_logo; }

private:
    WindowCaption *m_caption;
    BrandLogo *m_logo;
};

} // namespace velmora
