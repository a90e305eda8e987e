#pragma once

#include <QString>

class QWidget;

namespace velmora {

// Opens pages by route; the router implements it and provides it to the view tree.
class Navigator {
public:
    virtual ~Navigator() = default;
    // Puts the page of route on top of the current one, so that back returns here.
    virtual void push(const QString &route) = 0;

    static void provide(const QWidget *host, Navigator *navigator);
    static void withdraw(const QWidget *host, const Navigator *navigator);
    // The navigator above view; null when there is none.
    static Navigator *of(const QWidget *view);
};

} // namespace velmora
