#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace velmora {

// The product logo in its own colours, with the name Velmora beside it when asked.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *asset = ":/assets/brand/velmora.svg";

    explicit BrandLogo(double size, bool showName = false, QWidget *parent = nullptr);

    // The logo as the program's window icon, at the sizes desktops ask for.
    static QIcon windowIcon();
    // Draws the icon's images on a worker, for a windowIcon() asked later; finishWindowIcon()
    // waits for that worker.
    static void prepareWindowIcon();
    static void finishWindowIcon();
    ~BrandLogo() override;

    double logoSize() const { return m_size; }
    bool showsName() const { return m_showName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;

    double m_size;
    bool m_showName;
    std::unique_ptr<QSvgRenderer> m_logo;
};

} // namespace velmora
