#pragma once

#include <QHash>
#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// New order values by task id, kept in the order in which they were decided.
class TaskOrders {
public:
    using Entry = std::pair<qint64, qint64>; // task id, order

    TaskOrders() = default;
    TaskOrders(std::initializer_list<Entry> entries);

    // A task named again keeps its place and takes the new order.
    void set(qint64 taskId, qint64 order);
    std::optional<qint64> of(qint64 taskId) const;
    void reserve(std::size_t count);

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const TaskOrders &other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
    QHash<qint64, std::size_t> m_index;
};

} // namespace velmora
