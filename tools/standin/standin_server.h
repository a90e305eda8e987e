#pragma once

// A stand-in of the service on loopback, for tests and the demo.
//
// Start it in-process (port 0 picks a free port) and point the client at origin():
//     StandinServer server;            // demo data, listening after start()
//     server.start();
//     auto tokens = server.signIn(1);  // a valid access/refresh pair for user 1
//
// Request log: every request becomes one JSON object (also one line of
// Options::logPath when set): {"seq", "method", "path", "target" (raw, query
// included), "query" [[key, value]...] decoded in order, "headers"
// [[name, value]...] in wire order, "body" (text; for multipart "fields"
// [[name, value]...] and "files" [{"name", "filename", "content_type",
// "size"}]), "status" (0 when dropped), "dropped"}. Read it with requests().
//
// Faults (addFault): match by method and path (without query); they answer
// with a status and body in place of the route, delay the head or the body,
// or drop the connection without an answer, for `times` requests, once `after`
// matching requests have gone through to the route. A request a fault answers
// or drops is logged with its body all the same.
// A held fault keeps its requests waiting until the test releases them
// (heldRequests, releaseHeld).
//
// Live events, GET "/events/" (signed in; answers "text/event-stream"):
//     pushEvent(json)      sends "data: <json>" and an empty line to every open stream
//     pushRawEvent(text)   writes the text as it is (for malformed blocks, comments, CR LF)
//     closeEvents()        ends every open stream (the server closes the answer)
//     setEventsRefused(b)  while true, connections to /events/ are dropped without an answer
//     openEventStreams()   how many streams are open now (wait on it in tests)
// A new stream first receives {"type": "ready"}.
//
// Route files add endpoints through route(); the handler runs under the state
// lock on a server thread. See routes.h.

#include "standin/standin_state.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velmora::standin {

using Json = nlohmann::ordered_json;

struct Fault {
    std::string method; // "" matches every method
    std::string path;   // the request path without its query; "" matches every path
    int status = 0;     // non-zero: answer with this status and `body` instead of the route
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers; // extra answer headers (with `status`)
    std::chrono::milliseconds headDelay{0}; // wait before the head is written
    std::chrono::milliseconds bodyDelay{0}; // wait after the head, before the body
    bool drop = false;  // close the connection without an answer
    int times = 1;      // how many requests it applies to; 0 or less: all of them
    int after = 0;      // matching requests the route answers before the fault applies
    std::string hold;   // non-empty: wait until releaseHeld(hold) before anything else
    std::string query;  // a text the raw target must hold after its "?"; "" matches every query
};

enum class Access { open, signedIn };

// An error the route answers with: its status and an error body of the service's form.
struct HttpError {
    int status;
    Json body;
};

// One call of a route.
class Call {
public:
    Call(const httplib::Request &request, httplib::Response &response, State &state, int userId, std::string origin);

    const httplib::Request &request;
    httplib::Response &response;
    State &state;
    const int userId;        // the signed-in user; 0 on open routes without a token
    const std::string origin; // "http://127.0.0.1:<port>"

    // The request body as JSON; an HttpError 400 when it is not a JSON object.
    Json jsonBody() const;
    // The n-th group of the route's pattern.
    std::string match(size_t n) const;
    long long matchId(size_t n) const;
    // A query value, "" when absent.
    std::string query(const std::string &key) const;
    bool hasQuery(const std::string &key) const;

    void json(int status, const Json &value);
    void bytes(int status, const std::string &data, const std::string &contentType);
    void noContent();
    // The first page size items of `all` with "count", "next" and "previous" as the service sends them.
    void page(const std::vector<Json> &all, int defaultPageSize = 20);
    // Only the items of the asked page are made.
    void page(size_t total, const std::function<Json(size_t)> &item, int defaultPageSize = 20);
};

class StandinServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;          // 0: any free port
        std::string logPath;   // also append every log entry as a JSON line here
        bool demoData = true;  // start with the demo users, ports, tasks and documents
        bool benchAccount = false; // with the demo data, also the start-up benchmark's account (bench_demo.h)
    };
    using Handler = std::function<void(Call &)>;

    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    // Binds and serves on a thread of its own; throws std::runtime_error when the port is taken.
    void start();
    void stop();
    int port() const;
    std::string origin() const;

    // Routes: `pattern` is a regular expression for the whole path.
    void route(const std::string &method, const std::string &pattern, Access access, Handler handler);

    // Sessions.
    TokenPair signIn(int userId);
    void expireAccessTokens();  // every access token now answers 401; refresh tokens still work
    void revokeRefreshTokens(); // every refresh token is now rejected

    // Faults.
    void addFault(Fault fault);
    void clearFaults();
    // Requests waiting under a held fault of that name, and letting them (and later ones) go.
    int heldRequests(const std::string &hold) const;
    void releaseHeld(const std::string &hold);

    // The request log.
    std::vector<Json> requests() const;
    size_t requestCount(const std::string &method, const std::string &path) const;
    std::optional<Json> lastRequest(const std::string &method, const std::string &path) const;
    void clearRequests();

    // Live events (see the top of this file).
    void pushEvent(const Json &event);
    void pushRawEvent(const std::string &text);
    void closeEvents();
    void setEventsRefused(bool refused);
    int openEventStreams() const;

    // The state, under the lock.
    template <typename F> auto withState(F &&f)
    {
        std::lock_guard lock(stateMutex());
        return f(state());
    }

    struct Impl;

private:
    void addEventRoute();
    std::mutex &stateMutex();
    State &state();
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmora::standin
