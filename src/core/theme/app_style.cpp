/*
 * Draws tooltips, menus and scroll bars in the app's look and leaves the rest to Fusion. For
 * scroll bars, subControlRect is the one source of geometry: painting and hit testing both ask it,
 * so the thumb on screen is the thumb that reacts to the mouse. For tooltips and menus, polish
 * makes the window see-through and drawPrimitive then paints the rounded panel into it; one
 * without the other spoils the corners.
 */
#include "core/theme/app_style.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace velmora {

namespace {

// Qt's tooltip class is private, so it can only be recognised by its class name. A null widget is
// no tooltip.
bool isTooltip(const QWidget *widget)
{
    return widget && widget->inherits("QTipLabel");
}

} // namespace

// The proxy takes ownership of the Fusion style, which serves as the base on every platform.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return int(AppTheme::scrollbarThickness);
    case PM_ScrollBarSliderMin:
        // The least thumb length; subControlRect reads it through pixelMetric.
        return 24;
    case PM_ToolTipLabelFrameWidth:
        // The space around the text comes from the contents margins set in polish; a frame would
        // add to it.
        return 0;
    case PM_MenuPanelWidth:
        // Room for the one-pixel border that drawPrimitive paints.
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 6;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return int(AppTheme::tooltipDelay.count());
    // Bars keep their place in the layout instead of fading in over the content.
    case SH_ScrollBar_Transient:
        return 0;
    case SH_ScrollBar_ContextMenu:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_PanelTipLabel: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(QPalette::ToolTipBase));
        painter->drawPath(AppTheme::tooltipRadius.path(QRectF(option->rect)));
        painter->restore();
        return;
    }
    case PE_PanelMenu:
    case PE_FrameMenu: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Dark), 1));
        painter->setBrush(option->palette.color(QPalette::Base));
        // The pen is centred on the path, so the half-pixel inset makes the border fill whole
        // pixels: on a 100 wide rect the path runs from 0.5 to 99.5 and the line covers 0 to 1 and
        // 99 to 100.
        painter->drawPath(AppTheme::menuRadius.path(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5)));
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                               const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    // No arrow buttons: the groove is the whole bar.
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    const int range = bar->maximum - bar->minimum;
    int thumb = length;
    // The thumb takes the share of the bar that a page takes of the whole: length 200, range 300
    // and page 100 give 200 * 100 / 400 = 50. With a range of 9900 the share would be 2, so the
    // minimum of 24 applies. Without a range the thumb fills the bar. The 64-bit product keeps
    // long documents from overflowing.
    if (range > 0)
        thumb = std::max(pixelMetric(PM_ScrollBarSliderMin, option, widget),
                         int(qint64(length) * bar->pageStep / (range + bar->pageStep)));
    // A bar shorter than the minimum thumb would otherwise leave a negative travel below.
    thumb = std::min(thumb, length);
    // Maps the position onto the free travel: 150 of 300 with a travel of 200 - 50 = 150 starts
    // the thumb at 75. sliderPosition follows a drag even while the value does not track it.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                              bar->upsideDown);
    const QRect slider = horizontal ? QRect(r.x() + start, r.y(), thumb, r.height())
                                    : QRect(r.x(), r.y() + start, r.width(), thumb);
    switch (sub) {
    case SC_ScrollBarGroove:
        return r;
    case SC_ScrollBarSlider:
        return slider;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(r.x(), r.y(), start, r.height()) : QRect(r.x(), r.y(), r.width(), start);
    // QRect::right() is the last pixel inside, hence the + 1: with a thumb from 75 to 124 in a bar
    // from 0 to 199, this part starts at 125 and is 199 - 124 = 75 wide.
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(slider.right() + 1, r.y(), r.right() - slider.right(), r.height())
                          : QRect(r.x(), slider.bottom() + 1, r.width(), r.bottom() - slider.bottom());
    default:
        return {};
    }
}

QStyle::SubControl AppStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &pos, const QWidget *widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // The three parts cover the bar without overlapping, and an empty part contains no point.
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    }
    return SC_None;
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the thumb is painted; the groove stays as the background behind it.
    const QRectF slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(QPalette::Mid));
    painter->drawPath(AppRadius::all(AppTheme::scrollbarRadius).path(slider));
    painter->restore();
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (isTooltip(widget)) {
        // Rounded corners need a see-through window around them.
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setFont(AppTextStyles::caption.withWeight(500).font());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // QLabel adds its margin to the contents margins, so it is cleared to leave the
            // padding to them alone.
            label->setMargin(0);
            label->setContentsMargins(int(AppTheme::tooltipPaddingX), int(AppTheme::tooltipPaddingY),
                                      int(AppTheme::tooltipPaddingX), int(AppTheme::tooltipPaddingY));
        }
    } else if (qobject_cast<QMenu *>(widget)) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setAttribute(Qt::WA_WindowPropagation); // the palette and font of the view that opens it
    }
}

void installAppStyle()
{
    // Each ThemeScope calls this, and setting a style polishes all widgets anew, so a second call
    // must change nothing.
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
}

} // namespace velmora
