#pragma once

#include "core/widgets/overlays/navigator.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace velmora::test {

// Records what a view asks of the router; one stack, no pages.
struct FakeNavigator : Navigator {
    QStringList pushed, went, replaced;
    QList<QPointer<QWidget>> pages;
    int pops = 0;
    bool poppable = false;
    QString current = QStringLiteral("/");

    void push(const QString &route) override { pushed << route; }
    void go(const QString &route) override { went << route; current = route; }
    void replace(const QString &route) override { replaced << route; current = route; }
    // Keeps the page, unshown, until the test deletes it; the push ends when it goes.
    QCoro::Task<void> pushPage(QWidget *page) override
    {
        pages << page;
        return untilGone(page);
    }
    bool canPop(const QWidget *) const override { return poppable; }
    void pop(const QWidget *) override { ++pops; }
    QString location() const override { return current; }
    QString pathOf(const QWidget *) const override { return current.section(u'?', 0, 0); }
};

} // namespace velmora::test
