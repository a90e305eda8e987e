#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <set>

namespace velmora::standin {

namespace {

const std::set<std::string> kTypes = {"story", "task", "bug"};
const std::set<std::string> kGroups = {"todo", "progress", "review", "done"};
const std::set<std::string> kPriorities = {"high", "medium", "low"};
const std::set<std::string> kLevels = {"easy", "normal", "hard"};
const std::set<std::string> kStatuses = {"task", "backlog"};

// A task the caller may see: one of a port in whose team they are.
Json &visibleTask(Call &call, long long id)
{
    if (Json *task = call.state.visible(call.state.task(id), call.userId))
        return *task;
    throw HttpError{404, {{"detail", "No Task matches the given query."}}};
}

// Field checks as the service words them; every bad field is reported at once.
void applyFields(Call &call, const Json &body, Json &task, bool creating)
{
    Json errors = Json::object();
    const auto choice = [&](const char *key, const std::set<std::string> &allowed) {
        const auto it = body.find(key);
        if (it == body.end())
            return;
        if (!it->is_string() || !allowed.count(it->get<std::string>())) {
            errors[key] = {"\"" + (it->is_string() ? it->get<std::string>() : it->dump()) + "\" is not a valid choice."};
            return;
        }
        task[key] = *it;
    };

    if (const auto it = body.find("title"); it != body.end()) {
        if (!it->is_string())
            errors["title"] = {"Not a valid string."};
        else if (it->get<std::string>().empty())
            errors["title"] = {"This field may not be blank."};
        else if (it->get<std::string>().size() > 200)
            errors["title"] = {"Ensure this field has no more than 200 characters."};
        else
            task["title"] = *it;
    } else if (creating) {
        errors["title"] = {"This field is required."};
    }
    if (const auto it = body.find("desc"); it != body.end()) {
        if (it->is_string())
            task["desc"] = *it;
        else
            errors["desc"] = {"Not a valid string."};
    }
    choice("type", kTypes);
    choice("group", kGroups);
    choice("priority", kPriorities);
    choice("level", kLevels);
    choice("status", kStatuses);
    if (const auto it = body.find("order"); it != body.end()) {
        if (it->is_number_integer())
            task["order"] = *it;
        else
            errors["order"] = {"A valid integer is required."};
    }
    if (const auto it = body.find("assignees"); it != body.end()) {
        Json people = Json::array();
        const Json *port = call.state.port(task.value("port", 0LL));
        if (!it->is_array()) {
            errors["assignees"] = {"Expected a list of items but got type \"" + std::string(it->type_name()) + "\"."};
        } else {
            for (const auto &id : *it) {
                if (!id.is_number_integer() || !port || !call.state.inTeam(*port, id.get<long long>())) {
                    errors["assignees"] = {"Invalid pk \"" + id.dump() + "\" - object does not exist."};
                    break;
                }
                people.push_back(call.state.person(id.get<long long>()));
            }
            if (!errors.contains("assignees"))
                task["assignees"] = people;
        }
    }
    if (!errors.empty())
        throw HttpError{400, errors};
}

} // namespace

void addTaskRoutes(StandinServer &server)
{
    server.route("GET", "/ports/tasks/", Access::signedIn, [](Call &call) {
        const std::string port = call.query("port"), status = call.query("status"), assignee = call.query("assignee");
        std::vector<Json> found;
        for (auto &task : call.state.tasks) {
            if (!call.state.visible(&task, call.userId))
                continue;
            if (!port.empty() && std::to_string(task["port"].get<long long>()) != port)
                continue;
            if (!status.empty() && task["status"] != status)
                continue;
            if (!assignee.empty()) {
                const auto &people = task["assignees"];
                if (std::none_of(people.begin(), people.end(),
                                 [&](const Json &a) { return std::to_string(a["id"].get<long long>()) == assignee; }))
                    continue;
            }
            found.push_back(task);
        }
        call.page(found);
    });

    server.route("GET", R"(/ports/tasks/(\d+)/)", Access::signedIn,
                 [](Call &call) { call.json(200, visibleTask(call, call.matchId(1))); });

    server.route("POST", "/ports/tasks/", Access::signedIn, [](Call &call) {
        const Json body = call.jsonBody();
        const auto portField = body.find("port");
        Json *port = portField != body.end() && portField->is_number_integer() ? call.state.port(portField->get<long long>())
                                                                                : nullptr;
        if (!port || !call.state.inTeam(*port, call.userId)) {
            const std::string given = portField == body.end() ? "" : portField->dump();
            throw HttpError{400, {{"port", {given.empty() ? "This field is required."
                                                          : "Invalid pk \"" + given + "\" - object does not exist."}}}};
        }
        if ((*port)["status"] == "done")
            throw HttpError{400, {{"code", "port_closed"}, {"detail", "This port is closed; its tasks can no longer change."}}};

        const long long maxOrder = [&] {
            long long m = 0;
            for (const auto &t : call.state.tasks)
                if (t["port"] == (*port)["id"])
                    m = std::max(m, t["order"].get<long long>());
            return m;
        }();
        Json task = {{"id", call.state.newId()}, {"port", (*port)["id"]}, {"port_uid", (*port)["uid"]},
                     {"key", call.state.newKey()}, {"title", ""}, {"desc", ""}, {"type", "task"}, {"group", "todo"},
                     {"priority", "medium"}, {"level", "normal"}, {"status", "task"}, {"order", maxOrder + 1000},
                     {"assignees", Json::array()}, {"images", Json::array()}, {"time_spent", 0},
                     {"timer_started_at", nullptr}, {"created_at", isoTime()}, {"updated_at", isoTime()}};
        applyFields(call, body, task, true);
        call.state.tasks.push_back(task);
        call.json(201, task);
    });

    server.route("PATCH", R"(/ports/tasks/(\d+)/)", Access::signedIn, [](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const Json body = call.jsonBody();
        Json changed = task;
        applyFields(call, body, changed, false);
        changed["updated_at"] = isoTime();
        task = changed;
        call.json(200, task);
    });

    server.route("DELETE", R"(/ports/tasks/(\d+)/)", Access::signedIn, [](Call &call) {
        const long long id = visibleTask(call, call.matchId(1))["id"].get<long long>();
        std::erase_if(call.state.tasks, [id](const Json &t) { return t["id"] == id; });
        call.noContent();
    });
}

} // namespace velmora::standin
