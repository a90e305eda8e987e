#include "core/widgets/views/wrap_row.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace velmora {

WrapRow::WrapRow(double spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget *view)
{
    view->setParent(this);
    m_views.append(view);
    view->show();
    updateGeometry();
    place();
}

double WrapRow::arrange(double width, QList<QRect> *places) const
{
    double x = 0, y = 0, lineHeight = 0;
    bool any = false;
    for (const QWidget *view : m_views) {
        if (view->isHidden())
            continue;
        const QSize hint = view->sizeHint();
        const double w = std::min(double(hint.width()), std::max(width, 0.0));
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (places)
            places->append(QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), hint.height()));
        x += w + m_spacing;
        lineHeight = std::max(lineHeight, double(hint.height()));
        any = true;
    }
    return any ? y + lineHeight : 0;
}

QSize WrapRow::sizeHint() const
{
    double w = 0;
    int n = 0;
    for (const QWidget *view : m_views)
        if (!view->isHidden()) {
            w += view->sizeHint().width();
            ++n;
        }
    w += m_spacing * std::max(0, n - 1);
    return {int(std::ceil(w)), int(std::ceil(arrange(w, nullptr)))};
}

QSize WrapRow::minimumSizeHint() const
{
    int w = 0;
    for (const QWidget *view : m_views)
        if (!view->isHidden())
            w = std::max(w, view->minimumSizeHint().width());
    return {w, heightForWidth(w)};
}

int WrapRow::heightForWidth(int width) const
{
    return int(std::ceil(arrange(width, nullptr)));
}

void WrapRow::place()
{
    QList<QRect> places;
    arrange(width(), &places);
    int i = 0;
    for (QWidget *view : m_views) {
        if (view->isHidden())
            continue;
        view->setGeometry(QStyle::visualRect(layoutDirection(), rect(), places[i++]));
    }
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool WrapRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

} // namespace velmora
