#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora {

// Declaration order is the order in which views list the members.
enum class TaskGroup { todo, progress, review, done };
// High sorts first.
enum class TaskPriority { high, medium, low };
enum class TaskLevel { easy, normal, hard };
enum class TaskType { story, task, bug };

// The members of a task enumeration, their names on the wire and the member an
// absent or unknown text reads as.
template <typename E> struct TaskEnum;

template <> struct TaskEnum<TaskGroup> {
    static constexpr std::array members{TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
    static constexpr std::array<std::string_view, 4> names{"todo", "progress", "review", "done"};
    static constexpr TaskGroup fallback = TaskGroup::todo;
};

template <> struct TaskEnum<TaskPriority> {
    static constexpr std::array members{TaskPriority::high, TaskPriority::medium, TaskPriority::low};
    static constexpr std::array<std::string_view, 3> names{"high", "medium", "low"};
    static constexpr TaskPriority fallback = TaskPriority::medium;
};

template <> struct TaskEnum<TaskLevel> {
    static constexpr std::array members{TaskLevel::easy, TaskLevel::normal, TaskLevel::hard};
    static constexpr std::array<std::string_view, 3> names{"easy", "normal", "hard"};
    static constexpr TaskLevel fallback = TaskLevel::normal;
};

template <> struct TaskEnum<TaskType> {
    static constexpr std::array members{TaskType::story, TaskType::task, TaskType::bug};
    static constexpr std::array<std::string_view, 3> names{"story", "task", "bug"};
    static constexpr TaskType fallback = TaskType::task;
};

// The member's name as the service sends it.
template <typename E> constexpr std::string_view memberName(E member)
{
    return TaskEnum<E>::names[static_cast<std::size_t>(member)];
}

// The first of `members` whose name equals the text exactly (case and spaces
// count); `fallback` when none does or there is no text.
template <typename E, std::size_t N>
E parseEnum(const std::array<E, N> &members, const std::optional<QString> &text, E fallback)
{
    if (!text)
        return fallback;
    for (const E member : members) {
        const std::string_view name = memberName(member);
        if (*text == QLatin1String(name.data(), qsizetype(name.size())))
            return member;
    }
    return fallback;
}

template <typename E> E parseEnum(const std::optional<QString> &text)
{
    return parseEnum(TaskEnum<E>::members, text, TaskEnum<E>::fallback);
}

// A task's effort.
constexpr int weight(TaskLevel level)
{
    switch (level) {
    case TaskLevel::easy:
        return 1;
    case TaskLevel::normal:
        return 2;
    case TaskLevel::hard:
        return 3;
    }
    return 2;
}

} // namespace velmora
