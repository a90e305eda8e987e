#pragma once

#include <QHash>
#include <QWidget>

namespace velmora {

// Values that a widget provides to every widget below it. A view finds the nearest one by
// walking up its parents, so nothing deep in the tree reaches for a global.
template <typename T> class WidgetScope {
public:
    // The value provided by from or the nearest widget above it; null when there is none.
    static T *find(const QWidget *from)
    {
        const auto &map = providers();
        for (const QWidget *w = from; w; w = w->parentWidget()) {
            if (auto it = map.constFind(w); it != map.cend())
                return it.value();
        }
        return nullptr;
    }

    static void provide(const QWidget *host, T *value) { providers().insert(host, value); }

    static void withdraw(const QWidget *host, const T *value)
    {
        auto &map = providers();
        if (auto it = map.find(host); it != map.end() && it.value() == value)
            map.erase(it);
    }

private:
    static QHash<const QWidget *, T *> &providers()
    {
        static QHash<const QWidget *, T *> map;
        return map;
    }
};

} // namespace velmora
