#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <mutex>

namespace velmora {

// A result made once: on a worker started ahead of its first use, or else by its first user.
// Whoever owns what the maker uses waits for it before that goes.
template <typename T> class StartOnce {
public:
    explicit StartOnce(std::function<T()> make) : m_make(std::move(make)) {}
    StartOnce(const StartOnce &) = delete;
    StartOnce &operator=(const StartOnce &) = delete;

    void prepare() { start(std::launch::async); }
    const T &get()
    {
        start(std::launch::deferred);
        return m_result.get();
    }
    void wait() const
    {
        if (m_result.valid())
            m_result.wait();
    }
    // Started on a worker that has not finished yet.
    bool pending() const
    {
        return m_result.valid() && m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }

private:
    void start(std::launch how)
    {
        std::call_once(m_started, [this, how] { m_result = std::async(how, m_make).share(); });
    }

    std::function<T()> m_make;
    std::once_flag m_started;
    std::shared_future<T> m_result;
};

} // namespace velmora
