/*
 * Lets a plain test function wait for a QCoro task by spinning a local event loop. await() hands
 * the task to a driver coroutine, which stores the value or exception in await()'s locals and
 * quits the loop; await() then returns or rethrows. A single-shot timer bounds the wait.
 */
#pragma once

// Runs a coroutine to its end inside a test, with its exception passed on.
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <stdexcept>

namespace velmora::test {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    // Set before quit(), which does nothing to a loop not yet running: a task that never suspends
    // finishes before await() reaches exec(), and this flag makes it skip the loop.
    done = true;
    loop.quit();
}
// Separate because std::optional<void> cannot exist.
inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

#ifdef __SANITIZE_ADDRESS__
inline constexpr int awaitLimitMs = 120000; // the sanitizers make everything several times slower
#else
inline constexpr int awaitLimitMs = 10000;
#endif

// Throws std::runtime_error when the coroutine has not finished within the limit.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = awaitLimitMs)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false, timedOut = false;
    // With the loop as context, the timer cannot fire into these locals once await() has returned.
    QTimer::singleShot(timeoutMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if constexpr (std::is_void_v<T>) {
        auto driver = detail::driveVoid(std::move(task), error, done, loop);
        if (!done)
            loop.exec();
        if (timedOut && !done)
            throw std::runtime_error("coroutine did not finish in time");
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto driver = detail::drive(std::move(task), result, error, done, loop);
        if (!done)
            loop.exec();
        if (timedOut && !done)
            throw std::runtime_error("coroutine did not finish in time");
        if (error)
            std::rethrow_exception(error);
        // Moved out, so move-only results work too.
        return std::move(*result);
    }
}

} // namespace velmora::test
