// The task area: tasks, their timers, and the ports of the user's teams.
#include "standin/ports_demo.h"
#include "standin/routes.h"
#include "standin/routes_images.h"
#include "standin/standin_server.h"
#include "standin/tasks_demo.h"

#include <httplib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace velmora::standin {

namespace {

const std::set<std::string> kTypes = {"story", "task", "bug"};
const std::set<std::string> kGroups = {"todo", "progress", "review", "done"};
// The rank map in the sort-by-priority route must know each value listed here, because it looks
// priorities up with at(), which throws for an unknown one.
const std::set<std::string> kPriorities = {"high", "medium", "low"};
const std::set<std::string> kLevels = {"easy", "normal", "hard"};
// The status is separate from the group: sorting by priority takes in tasks with status "task" and
// leaves the backlog alone.
const std::set<std::string> kStatuses = {"task", "backlog"};

using Book = std::shared_ptr<TimerBook>;

// Handlers call this before they change anything, so a refusal leaves the state as it was. Pausing
// a timer does not call it, so a timer still running on a closed port can be stopped.
void refuseClosed(const Json &port)
{
    if (port["status"] == "done")
        throw HttpError{400,
                        {{"code", "port_closed"}, {"detail", "This port is closed; its tasks can no longer change."}}};
}

// --- Tasks ----------------------------------------------------------------------------

// A task the caller may see: one of a port in whose team they are.
Json &visibleTask(Call &call, long long id)
{
    // A task that does not exist and one of another team give the same 404, so the answer does not
    // reveal which ids are in use. The reference points into the state, so edits through it are
    // stored.
    if (Json *task = call.state.visible(call.state.task(id), call.userId))
        return *task;
    throw HttpError{404, {{"detail", "No Task matches the given query."}}};
}

// The pointer is not checked, so the task must name a port that exists. Callers pass a task they
// got from visibleTask.
Json &portOf(Call &call, const Json &task)
{
    return *call.state.port(task["port"].get<long long>());
}

// The task as the caller gets it: the time spent counts the timers running now,
// and the timer start is the caller's own running timer.
Json taskView(const TimerBook &book, const Json &task, long long userId)
{
    // Works on a copy, so the running seconds are shown but not stored; stop() books them when a
    // timer ends. With 600 seconds stored and two timers running for 30 and 45, the view says 675.
    Json view = task;
    const auto now = Clock::now();
    long long spent = task.value("time_spent", 0LL);
    // Replaces the stored start, which may be another user's: a caller with no running timer on
    // the task gets null.
    Json started = nullptr;
    for (const auto &record : book.records) {
        if (!record.running() || record.taskId != task["id"])
            continue;
        spent += record.seconds(now);
        if (record.userId == userId)
            started = isoAt(record.startedAt);
    }
    view["time_spent"] = spent;
    view["timer_started_at"] = started;
    return view;
}

// Field checks as the service words them; every bad field is reported at once.
void applyFields(Call &call, const Json &body, Json &task, bool creating)
{
    // Good fields are written to the task even when another one fails, so callers must pass a copy
    // or a task not yet stored and drop it when this throws.
    Json errors = Json::object();
    // A missing key leaves the task's value alone. A wrong one is quoted in the message, in its
    // JSON form when it is not a string: a level of 3 is reported as "3".
    const auto choice = [&](const char *key, const std::set<std::string> &allowed) {
        const auto it = body.find(key);
        if (it == body.end())
            return;
        if (!it->is_string() || !allowed.count(it->get<std::string>())) {
            errors[key] = {"\"" + (it->is_string() ? it->get<std::string>() : it->dump())
                           + "\" is not a valid choice."};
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
        // Only a new task needs a title; an edit without one keeps the old.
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
    // An order of 40000 gets the range message, while 1.5 or "7" gets the one about a valid
    // integer. The creating and sorting routes keep their own orders under the same upper bound.
    if (const auto it = body.find("order"); it != body.end()) {
        // The service keeps orders in a small integer.
        if (it->is_number_integer() && it->get<long long>() >= -32768 && it->get<long long>() <= 32767)
            task["order"] = *it;
        else
            errors["order"] = {it->is_number_integer() ? "Ensure this value is between -32768 and 32767."
                                                       : "A valid integer is required."};
    }
    // The list is taken as a whole or not at all: people are gathered aside, and the first id that
    // is not a team member ends the loop. An empty list clears the assignees.
    if (const auto it = body.find("assignee_ids"); it != body.end()) {
        Json people = Json::array();
        // The port comes from the task and not from the body, so an edit cannot bring in people of
        // another team by naming their port.
        const Json *port = call.state.port(task.value("port", 0LL));
        if (!it->is_array()) {
            errors["assignee_ids"] = {"Expected a list of items but got type \"" + std::string(it->type_name())
                                      + "\"."};
        } else {
            for (const auto &id : *it) {
                if (!id.is_number_integer() || !port || !call.state.inTeam(*port, id.get<long long>())) {
                    errors["assignee_ids"] = {"Invalid pk \"" + id.dump() + "\" - object does not exist."};
                    break;
                }
                people.push_back(call.state.person(id.get<long long>()));
            }
            if (!errors.contains("assignee_ids"))
                task["assignees"] = people;
        }
    }
    if (!errors.empty())
        throw HttpError{400, errors};
}

// --- Timers -----------------------------------------------------------------------------

Json entryView(const State &state, const TimerRecord &record)
{
    const auto now = Clock::now();
    Json view = {{"id", record.id},
                 {"task", record.taskId},
                 {"user", state.person(record.userId)},
                 {"started_at", isoAt(record.startedAt)},
                 {"ended_at", record.endedAt ? Json(isoAt(*record.endedAt)) : Json()},
                 {"seconds", record.seconds(now)},
                 {"is_running", record.running()},
                 {"task_key", ""},
                 {"task_title", ""},
                 {"port_name", ""}};
    // The names start as empty strings and are filled in from the task and its port, so an entry
    // whose task is gone still has the same shape.
    for (const auto &task : state.tasks) {
        if (task["id"] != record.taskId)
            continue;
        view["task_key"] = task["key"];
        view["task_title"] = task["title"];
        for (const auto &port : state.ports)
            if (port["id"] == task["port"])
                view["port_name"] = port["name"];
    }
    return view;
}

// Ends a running record and books its time on its task.
void stop(State &state, TimerBook &book, TimerRecord &record)
{
    const auto now = Clock::now();
    // The end must be set first: the seconds are booked up to this moment, and anyRunning must no
    // longer count this record. Callers pass a running record, because stopping an ended one would
    // add its time to the task again.
    record.endedAt = now;
    if (Json *task = state.task(record.taskId)) {
        (*task)["time_spent"] = task->value("time_spent", 0LL) + record.seconds(now);
        // Another user's timer may still run on the task, and then the stored start stays.
        if (!book.anyRunning(record.taskId))
            (*task)["timer_started_at"] = nullptr;
    }
}

long long queryId(Call &call, const std::string &key)
{
    try {
        // stoll stops at the first character it cannot use, so "12abc" would pass as 12; comparing
        // the used length with the whole text refuses it. Empty, non-numeric and too large values
        // throw and end in the same 400 below.
        size_t used = 0;
        const std::string text = call.query(key);
        const long long value = std::stoll(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    throw HttpError{400, {{key, {"A valid integer is required."}}}};
}

// The port named by the query "port", when the caller is in its team.
const Json &queryPort(Call &call)
{
    if (!call.hasQuery("port"))
        throw HttpError{400, {{"port", {"This field is required."}}}};
    // An unknown port and a port of another team give the same answer, as in visibleTask.
    const Json *port = call.state.port(queryId(call, "port"));
    if (!port || !call.state.inTeam(*port, call.userId))
        throw HttpError{404, {{"detail", "Not found."}}};
    return *port;
}

std::optional<Clock::time_point> querySince(Call &call)
{
    std::optional<Clock::time_point> since;
    // The assignment inside the condition runs only when "since" was sent. Without it the result
    // stays empty and callers apply no lower bound; a text that does not parse is refused, not
    // ignored.
    if (call.hasQuery("since") && !(since = parseIsoInstant(call.query("since"))))
        throw HttpError{400, {{"since", {"Enter a valid date/time."}}}};
    return since;
}

// Whose time a caller may see: managers anybody's (0: everybody), the others only their own.
long long queryUser(Call &call, const Json &port)
{
    // For those who do not manage the port, a "user" in the query is ignored without an error. A
    // manager who sends none gets 0, which portRecords reads as everybody.
    if (!manages(port, call.userId))
        return call.userId;
    return call.hasQuery("user") ? queryId(call, "user") : 0;
}

// The records of a port's log: of `user` (0: everybody), started at or after `since`.
std::vector<const TimerRecord *> portRecords(const State &state, const TimerBook &book, const Json &port,
                                             long long user, std::optional<Clock::time_point> since)
{
    // The result points into the book's records, so it must be used before records are added or
    // removed.
    std::vector<const TimerRecord *> found;
    for (const auto &record : book.records) {
        const Json *task = nullptr;
        for (const auto &t : state.tasks)
            if (t["id"] == record.taskId)
                task = &t;
        // A record whose task is gone is left out. The limit looks at the start alone: a timer
        // begun before `since` is left out even if it is still running.
        if (!task || (*task)["port"] != port["id"] || (user != 0 && record.userId != user)
            || (since && record.startedAt < *since))
            continue;
        found.push_back(&record);
    }
    return found;
}

// The stored images of tasks, by image id.
struct StoredImage {
    // Ties the bytes to their task: the image route checks it against the task in the address, and
    // deleting a task uses it to find the images to drop.
    long long taskId = 0;
    std::string bytes;
    // Found by imageType from the bytes themselves, and sent back as it is when the image is
    // served.
    std::string contentType;
};
using Gallery = std::shared_ptr<std::map<long long, StoredImage>>;

// Counted on the task's own list and not on the gallery, so an image whose bytes are missing still
// takes a place.
constexpr size_t kMaxImages = 10;
// The limit itself is allowed: 10485760 bytes pass, one more is refused.
constexpr size_t kMaxImageBytes = 10 * 1024 * 1024;

// The content type of an image the service accepts, "" for anything else.
std::string imageType(const std::string &bytes)
{
    // The size test comes first, since substr throws when the start lies past the end; input
    // shorter than the signature simply does not match.
    const auto starts = [&](std::string_view magic, size_t at = 0) {
        return bytes.size() >= at + magic.size() && std::string_view(bytes).substr(at, magic.size()) == magic;
    };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xff\xd8\xff"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    // RIFF is a container for other formats too, and its bytes 4 to 7 hold a length, so the second
    // mark is looked for at byte 8.
    if (starts("RIFF") && starts("WEBP", 8))
        return "image/webp";
    return "";
}

// The demo's images: three screenshots on the booking history task, the last of which is
// gone from the store, so its address answers 404.
void loadImageDemo(State &state, std::map<long long, StoredImage> &gallery)
{
    constexpr long long taskId = 204;
    Json *task = nullptr;
    for (auto &t : state.tasks)
        if (t["id"] == taskId)
            task = &t;
    // Without the demo task there is nothing to attach images to, and the gallery stays empty.
    if (!task)
        return;
    const char *shots[] = {"tasks/booking-history-list", "tasks/booking-history-receipt", "tasks/booking-history-empty"};
    for (size_t n = 0; n < std::size(shots); ++n) {
        const long long imageId = state.newId();
        if (n + 1 < std::size(shots))
            gallery[imageId] = {taskId, mediaImage(shots[n], 480), "image/png"};
        (*task)["images"].push_back(
            {{"id", imageId}, {"url", "/ports/tasks/" + std::to_string(taskId) + "/images/" + std::to_string(imageId) + "/"}});
    }
}

} // namespace

void addTaskRoutes(StandinServer &server)
{
    // The book and the gallery live here and not in the state. Handlers capture the shared
    // pointers by value, so both last as long as the routes that use them.
    const Book book = std::make_shared<TimerBook>();
    const Gallery gallery = std::make_shared<std::map<long long, StoredImage>>();
    server.withState([&](State &state) {
        loadTimerDemo(state, *book);
        loadImageDemo(state, *gallery);
    });

    // Changes are announced on the live stream, "id" naming the task when there is one.
    const auto changed = [&server](const Json &port, const char *action, const Json &taskId) {
        // The server is captured by reference and must outlive the handlers that copy this helper.
        // Handlers call it after the state has changed, so a client that reloads on the event
        // finds the new data.
        server.pushEvent({{"type", "port"}, {"id", taskId}, {"port", port["id"]}, {"action", action}});
    };
    // Timer events have a type of their own, so listeners can tell them from changes to the task's
    // content.
    const auto timerChanged = [&server](const Json &port, const char *action, const Json &taskId) {
        server.pushEvent({{"type", "timer"}, {"id", taskId}, {"port", port["id"]}, {"action", action}});
    };

    // --- Tasks ---

    server.route("GET", "/ports/tasks/", Access::signedIn, [book](Call &call) {
        // The filters combine, and an empty one lets everything through. Ids are compared as text,
        // so a port or assignee that is not a number gives an empty list, not an error.
        const std::string port = call.query("port"), status = call.query("status"), assignee = call.query("assignee");
        std::vector<const Json *> found;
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
            found.push_back(&task);
        }
        call.page(found.size(), [&](size_t i) { return taskView(*book, *found[i], call.userId); });
    });

    server.route("GET", R"(/ports/tasks/(\d+)/)", Access::signedIn, [book](Call &call) {
        call.json(200, taskView(*book, visibleTask(call, call.matchId(1)), call.userId));
    });

    server.route("POST", "/ports/tasks/", Access::signedIn, [changed](Call &call) {
        const Json body = call.jsonBody();
        // A port that is absent, not an integer, unknown or of another team ends up in the same
        // branch; only the absent one gets the "required" message. For 999 the text is: Invalid pk
        // "999" - object does not exist.
        const auto portField = body.find("port");
        Json *port = portField != body.end() && portField->is_number_integer()
                         ? call.state.port(portField->get<long long>())
                         : nullptr;
        if (!port || !call.state.inTeam(*port, call.userId)) {
            const std::string given = portField == body.end() ? "" : portField->dump();
            throw HttpError{400,
                            {{"port",
                              {given.empty() ? "This field is required."
                                             : "Invalid pk \"" + given + "\" - object does not exist."}}}};
        }
        refuseClosed(*port);

        // New tasks go to the end of their column.
        long long lastOrder = 0;
        // The maximum runs over all groups of the port, so the new task comes last whichever group
        // it is given. With 300 as the highest order it gets 400; near the top it stops at 32767,
        // the largest order applyFields accepts. An empty port starts at 100.
        for (const auto &t : call.state.tasks)
            if (t["port"] == (*port)["id"])
                lastOrder = std::max(lastOrder, t["order"].get<long long>());
        Json task = {{"id", call.state.newId()},
                     {"port", (*port)["id"]},
                     {"port_uid", (*port)["uid"]},
                     {"key", call.state.newKey()},
                     {"title", ""},
                     {"desc", ""},
                     {"type", "task"},
                     {"group", "todo"},
                     {"priority", "medium"},
                     {"level", "normal"},
                     {"status", "task"},
                     {"order", std::min<long long>(lastOrder + 100, 32767)},
                     {"assignees", Json::array()},
                     {"images", Json::array()},
                     {"time_spent", 0},
                     {"timer_started_at", nullptr},
                     {"created_at", isoTime()},
                     {"updated_at", isoTime()}};
        // The defaults above are set first and the body is laid over them, so an order or group
        // sent by the client wins. A bad field throws here, before the task joins the list.
        applyFields(call, body, task, true);
        call.state.tasks.push_back(task);
        call.json(201, task);
        changed(*port, "task_created", task["id"]);
    });

    server.route("PATCH", R"(/ports/tasks/(\d+)/)", Access::signedIn, [book, changed](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const Json &port = portOf(call, task);
        refuseClosed(port);
        const Json body = call.jsonBody();
        // The fields go into a copy that replaces the task only when all of them passed. Editing
        // the stored task directly would leave it half changed when one field is refused.
        Json edited = task;
        applyFields(call, body, edited, false);
        edited["updated_at"] = isoTime();
        task = edited;
        call.json(200, taskView(*book, task, call.userId));
        changed(port, "task_updated", task["id"]);
    });

    server.route("DELETE", R"(/ports/tasks/(\d+)/)", Access::signedIn, [book, gallery, changed](Call &call) {
        // A copy and not a reference, because the erase below destroys the stored task while its
        // port is still needed for the event.
        const Json task = visibleTask(call, call.matchId(1));
        const long long id = task["id"].get<long long>();
        std::erase_if(call.state.tasks, [id](const Json &t) { return t["id"] == id; });
        // Time records and images refer to the task by id from outside the state, so they have to
        // be removed with it.
        std::erase_if(book->records, [id](const TimerRecord &r) { return r.taskId == id; });
        std::erase_if(*gallery, [id](const auto &image) { return image.second.taskId == id; });
        call.noContent();
        changed(*call.state.port(task["port"].get<long long>()), "task_deleted", id);
    });

    // Board tasks of one group by priority (high first), keeping their order within a priority; answers the new orders.
    server.route("POST", "/ports/tasks/sort-by-priority/", Access::signedIn, [changed](Call &call) {
        const Json body = call.jsonBody();
        const auto portField = body.find("port");
        const Json *port = portField != body.end() && portField->is_number_integer()
                               ? call.state.port(portField->get<long long>())
                               : nullptr;
        if (!port || !call.state.inTeam(*port, call.userId))
            throw HttpError{400, {{"port", {"Invalid pk - object does not exist."}}}};
        const auto group = body.find("group");
        if (group == body.end() || !group->is_string() || !kGroups.count(group->get<std::string>()))
            throw HttpError{400, {{"group", {"This field must be a valid group."}}}};
        // Any team member may move tasks by editing them, but reordering a whole column is left to
        // those who manage the port.
        if (!manages(*port, call.userId))
            throw HttpError{403, {{"detail", "You do not have permission to perform this action."}}};
        refuseClosed(*port);

        static const std::map<std::string, int> rank = {{"high", 0}, {"medium", 1}, {"low", 2}};
        // The pointers lead to the stored tasks, so setting the orders below changes the state in
        // place while the task list keeps its own sequence.
        std::vector<Json *> column;
        for (auto &task : call.state.tasks)
            if (task["port"] == (*port)["id"] && task["group"] == *group && task["status"] == "task")
                column.push_back(&task);
        // Compares priority, then the present order, then the id. Medium at 100, high at 300 and
        // high at 200 become high 200, high 300, medium 100.
        std::stable_sort(column.begin(), column.end(), [](const Json *a, const Json *b) {
            const auto key = [](const Json &t) {
                return std::make_tuple(rank.at(t["priority"].get<std::string>()), t["order"].get<long long>(),
                                       t["id"].get<long long>());
            };
            return key(*a) < key(*b);
        });
        // Spreads the orders by up to 100 and narrows the gap when a column is long: 3 tasks get
        // 100, 200 and 300, while 400 tasks get a step of 81 and end at 32400, below the limit of
        // 32767. The inner max avoids dividing by zero for an empty column.
        const long long step = std::clamp<long long>(32767 / std::max<long long>(1, column.size()), 1, 100);
        Json answer = Json::array();
        for (size_t k = 0; k < column.size(); ++k) {
            (*column[k])["order"] = step * (long long)(k + 1);
            answer.push_back({{"id", (*column[k])["id"]}, {"order", (*column[k])["order"]}});
        }
        call.json(200, answer);
        // The change concerns no single task, so the event's id is null.
        changed(*port, "tasks_sorted", nullptr);
    });

    // --- Images ---

    // One part "image"; the answer's url is served only to the task's team.
    server.route("POST", R"(/ports/tasks/(\d+)/images/)", Access::signedIn, [book, gallery, changed](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const Json &port = portOf(call, task);
        refuseClosed(port);
        if (!call.request.has_file("image"))
            throw HttpError{400, {{"image", {"No file was submitted."}}}};
        const httplib::MultipartFormData part = call.request.get_file_value("image");
        if (part.content.empty())
            throw HttpError{400, {{"image", {"The submitted file is empty."}}}};
        if (part.content.size() > kMaxImageBytes)
            throw HttpError{400, {{"image", {"The image may be at most 10 MB."}}}};
        // The type is decided from the content; the name and type sent with the part are not used.
        const std::string type = imageType(part.content);
        if (type.empty())
            throw HttpError{400, {{"image", {"Upload a valid image. The file you uploaded was either not an image or "
                                             "a corrupted image."}}}};
        if (task["images"].size() >= kMaxImages)
            throw HttpError{400, {{"image", {"A task can have at most 10 images."}}}};
        const long long taskId = task["id"].get<long long>();
        // The same new id keys the bytes in the gallery and names the image in the task's list.
        // Both entries are needed: the list is what clients see, and the gallery answers the
        // address.
        const long long imageId = call.state.newId();
        (*gallery)[imageId] = {taskId, part.content, type};
        const Json image = {{"id", imageId},
                            {"url", "/ports/tasks/" + std::to_string(taskId) + "/images/" + std::to_string(imageId) + "/"}};
        task["images"].push_back(image);
        task["updated_at"] = isoTime();
        call.json(201, image);
        changed(port, "task_updated", taskId);
    });

    server.route("GET", R"(/ports/tasks/(\d+)/images/(\d+)/)", Access::signedIn, [gallery](Call &call) {
        const Json &task = visibleTask(call, call.matchId(1));
        const auto image = gallery->find(call.matchId(2));
        // The task in the address must be the image's own. Without this test, a task the caller
        // may see would open images that belong to other teams.
        if (image == gallery->end() || image->second.taskId != task["id"])
            throw HttpError{404, {{"detail", "Not found."}}};
        // "private" keeps shared caches from storing a picture meant for one team; the caller's
        // own client may reuse it for an hour.
        call.response.set_header("Cache-Control", "private, max-age=3600");
        call.bytes(200, image->second.bytes, image->second.contentType);
    });

    server.route("DELETE", R"(/ports/tasks/(\d+)/images/(\d+)/)", Access::signedIn, [gallery, changed](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const Json &port = portOf(call, task);
        refuseClosed(port);
        const long long imageId = call.matchId(2);
        Json &images = task["images"];
        // Looks in the task's list and not in the gallery, so the demo image without stored bytes
        // can be removed too; erasing a missing key from the gallery does nothing.
        const auto it = std::find_if(images.begin(), images.end(), [&](const Json &i) { return i["id"] == imageId; });
        if (it == images.end())
            throw HttpError{404, {{"detail", "Not found."}}};
        images.erase(it);
        gallery->erase(imageId);
        task["updated_at"] = isoTime();
        call.noContent();
        changed(port, "task_updated", task["id"]);
    });

    // --- Timers ---

    // One running timer per user: starting one stops the user's others.
    server.route("POST", R"(/ports/tasks/(\d+)/timer/start/)", Access::signedIn, [book, timerChanged](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const Json &port = portOf(call, task);
        refuseClosed(port);
        const long long id = task["id"].get<long long>();
        // Starting a timer that the caller already has running on this task keeps its start time,
        // so a repeated request does no harm; the answer and the event are still sent.
        if (!book->runningOf(id, call.userId)) {
            // The others must end before the new record is added, or runningBy would find the new
            // one as well and stop it at once.
            for (TimerRecord *other : book->runningBy(call.userId))
                stop(call.state, *book, *other);
            book->records.push_back({call.state.newId(), id, call.userId, Clock::now(), std::nullopt});
            // Taken from the record itself, so the task and the log show the same start.
            task["timer_started_at"] = isoAt(book->records.back().startedAt);
        }
        call.json(200, taskView(*book, task, call.userId));
        timerChanged(port, "started", id);
    });

    server.route("POST", R"(/ports/tasks/(\d+)/timer/pause/)", Access::signedIn, [book, timerChanged](Call &call) {
        Json &task = visibleTask(call, call.matchId(1));
        const long long id = task["id"].get<long long>();
        // With nothing running this changes nothing, and the task is answered as it stands. Only
        // the caller's own timer is stopped; those of other people on the task go on.
        if (TimerRecord *running = book->runningOf(id, call.userId))
            stop(call.state, *book, *running);
        call.json(200, taskView(*book, task, call.userId));
        timerChanged(portOf(call, task), "paused", id);
    });

    // running=1: the running timers of every team the user is in. Otherwise one
    // port's log, newest first; people who do not manage the port see only their own.
    server.route("GET", "/ports/timers/", Access::signedIn, [book](Call &call) {
        const std::string running = call.query("running");
        std::vector<const TimerRecord *> found;
        // This branch needs no port and shows the timers of everyone in the caller's teams. The
        // other one goes through queryPort and queryUser, which require a port and narrow what the
        // caller sees.
        if (running == "1" || running == "true") {
            for (const auto &record : book->records) {
                const Json *task = call.state.task(record.taskId);
                const Json *port = task ? call.state.port((*task)["port"].get<long long>()) : nullptr;
                if (record.running() && port && call.state.inTeam(*port, call.userId))
                    found.push_back(&record);
            }
        } else {
            const Json &port = queryPort(call);
            const auto since = querySince(call);
            found = portRecords(call.state, *book, port, queryUser(call, port), since);
        }
        // Comparing with "greater" puts the latest start first; of two that began at the same
        // moment, the one with the higher id leads.
        std::stable_sort(found.begin(), found.end(), [](const TimerRecord *a, const TimerRecord *b) {
            return std::tie(a->startedAt, a->id) > std::tie(b->startedAt, b->id);
        });
        std::vector<Json> entries;
        entries.reserve(found.size());
        for (const TimerRecord *record : found)
            entries.push_back(entryView(call.state, *record));
        call.page(entries);
    });

    // Every entry of one task, newest first, as a bare list: the detail shows who tracked how long.
    server.route("GET", R"(/ports/tasks/(\d+)/timers/)", Access::signedIn, [book](Call &call) {
        // Being in the team is enough to see everybody's entries here, unlike the port's log,
        // where queryUser limits those who do not manage it.
        const Json &task = visibleTask(call, call.matchId(1));
        std::vector<const TimerRecord *> found;
        for (const auto &record : book->records)
            if (record.taskId == task["id"])
                found.push_back(&record);
        std::stable_sort(found.begin(), found.end(), [](const TimerRecord *a, const TimerRecord *b) {
            return std::tie(a->startedAt, a->id) > std::tie(b->startedAt, b->id);
        });
        Json entries = Json::array();
        for (const TimerRecord *record : found)
            entries.push_back(entryView(call.state, *record));
        call.json(200, entries);
    });

    // A port's totals over the entries its log holds for the same "since" and "user":
    // the sum, per person (most time first) and per task, and every running entry.
    server.route("GET", "/ports/timers/summary/", Access::signedIn, [book](Call &call) {
        const Json &port = queryPort(call);
        const auto since = querySince(call);
        const long long user = queryUser(call, port);
        // One moment serves the whole sum, so the total equals the sum over the people and also
        // the sum over the tasks, even while timers run.
        const auto now = Clock::now();

        // Used for people and for tasks alike; the tasks fill in the seconds alone.
        struct Share {
            long long seconds = 0, entries = 0;
            bool running = false;
        };
        std::map<long long, Share> people, tasks;
        std::vector<long long> peopleOrder, taskOrder; // first seen, to break ties
        long long total = 0;
        for (const TimerRecord *record : portRecords(call.state, *book, port, user, since)) {
            const long long seconds = record->seconds(now);
            total += seconds;
            // Has to be asked before people[...] below, which creates the missing entry. The maps
            // are ordered by id, so these lists keep the order of first appearance.
            if (!people.count(record->userId))
                peopleOrder.push_back(record->userId);
            Share &person = people[record->userId];
            person.seconds += seconds;
            person.entries += 1;
            person.running = person.running || record->running();
            if (!tasks.count(record->taskId))
                taskOrder.push_back(record->taskId);
            tasks[record->taskId].seconds += seconds;
        }
        // Sorts the ids by their seconds, and the stable sort keeps equal ones as first seen. If
        // person 7 has entries of 100 and 50 seconds and person 3 one of 200, the list 7, 3
        // becomes 3, 7.
        const auto byTime = [](const std::map<long long, Share> &shares, std::vector<long long> &order) {
            std::stable_sort(order.begin(), order.end(),
                             [&](long long a, long long b) { return shares.at(a).seconds > shares.at(b).seconds; });
        };
        byTime(people, peopleOrder);
        byTime(tasks, taskOrder);

        Json running = Json::array();
        // Goes through the whole book and not the records found above, so a timer begun before
        // "since" is listed here although the total leaves it out. The limit to one user still
        // holds.
        for (const auto &record : book->records) {
            const Json *task = call.state.task(record.taskId);
            if (record.running() && task && (*task)["port"] == port["id"] && (user == 0 || record.userId == user))
                running.push_back(entryView(call.state, record));
        }
        Json users = Json::array();
        for (const long long id : peopleOrder) {
            const Share &share = people.at(id);
            users.push_back({{"user", call.state.person(id)},
                             {"seconds", share.seconds},
                             {"entries", share.entries},
                             {"running", share.running}});
        }
        Json perTask = Json::array();
        for (const long long id : taskOrder) {
            const Json *task = call.state.task(id);
            perTask.push_back({{"task",
                                {{"id", id},
                                 {"key", task ? (*task)["key"] : Json("")},
                                 {"title", task ? (*task)["title"] : Json("")},
                                 {"group", task ? (*task)["group"] : Json("todo")}}},
                               {"seconds", tasks.at(id).seconds}});
        }
        call.json(200, {{"total", total}, {"running", running}, {"users", users}, {"tasks", perTask}});
    });
}

} // namespace velmora::standin
