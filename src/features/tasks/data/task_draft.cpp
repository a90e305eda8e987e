#include "features/tasks/data/task_draft.h"

namespace velmora {

namespace {

template <typename E> Json nameOf(E member)
{
    return std::string(memberName(member));
}

} // namespace

Json TaskDraft::body() const
{
    Json ids = Json::array(); // an empty list still goes out: it clears the assignees
    for (const qint64 id : assigneeIds)
        ids.push_back(id);
    return Json{{"title", title.toStdString()},
                {"desc", desc.toStdString()},
                {"type", nameOf(type)},
                {"priority", nameOf(priority)},
                {"level", nameOf(level)},
                {"status", backlog ? "backlog" : "task"},
                {"assignee_ids", std::move(ids)}};
}

} // namespace velmora
