#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmora {

// Awaits a platform call that answers once, through a callback:
//     PlatformCall<bool> call([&](auto answer) { plugin->ask(answer); });
//     const bool ok = co_await call;
// The call starts when it is awaited; an answer given inside the call itself
// completes it at once, a second answer is dropped.
template <typename T> class PlatformCall {
public:
    using Answer = std::function<void(T)>;
    explicit PlatformCall(std::function<void(Answer)> start) : m_start(std::move(start)) {}

    bool await_ready()
    {
        m_start([state = m_state](T value) {
            if (state->value)
                return;
            state->value.emplace(std::move(value));
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
        return m_state->value.has_value();
    }
    void await_suspend(std::coroutine_handle<> waiting) { m_state->waiting = waiting; }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiting;
    };
    std::function<void(Answer)> m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A task that is already complete, for operations that finish inside the call;
// with a failure, awaiting it raises that.
inline QCoro::Task<void> completedTask(std::exception_ptr failure = nullptr)
{
    if (failure)
        std::rethrow_exception(failure);
    co_return;
}

} // namespace velmora
