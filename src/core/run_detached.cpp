/*
 * Runs a task to its end with no caller awaiting it, turning an exception that escapes it into a
 * log entry.
 */
#include "core/run_detached.h"

#include "core/debug_log.h"

namespace velmora {

namespace {

// The frame owns the task but holds owner as a bare pointer, so that text must outlive the task; a
// string literal does.
QCoro::Task<void> logged(const char *owner, QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logFailure(owner, error);
    } catch (...) {
        logFailure(owner, QStringLiteral("unknown error"));
    }
}

} // namespace

void runDetached(const char *owner, QCoro::Task<void> task)
{
    auto run = logged(owner, std::move(task));
    Q_UNUSED(run); // runs on by itself
}

} // namespace velmora
