#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// Ends one listener's registration when it goes; keep it as a member of the listener.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// Listeners called synchronously, in order of registration. A listener may
// cancel itself or others while being called; the list outlives no one.
template <typename... Args> class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    Subscription listen(Listener listener)
    {
        const int id = ++m_state->nextId;
        m_state->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) {
                auto &e = state->entries;
                e.erase(std::remove_if(e.begin(), e.end(), [id](const Entry &x) { return x.id == id; }), e.end());
            }
        });
    }

    void notify(Args... args) const
    {
        std::weak_ptr<State> weak = m_state;
        const auto snapshot = m_state->entries;
        for (const auto &entry : snapshot) {
            auto state = weak.lock();
            if (!state)
                return; // the owner went away inside a listener
            const bool stillThere = std::any_of(state->entries.begin(), state->entries.end(),
                                                [&](const Entry &x) { return x.id == entry.id; });
            if (stillThere)
                (*entry.listener)(args...);
        }
    }

    bool empty() const { return m_state->entries.empty(); }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        int nextId = 0;
        std::vector<Entry> entries;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// An object that tells its listeners when it decides something changed.
class ChangeNotifier {
public:
    virtual ~ChangeNotifier() = default;
    Subscription addListener(std::function<void()> listener) const { return m_listeners.listen(std::move(listener)); }

protected:
    void notifyListeners() const { m_listeners.notify(); }

private:
    mutable ListenerList<> m_listeners;
};

// How an observable decides that a new value differs; lists override this to
// compare identity, so a freshly fetched list always notifies.
template <typename T> struct ObservableEquality {
    static bool same(const T &a, const T &b) { return a == b; }
};

// A value with change listeners: an equal value does nothing, another one is
// stored and every listener is called once, synchronously, in registration order.
template <typename T> class Observable {
public:
    explicit Observable(T initial = T()) : m_value(std::move(initial)) {}

    const T &value() const { return m_value; }
    void set(T value)
    {
        if (ObservableEquality<T>::same(m_value, value))
            return;
        m_value = std::move(value);
        m_listeners.notify();
    }
    // Listening does not change the value: holders of a const reference may listen.
    Subscription listen(std::function<void()> listener) const { return m_listeners.listen(std::move(listener)); }

private:
    T m_value;
    mutable ListenerList<> m_listeners;
};

// A list handed out as one shared object: two lists are the same value only when they are the same object.
template <typename T> using SharedList = std::shared_ptr<const std::vector<T>>;

template <typename T> struct ObservableEquality<SharedList<T>> {
    static bool same(const SharedList<T> &a, const SharedList<T> &b) { return a.get() == b.get(); }
};

} // namespace velmora
