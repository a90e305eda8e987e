/*
 * Sorts a window's width into three classes and tells a view when its class changes.
 * ScreenSizeWatcher filters the events of the view and of its window: a resize reads the width
 * again, and a new parent first moves the filter to the new window. The pointer kind is separate
 * state, kept per widget in WidgetScope and found by walking up the parents.
 */
#include "core/layout/screen_size.h"

#include "core/layout/widget_scope.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace velmora {

QString enumText(ScreenSize size)
{
    switch (size) {
    case ScreenSize::compact:
        return QStringLiteral("ScreenSize.compact");
    case ScreenSize::medium:
        return QStringLiteral("ScreenSize.medium");
    case ScreenSize::expanded:
        return QStringLiteral("ScreenSize.expanded");
    }
    return {};
}

ScreenSize ScreenSizeContext::classify(double width)
{
    if (width >= 1024)
        return ScreenSize::expanded;
    if (width >= 600)
        return ScreenSize::medium;
    return ScreenSize::compact; // also NaN, which compares false above
}

ScreenSize ScreenSizeContext::screenSize(const QWidget *widget)
{
    // Without a widget the width counts as 0, which is compact.
    return classify(widget ? widget->window()->width() : 0);
}

bool ScreenSizeContext::hasPrecisePointer(const QWidget *widget)
{
    const PointerKind *kind = WidgetScope<const PointerKind>::find(widget);
    return !kind || *kind == PointerKind::precise;
}

void ScreenSizeContext::setPointerKind(QWidget *root, std::optional<PointerKind> kind)
{
    // Static because the scope stores only a pointer to the value. The order must follow
    // PointerKind, whose value is the index.
    static constexpr PointerKind kinds[] = {PointerKind::precise, PointerKind::touch};
    // The value found may come from an ancestor. withdraw removes only an entry held by root
    // itself, so clearing root leaves the ancestor's kind in force.
    if (const PointerKind *current = WidgetScope<const PointerKind>::find(root); current && !kind)
        WidgetScope<const PointerKind>::withdraw(root, current);
    if (!kind)
        return;
    const PointerKind *value = &kinds[int(*kind)];
    WidgetScope<const PointerKind>::provide(root, value);
    // A widget made later at the same address must not inherit it.
    QObject::connect(root, &QObject::destroyed, [root, value] { WidgetScope<const PointerKind>::withdraw(root, value); });
}

double ScreenSizeContext::tap(double size, double minimum)
{
    // Without this test NaN would fail the comparison below and come out as the minimum.
    if (std::isnan(size))
        return size;
    return size > minimum ? size : minimum;
}

ScreenSizeWatcher::ScreenSizeWatcher(QWidget *view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
    follow();
    // The starting class is set without a signal; callers read it from screenSize().
    m_size = ScreenSizeContext::screenSize(view);
}

void ScreenSizeWatcher::follow()
{
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (window == m_window)
        return;
    // When the view is its own window, its filter is the one from the constructor. It must stay,
    // or later parent changes would go unnoticed.
    if (m_window && m_window != m_view)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_view)
        m_window->installEventFilter(this);
}

void ScreenSizeWatcher::update()
{
    if (!m_view)
        return;
    const ScreenSize size = ScreenSizeContext::screenSize(m_view);
    // Going from 700 to 900 stays medium and is silent; reaching 1024 emits expanded.
    if (size != m_size) {
        m_size = size;
        emit changed(size);
    }
}

bool ScreenSizeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ParentChange) {
        follow();
        update();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        // The window already has its new width when the resize event arrives, so it can be read at
        // once.
        update();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
