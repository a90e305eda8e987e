#pragma once

#include "core/icons/app_icons.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

class QSvgRenderer;

namespace velmora {

// One compiled icon is kept per asset and stroke width; size and colour never reload it.
struct StrokeIconKey {
    QString asset;
    double stroke;

    // Numerically equal strokes; a NaN stroke is never equal.
    bool operator==(const StrokeIconKey &other) const { return asset == other.asset && stroke == other.stroke; }
};
size_t qHash(const StrokeIconKey &key, size_t seed = 0);

// The loader behind AppIcon: the asset's root stroke width is rewritten before it is compiled,
// so one drawing serves every line weight and the weight does not grow with the size.
struct StrokeIconLoader {
    // The shortest text that reads back as the same number, with ".0" for whole numbers ("2.0", "1.7").
    static QString strokeText(double stroke);
    // svg with the stroke-width of its first <svg> opening tag set to stroke; unchanged when that tag has none.
    static QString rewriteStroke(const QString &svg, double stroke);
    // The compiled drawing of asset ("assets/icons/x.svg") at stroke, loaded once per key; null when unreadable.
    static std::shared_ptr<QSvgRenderer> picture(const QString &asset, double stroke);
};

// A stroke icon drawn at a size, stroke width and tint, flipped in right-to-left text when the icon mirrors.
// Without a tint it takes the theme's icon colour (AppColors::textMuted), or black with no theme above it.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(AppIcons icon, double size, double stroke, std::optional<QColor> tint = std::nullopt,
            QWidget *parent = nullptr);

    AppIcons icon() const { return m_icon; }
    double iconSize() const { return m_size; }
    double stroke() const { return m_stroke; }
    std::optional<QColor> tint() const { return m_tint; }

    QSize sizeHint() const override;

    // The icon as a pixmap of size × size logical pixels at the device pixel ratio dpr; every
    // drawn pixel has the tint's colour, keeping the drawing's coverage.
    static QPixmap pixmap(AppIcons icon, double size, double stroke, const QColor &tint, Qt::LayoutDirection direction,
                          qreal dpr = 1);
    // For custom-painted controls: the icon centred in rect.
    static void paint(QPainter &painter, const QRectF &rect, AppIcons icon, double stroke, const QColor &tint,
                      Qt::LayoutDirection direction);
    // The tint a widget draws an icon with when none is given.
    static QColor ambientTint(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    double m_size;
    double m_stroke;
    std::optional<QColor> m_tint;
};

} // namespace velmora
