/*
 * Keeps the pairs in a vector, in order of first insertion, and a hash from task id to vector
 * position for lookups without a scan. The positions stay valid because entries are appended or
 * overwritten, never removed or reordered.
 */
#include "features/tasks/data/task_orders.h"

namespace velmora {

TaskOrders::TaskOrders(std::initializer_list<Entry> entries)
{
    for (const auto &[taskId, order] : entries)
        set(taskId, order);
}

void TaskOrders::set(qint64 taskId, qint64 order)
{
    const auto known = m_index.constFind(taskId);
    if (known != m_index.constEnd()) {
        m_entries[*known].second = order;
        return;
    }
    // The size before the append is the new entry's position, so this has to come before
    // emplace_back.
    m_index.insert(taskId, m_entries.size());
    m_entries.emplace_back(taskId, order);
}

void TaskOrders::reserve(std::size_t count)
{
    m_entries.reserve(count);
    m_index.reserve(qsizetype(count));
}

std::optional<qint64> TaskOrders::of(qint64 taskId) const
{
    const auto known = m_index.constFind(taskId);
    if (known == m_index.constEnd())
        return std::nullopt;
    return m_entries[*known].second;
}

} // namespace velmora
