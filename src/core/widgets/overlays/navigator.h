#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace velmora {

// Opens and closes pages by route; the router implements it and provides it to the view tree.
// Routes are paths with an optional query ("/ports/ab12?tab=documents").
class Navigator {
public:
    virtual ~Navigator() = default;
    // Puts the page of route on top of the current one, so that back returns here.
    virtual void push(const QString &route) = 0;
    // The same, completing once the page it put there has been closed (at once when it put none).
    virtual QCoro::Task<void> pushAndWait(const QString &route);
    // Makes route the current location; the pages in front are rebuilt for it.
    virtual void go(const QString &route) = 0;
    // Puts the page of route in place of the page in front.
    virtual void replace(const QString &route) = 0;
    // Puts a page that has no route of its own over everything (the shell too) and takes it;
    // completes once the page has been closed, however that happened. The location stays.
    virtual QCoro::Task<void> pushPage(QWidget *page) = 0;
    // Whether the page that holds view has a page below it to return to.
    virtual bool canPop(const QWidget *view) const = 0;
    // Closes the page that holds view, when it can pop.
    virtual void pop(const QWidget *view) = 0;
    // The location in front, path and query, as the router takes it.
    virtual QString location() const = 0;
    // The matched path (without query) of the page that holds view; empty when none does.
    virtual QString pathOf(const QWidget *view) const = 0;

    // Completes once page has been destroyed (at once when it is already gone).
    static QCoro::Task<void> untilGone(QWidget *page);

    static void provide(const QWidget *host, Navigator *navigator);
    static void withdraw(const QWidget *host, const Navigator *navigator);
    // The navigator above view; null when there is none.
    static Navigator *of(const QWidget *view);
};

} // namespace velmora
