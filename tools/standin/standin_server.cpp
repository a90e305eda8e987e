/*
 * Runs an in-process HTTP server that answers as a service would and can be told to delay, hold,
 * fail or drop requests. Each connection is served on a pool thread through RecordingStream, and a
 * thread-local Exchange carries what was seen on the wire to the handlers. A request passes
 * preRouting, which applies a matching fault, then a route wrapper that runs under stateMutex, and
 * postRouting logs it. State, faults, log, stop and hold flags, and live streams each have their
 * own mutex. The constructor registers the routes, start() binds and listens, and stop() wakes the
 * waiters before it joins.
 */
#include "standin/standin_server.h"

#include "standin/bench_demo.h"
#include "standin/routes.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace velmora::standin {

namespace {

using Clock = std::chrono::steady_clock;

// Decodes form-style query text: "a%2Fb+c" becomes "a/b c". A '%' without two hex digits after it
// is kept as it stands, so "100%" comes back unchanged and std::stoi is only given valid hex.
std::string percentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1])
                   && std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Keeps order, repeats and missing values, which a map of parameters would lose: "/x?a=1&a=2&b"
// gives [["a","1"],["a","2"],["b",null]]. A key with '=' and nothing after it gets "" instead of
// null.
Json queryPairs(const std::string &target)
{
    Json pairs = Json::array();
    const auto q = target.find('?');
    if (q == std::string::npos)
        return pairs;
    std::string_view rest(target);
    rest.remove_prefix(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        // Only the first '=' splits the pair, and it is looked for before decoding, so an encoded
        // "%3D" or "%26" stays part of its key or value.
        const auto eq = item.find('=');
        if (eq == std::string_view::npos)
            pairs.push_back({percentDecode(item), nullptr});
        else
            pairs.push_back({percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1))});
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return pairs;
}

// What the stand-in learns of one request before httplib parses it.
struct Exchange {
    class RecordingStream *stream = nullptr;
    std::string target;
    Json headers = Json::array(); // in wire order
    bool dropped = false;
    bool answered = false; // by a route or a fault, as opposed to httplib's own 404
    std::optional<std::string> faultBody; // the body a fault read off the connection, which httplib never sees
};
// Set only while process_request runs for a connection. The handlers run on that same thread, so
// they find their own request here without a lock; it points to a local of the connection loop and
// must not be kept.
thread_local Exchange *tl_exchange = nullptr;

// The library's brotli runs at its slowest setting (about 100 ms for one page of tasks), which no
// service would answer with; gzip is offered to any client that takes it, and nothing else is.
void answerInGzip(httplib::Request &req)
{
    // Only httplib's parsed copy is changed. The log takes its headers from the raw head, so it
    // still shows the Accept-Encoding the client sent.
    const std::string accepted = req.get_header_value("Accept-Encoding");
    if (accepted.empty())
        return;
    req.headers.erase("Accept-Encoding");
    if (accepted.find("gzip") != std::string::npos)
        req.set_header("Accept-Encoding", "gzip");
}

// A socket stream that keeps the raw head of each request (httplib's own
// parse sorts the headers) and can hold back or refuse what is written.
class RecordingStream final : public httplib::Stream {
public:
    // The timeout comes in seconds and is kept in milliseconds for poll, so 5 becomes 5000. `wait`
    // sleeps for a body delay and answers false when the server stopped first.
    RecordingStream(int sock, time_t readTimeoutSec, std::function<bool(Clock::duration)> wait)
        : m_sock(sock), m_readTimeoutMs(int(readTimeoutSec * 1000)), m_wait(std::move(wait))
    {
    }

    // Resets what belongs to one request. The unread bytes in m_buf stay, as they may be the start
    // of the next request, and m_dropped stays, as a dropped connection is not used again.
    void beginRequest()
    {
        m_head.clear();
        m_recording = true;
        m_writes = 0;
        m_bodyDelay = {};
        m_closeAfter = false;
    }
    const std::string &head() const { return m_head; }
    void drop() { m_dropped = true; }
    bool dropped() const { return m_dropped; }
    void closeAfter() { m_closeAfter = true; }
    bool mustClose() const { return m_dropped || m_closeAfter; }
    void delayBody(std::chrono::milliseconds d) { m_bodyDelay = d; }

    // Waits up to the keep-alive time for the next request, giving up when `stopped` says so.
    bool waitForRequest(time_t keepAliveSec, const std::function<bool()> &stopped)
    {
        // Bytes already taken off the socket would not show up in poll, so a request that arrived
        // together with the one before it has to be noticed here.
        if (m_pos < m_buf.size())
            return true;
        const auto until = Clock::now() + std::chrono::seconds(keepAliveSec);
        while (Clock::now() < until) {
            if (stopped())
                return false;
            // Polls in 50 ms slices, so that a stopping server does not have to sit out the whole
            // keep-alive time of an idle connection.
            pollfd p{m_sock, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0)
                return (p.revents & POLLIN) != 0;
            if (r < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    // Throws nothing: on a broken socket it reports the failure as httplib expects.
    bool take(size_t n, std::string &out)
    {
        // Goes through read() and not recv(), since the start of the body may already sit in m_buf
        // behind the head. If the connection fails midway, the part that did arrive stays in
        // `out`.
        char buffer[4096];
        while (n > 0) {
            const ssize_t r = read(buffer, std::min(n, sizeof buffer));
            if (r <= 0)
                return false;
            out.append(buffer, size_t(r));
            n -= size_t(r);
        }
        return true;
    }

    bool is_readable() const override { return m_pos < m_buf.size() || pollFor(POLLIN, m_readTimeoutMs); }

    bool is_writable() const override
    {
        // The live stream calls this between events to learn whether its client is still there,
        // which is why the peer is checked as well as the send buffer.
        if (m_dropped || !pollFor(POLLOUT, 5000))
            return false;
        // A readable socket whose peek gives 0 bytes was closed by the peer.
        pollfd p{m_sock, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char c;
            // Peeking leaves the byte in place for the next read, and MSG_DONTWAIT keeps the check
            // from blocking.
            if (::recv(m_sock, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return false;
        }
        return true;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        // The socket is asked for more only when the buffer is used up. The caller may get fewer
        // bytes than it asked for; 0 means the peer closed, and -1 a timeout or an error.
        if (m_pos >= m_buf.size()) {
            if (!pollFor(POLLIN, m_readTimeoutMs))
                return -1;
            m_buf.resize(4096);
            const ssize_t n = ::recv(m_sock, m_buf.data(), m_buf.size(), 0);
            if (n <= 0) {
                m_buf.clear();
                m_pos = 0;
                return n;
            }
            m_buf.resize(size_t(n));
            m_pos = 0;
        }
        const size_t n = std::min(size, m_buf.size() - m_pos);
        std::memcpy(ptr, m_buf.data() + m_pos, n);
        m_pos += n;
        // Recording ends at the blank line after the headers, so the body is not gathered in
        // m_head as it is read.
        if (m_recording) {
            m_head.append(ptr, n);
            if (m_head.find("\r\n\r\n") != std::string::npos)
                m_recording = false;
        }
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // Failing the write is what makes a drop work: httplib still builds a response, but none
        // of it reaches the client.
        if (m_dropped)
            return -1;
        // The head goes out in the first write; a body delay holds back the rest.
        if (m_writes++ > 0 && m_bodyDelay.count() > 0) {
            // Taking the delay out makes the wait happen once per request, before the second
            // write; later writes go straight out. A stop during the wait fails the write.
            const auto delay = std::exchange(m_bodyDelay, {});
            if (!m_wait(delay))
                return -1;
        }
        size_t sent = 0;
        while (sent < size) {
            if (!pollFor(POLLOUT, 5000))
                return -1;
            // send may take only part of the data, so the loop goes on from `sent`. MSG_NOSIGNAL
            // turns a write to a closed peer into an error, where SIGPIPE would otherwise end the
            // process.
            const ssize_t n = ::send(m_sock, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return -1;
            }
            sent += size_t(n);
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    // True only if one of the asked events is ready; an error or hang-up alone counts as not
    // ready. A signal restarts the wait with the full timeout.
    bool pollFor(short events, int timeoutMs) const
    {
        pollfd p{m_sock, events, 0};
        for (;;) {
            const int r = ::poll(&p, 1, timeoutMs);
            if (r < 0 && errno == EINTR)
                continue;
            return r > 0 && (p.revents & events) != 0;
        }
    }

    // Shared by the peer and local lookups, which differ only in the socket call passed as `get`.
    // If that call fails, ip and port are left untouched.
    template <typename F> void address(F get, std::string &ip, int &port) const
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (get(m_sock, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto *a = reinterpret_cast<sockaddr_in *>(&addr);
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto *a = reinterpret_cast<sockaddr_in6 *>(&addr);
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    int m_sock;
    int m_readTimeoutMs;
    std::function<bool(Clock::duration)> m_wait;
    // Bytes received but not yet handed out are those from m_pos on. The buffer outlives a single
    // request, so bytes read ahead are not lost between two requests.
    std::string m_buf;
    size_t m_pos = 0;
    std::string m_head;
    bool m_recording = true;
    // Writes since beginRequest(); write() uses it to tell the head, the first write, from the
    // body.
    int m_writes = 0;
    std::chrono::milliseconds m_bodyDelay{0};
    bool m_dropped = false;
    // Closes the connection after the current answer has gone out, unlike m_dropped, which stops
    // the answer itself.
    bool m_closeAfter = false;
};

// Request line and header lines of a raw head, in order.
void parseHead(const std::string &head, Exchange &exchange)
{
    // The target is what lies between the first and the last space: "GET /a?b=1 HTTP/1.1" gives
    // "/a?b=1". With fewer than two spaces it stays empty, and postRouting falls back to httplib's
    // own target.
    size_t pos = head.find("\r\n");
    const std::string requestLine = head.substr(0, pos);
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1)
        exchange.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    while (pos != std::string::npos) {
        const size_t start = pos + 2;
        pos = head.find("\r\n", start);
        const std::string line = head.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        // The empty line ends the head, so body bytes recorded behind it are not taken for
        // headers.
        if (line.empty())
            break;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
            ++valueStart;
        // Names keep the case they were sent in and repeated headers stay separate entries. Blanks
        // before the value are skipped; those after it are kept.
        exchange.headers.push_back({line.substr(0, colon), line.substr(valueStart)});
    }
}

// The value of a header parameter (`name="x"` or `name=x`), "" when absent.
std::string headerParam(const std::string &header, const std::string &name)
{
    size_t at = 0;
    while ((at = header.find(name + "=", at)) != std::string::npos) {
        // A match must start the header or follow ';' or a blank. Otherwise looking for "name" in
        // `form-data; filename="x"; name="y"` would stop inside "filename" and return "x".
        if (at > 0 && header[at - 1] != ';' && header[at - 1] != ' ') {
            at += name.size();
            continue;
        }
        at += name.size() + 1;
        if (at < header.size() && header[at] == '"')
            return header.substr(at + 1, header.find('"', at + 1) - at - 1);
        return header.substr(at, header.find(';', at) - at);
    }
    return "";
}

// The parts of a multipart body as the log shows them: text fields, and files without their content.
void logMultipart(const std::string &contentType, const std::string &body, Json &fields, Json &files)
{
    // Used for bodies a fault took off the connection, which httplib has not parsed. The entries
    // have the same shape as those postRouting builds from req.files.
    const std::string boundary = headerParam(contentType, "boundary");
    if (boundary.empty())
        return;
    const std::string delimiter = "--" + boundary;
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        at += delimiter.size();
        // "--" straight after the delimiter marks the end of the whole body, not another part.
        if (body.compare(at, 2, "--") == 0)
            break;
        const size_t headStart = at + 2; // past CR LF
        const size_t headEnd = body.find("\r\n\r\n", headStart);
        if (headEnd == std::string::npos)
            break;
        // The CR LF before a delimiter belongs to the delimiter, so content "hi" counts as 2
        // bytes. A part with no delimiter after it is cut short and is not logged.
        const size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string::npos)
            break;
        std::string disposition, type;
        for (size_t line = headStart; line < headEnd;) {
            // The last header line has its CR LF at headEnd itself, so the minimum keeps the scan
            // from running into the content.
            const size_t end = std::min(body.find("\r\n", line), headEnd);
            const std::string header = body.substr(line, end - line);
            const auto colon = header.find(':');
            std::string name = header.substr(0, colon);
            // Header names are matched without regard to case, so they are lowered before the
            // comparison.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::string value = colon == std::string::npos ? "" : header.substr(header.find_first_not_of(' ', colon + 1));
            if (name == "content-disposition")
                disposition = value;
            else if (name == "content-type")
                type = value;
            line = end + 2;
        }
        const std::string name = headerParam(disposition, "name"), filename = headerParam(disposition, "filename");
        const size_t size = next - (headEnd + 4);
        // A part with neither file name nor content type is a text field. Anything else is a file
        // and is logged by its size only.
        if (filename.empty() && type.empty())
            fields.push_back({name, body.substr(headEnd + 4, size)});
        else
            files.push_back({{"name", name}, {"filename", filename}, {"content_type", type}, {"size", size}});
        // Steps over the CR LF onto the delimiter itself, which the top of the loop expects `at`
        // to point to.
        at = next + 2;
    }
}

// The path stays percent-encoded as sent, so requestCount() and lastRequest() have to be asked
// with that form.
std::string pathOf(const std::string &target)
{
    return target.substr(0, target.find('?'));
}

} // namespace

// --- The live event streams -------------------------------------------------------

struct EventHub {
    // One open live stream. The hub and both callbacks of the response share it, so it outlives
    // its removal from the list; its fields are guarded by the hub's mutex.
    struct Subscriber {
        std::deque<std::string> pending;
        bool closed = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Subscriber>> subscribers;
    // Turns away new streams only; those already open go on.
    bool refused = false;
    bool stopping = false;

    // Queues a copy for each stream open at this moment and wakes the threads that send them. A
    // client that connects later does not get it.
    void broadcast(const std::string &chunk)
    {
        std::lock_guard lock(mutex);
        for (auto &s : subscribers)
            s->pending.push_back(chunk);
        changed.notify_all();
    }
    // Called when httplib lets go of the response, whether the stream ended or the client left.
    void remove(const std::shared_ptr<Subscriber> &s)
    {
        std::lock_guard lock(mutex);
        std::erase(subscribers, s);
    }
};

// --- The server ----------------------------------------------------------------

struct StandinServer::Impl {
    class Http final : public httplib::Server {
    public:
        explicit Http(Impl &impl) : m_impl(impl) {}

    private:
        // Serves one connection as httplib does, through a stream that keeps each raw head.
        bool process_and_close_socket(socket_t sock) override
        {
            // A head and its body go out in two writes; without this the body waits for the
            // client's delayed acknowledgement (40 ms).
            const int on = 1;
            ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // A body delay sleeps through Impl::pause, so stop() can cut it short.
            RecordingStream stream(sock, read_timeout_sec_, [this](Clock::duration d) { return m_impl.pause(d); });
            bool ret = false;
            // One request is served at the least, even if the configured maximum is 0.
            size_t count = std::max<size_t>(keep_alive_max_count_, 1);
            const auto stopped = [this] { return svr_sock_ == INVALID_SOCKET || m_impl.stopping(); };
            while (count > 0 && stream.waitForRequest(keep_alive_timeout_sec_, stopped)) {
                Exchange exchange;
                exchange.stream = &stream;
                tl_exchange = &exchange;
                stream.beginRequest();
                bool connectionClosed = false;
                // httplib calls this after it has parsed the head and before routing, so
                // stream.head() is complete, and changes to req still affect how the body is read
                // and the answer is compressed.
                ret = process_request(stream, count == 1, connectionClosed, [&](httplib::Request &req) {
                    parseHead(stream.head(), exchange);
                    // Chunks of the live stream must go out as they come, not gathered by a compressor.
                    if (req.path == "/events/")
                        req.headers.erase("Accept-Encoding");
                    else
                        answerInGzip(req);
                    // A request without a length or chunks has no body (RFC 9112 6.3); httplib would read to the end.
                    if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
                        req.set_header("Content-Length", "0");
                });
                // Cleared before `exchange` goes out of scope, as the thread will serve other
                // requests and must not find a stale pointer.
                tl_exchange = nullptr;
                if (!ret || connectionClosed || stream.mustClose())
                    break;
                --count;
            }
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return ret;
        }

        Impl &m_impl;
    };

    explicit Impl(Options o) : options(std::move(o)), http(*this) {}

    bool stopping() const { return stopFlag.load(); }

    // Sleeps, unless the server stops first; answers whether the whole time passed.
    bool pause(Clock::duration d)
    {
        // stop() sets the flag under this same mutex, so a stop cannot slip in between the check
        // of the flag and the start of the sleep.
        std::unique_lock lock(stopMutex);
        return !stopCv.wait_for(lock, d, [this] { return stopFlag.load(); });
    }

    // Blocks the request until releaseHeld() names this hold or the server stops. Names are not
    // taken out of `released`, so once a hold is released, later requests with the same name pass
    // at once.
    void waitForRelease(const std::string &hold)
    {
        std::unique_lock lock(stopMutex);
        ++held[hold];
        stopCv.notify_all();
        stopCv.wait(lock, [&] { return stopFlag.load() || released.count(hold); });
        --held[hold];
    }

    // The first fault in order of adding that matches decides. An empty method, path or query
    // matches any request; a query is looked for as plain text within the raw query string.
    std::optional<Fault> takeFault(const std::string &method, const std::string &path, const std::string &target)
    {
        std::lock_guard lock(faultMutex);
        const size_t mark = target.find('?');
        const std::string query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if ((!it->method.empty() && it->method != method) || (!it->path.empty() && it->path != path))
                continue;
            if (!it->query.empty() && query.find(it->query) == std::string::npos)
                continue;
            // A request let through here is not tried against later faults. With after = 1 and
            // times = 2, the first match passes, the second and third get the fault, and then it
            // is removed.
            if (it->after > 0) {
                --it->after;
                return std::nullopt;
            }
            // Copied first, because erase() ends the life of the entry. A fault with times = 0 is
            // not counted down and stays until clearFaults().
            Fault fault = *it;
            if (it->times > 0 && --it->times == 0)
                faults.erase(it);
            return fault;
        }
        return std::nullopt;
    }

    // Runs before httplib reads the body or picks a route. The steps go in order: hold, head
    // delay, then drop or a fixed answer. A fault with status 0 and no drop only slows the
    // request, and the route still answers it.
    httplib::Server::HandlerResponse preRouting(const httplib::Request &req, httplib::Response &res)
    {
        auto fault = takeFault(req.method, req.path, req.target);
        if (!fault)
            return httplib::Server::HandlerResponse::Unhandled;
        if (!fault->hold.empty())
            waitForRelease(fault->hold);
        if (fault->headDelay.count() > 0)
            pause(fault->headDelay);
        RecordingStream *stream = tl_exchange ? tl_exchange->stream : nullptr;
        // The route never reads the request body: take it off the connection for the log,
        // so that the next request starts clean.
        if (stream && (fault->drop || fault->status != 0)) {
            std::string body;
            const auto length = req.get_header_value<uint64_t>("Content-Length");
            // If the body did not arrive whole, the connection is closed after the answer, as its
            // remaining bytes would be read as the head of the next request.
            if (length > 0 && !stream->take(length, body))
                stream->closeAfter();
            // A chunked body is not read here, so the connection cannot be used again either.
            if (req.get_header_value("Transfer-Encoding") == "chunked")
                stream->closeAfter();
            tl_exchange->faultBody = std::move(body);
        }
        if (fault->drop) {
            if (stream)
                stream->drop();
            tl_exchange->dropped = true;
            // The client does not see this status, since the stream now refuses writes. The log
            // shows the request as dropped, with status 0.
            res.status = 500;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault->bodyDelay.count() > 0 && stream)
            stream->delayBody(fault->bodyDelay);
        if (fault->status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = fault->status;
        // Keeps the error handler from putting its own "Not found." body into a fault that answers
        // 404 with an empty body.
        if (tl_exchange)
            tl_exchange->answered = true;
        for (const auto &[name, value] : fault->headers)
            res.set_header(name, value);
        if (!fault->body.empty())
            res.set_content(fault->body, fault->contentType);
        return httplib::Server::HandlerResponse::Handled;
    }

    // Writes one log entry per response, for faults and unknown paths as well as routes. The entry
    // is built first, and logMutex is held only to number and store it.
    void postRouting(const httplib::Request &req, const httplib::Response &res)
    {
        Json entry;
        // The raw target is preferred, so the log shows the text the client sent.
        const std::string target = tl_exchange && !tl_exchange->target.empty() ? tl_exchange->target : req.target;
        const bool dropped = tl_exchange && tl_exchange->dropped;
        entry["method"] = req.method;
        entry["path"] = pathOf(target);
        entry["target"] = target;
        entry["query"] = queryPairs(target);
        entry["headers"] = tl_exchange ? tl_exchange->headers : Json::array();
        // After a drop or a fixed answer httplib has no body to show, so the one preRouting took
        // off the connection is logged in its place.
        if (tl_exchange && tl_exchange->faultBody) {
            if (req.is_multipart_form_data()) {
                Json fields = Json::array(), files = Json::array();
                logMultipart(req.get_header_value("Content-Type"), *tl_exchange->faultBody, fields, files);
                entry["fields"] = fields;
                entry["files"] = files;
            } else {
                entry["body"] = *tl_exchange->faultBody;
            }
        } else if (req.is_multipart_form_data()) {
            Json fields = Json::array(), files = Json::array();
            for (const auto &[name, part] : req.files) {
                if (part.filename.empty() && part.content_type.empty())
                    fields.push_back({name, part.content});
                else
                    files.push_back({{"name", name}, {"filename", part.filename}, {"content_type", part.content_type},
                                     {"size", part.content.size()}});
            }
            entry["fields"] = fields;
            entry["files"] = files;
        } else {
            entry["body"] = req.body;
        }
        entry["status"] = dropped ? 0 : res.status;
        entry["dropped"] = dropped;

        std::lock_guard lock(logMutex);
        Json logged;
        // Numbered under the same lock as the push_back below, so the numbers follow the order of
        // the log, starting at 1.
        logged["seq"] = log.size() + 1;
        for (auto &[key, value] : entry.items())
            logged[key] = value;
        if (!options.logPath.empty()) {
            std::ofstream file(options.logPath, std::ios::app);
            file << logged.dump() << '\n';
        }
        log.push_back(std::move(logged));
    }

    // Bearer token → user id; 0 without a token, -1 for a token the service does not know.
    int userOf(const httplib::Request &req)
    {
        // Reads state.accessTokens, so the caller must hold stateMutex, as the route wrapper does.
        // A header with a scheme other than "Bearer " counts as an unknown token.
        const std::string header = req.get_header_value("Authorization");
        if (header.empty())
            return 0;
        if (header.rfind("Bearer ", 0) != 0)
            return -1;
        const auto it = state.accessTokens.find(header.substr(7));
        return it == state.accessTokens.end() ? -1 : it->second;
    }

    Options options;
    Http http;
    std::thread thread;
    // 0 until start() has bound the socket.
    int port = 0;
    // Atomic because stopping() reads it without a lock. stop() still sets it under stopMutex, for
    // the sake of those waiting on stopCv. Nothing here sets it back to false.
    std::atomic<bool> stopFlag{false};
    std::mutex stopMutex;
    std::condition_variable stopCv;
    std::map<std::string, int> held; // under stopMutex
    // Also under stopMutex.
    std::set<std::string> released;

    std::mutex stateMutex;
    State state;

    std::mutex faultMutex;
    std::vector<Fault> faults;

    mutable std::mutex logMutex;
    std::vector<Json> log;

    // Shared, so that the callbacks of a live stream hold the hub themselves and need no pointer
    // to Impl.
    std::shared_ptr<EventHub> events = std::make_shared<EventHub>();
};

// --- Call -------------------------------------------------------------------------

Call::Call(const httplib::Request &req, httplib::Response &res, State &s, int user, std::string o)
    : request(req), response(res), state(s), userId(user), origin(std::move(o))
{
}

// An empty body counts as {}, so a handler can look up fields without a special case. The
// HttpError thrown for broken JSON or a non-object is turned into the answer by the route wrapper.
Json Call::jsonBody() const
{
    if (request.body.empty())
        return Json::object();
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded())
        throw HttpError{400, {{"detail", "JSON parse error - Expecting value: line 1 column 1 (char 0)"}}};
    if (!body.is_object())
        throw HttpError{400, {{"non_field_errors", {"Invalid data. Expected a dictionary."}}}};
    return body;
}

// Group 0 is the whole path and 1 the first capture; a group the pattern does not have gives "".
std::string Call::match(size_t n) const
{
    return n < request.matches.size() ? request.matches[n].str() : std::string();
}

// The pattern must capture digits only, as in (\d+). std::stoll throws on other text or on a
// number too large, and since that is no HttpError it ends in the 500 page.
long long Call::matchId(size_t n) const
{
    return std::stoll(match(n));
}

// An absent key and an empty value both give ""; hasQuery() tells them apart.
std::string Call::query(const std::string &key) const
{
    return request.get_param_value(key);
}

bool Call::hasQuery(const std::string &key) const
{
    return request.has_param(key);
}

void Call::json(int status, const Json &value)
{
    response.status = status;
    response.set_content(value.dump(), "application/json");
}

void Call::bytes(int status, const std::string &data, const std::string &contentType)
{
    response.status = status;
    response.set_content(data, contentType);
}

void Call::noContent()
{
    response.status = 204;
}

void Call::page(const std::vector<Json> &all, int defaultPageSize)
{
    page(all.size(), [&all](size_t i) { return all[i]; }, defaultPageSize);
}

// Calls `item` only for the rows of the asked page, so a caller can build costly rows on demand.
// With 45 rows and size 20, page 3 holds rows 40 to 44, its "next" is null and its "previous" is
// page 2.
void Call::page(size_t total, const std::function<Json(size_t)> &item, int defaultPageSize)
{
    const auto number = [this](const std::string &key, int fallback) {
        const std::string text = query(key);
        if (text.empty())
            return fallback;
        try {
            return std::stoi(text);
        } catch (const std::exception &) {
            throw HttpError{404, {{"detail", "Invalid page."}}};
        }
    };
    const int page = number("page", 1);
    // The size is forced into 1 to 100 and not refused, so page_size=500 gives 100 and page_size=0
    // gives 1.
    const int size = std::clamp(number("page_size", defaultPageSize), 1, 100);
    const size_t first = size_t(std::max(page - 1, 0)) * size_t(size);
    // Page 1 is valid even with no rows and gives an empty list. Past the end is 404: with 45 rows
    // of 20, page 4 would start at row 60.
    if (page < 1 || (first >= total && page != 1))
        throw HttpError{404, {{"detail", "Invalid page."}}};

    // Keeps the other parameters, encoded again because httplib had decoded them, and puts the new
    // page last: "?page=2&q=a" becomes "?q=a&page=3".
    const auto link = [&](int p) -> Json {
        std::string q;
        for (const auto &[key, value] : request.params) {
            if (key == "page")
                continue;
            q += (q.empty() ? "" : "&") + key + "=" + httplib::detail::encode_query_param(value);
        }
        q += (q.empty() ? "" : "&") + std::string("page=") + std::to_string(p);
        return origin + request.path + "?" + q;
    };
    Json answer = Json::object();
    answer["count"] = total;
    answer["next"] = first + size_t(size) < total ? link(page + 1) : Json();
    answer["previous"] = page > 1 ? link(page - 1) : Json();
    Json &results = answer["results"] = Json::array();
    for (size_t i = first; i < total && i < first + size_t(size); ++i)
        results.push_back(item(i));
    json(200, answer);
}

// --- StandinServer -------------------------------------------------------------------

StandinServer::StandinServer() : StandinServer(Options{}) {}

StandinServer::StandinServer(Options options) : m_impl(std::make_unique<Impl>(std::move(options)))
{
    // The handlers below keep a reference to this object. It lives on the heap behind m_impl, so
    // its address holds until the server is destroyed.
    auto &impl = *m_impl;
    if (impl.options.demoData)
        impl.state.loadDemo();
    // Before the routes: the timers and the sign-in book are laid over what is there now.
    if (impl.options.demoData && impl.options.benchAccount)
        loadBenchDemo(impl.state);
    // A connection keeps its thread for as long as it is open, and so do held requests and live
    // streams. At most 32 can be served at once; further ones wait in the queue.
    impl.http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    impl.http.set_keep_alive_max_count(100);
    impl.http.set_pre_routing_handler([&impl](const auto &req, auto &res) { return impl.preRouting(req, res); });
    impl.http.set_post_routing_handler([&impl](const auto &req, auto &res) { impl.postRouting(req, res); });
    impl.http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        // Fills in the body only where no route took the request. A route or fault that answered
        // 404 itself has set `answered` and is left alone.
        if (res.status == 404 && res.body.empty() && !(tl_exchange && tl_exchange->answered)) {
            res.set_content(R"({"detail":"Not found."})", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));
    // Reached by exceptions other than HttpError, which the route wrapper catches itself.
    impl.http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content("<!doctype html><html><body><h1>Server Error (500)</h1></body></html>", "text/html");
    });
    // httplib tries patterns in the order they were added, so the live stream comes before
    // whatever addRoutes registers.
    addEventRoute();
    addRoutes(*this);
}

// A std::thread that is still joinable when destroyed ends the process, so the server has to be
// stopped first.
StandinServer::~StandinServer()
{
    stop();
}

// Binds on the calling thread, so a failed bind is thrown to the caller and port() is valid on
// return. Does nothing if the server already runs.
void StandinServer::start()
{
    auto &impl = *m_impl;
    if (impl.thread.joinable())
        return;
    if (impl.options.port == 0) {
        impl.port = impl.http.bind_to_any_port(impl.options.host);
        if (impl.port < 0)
            throw std::runtime_error("stand-in: cannot bind " + impl.options.host);
    } else {
        if (!impl.http.bind_to_port(impl.options.host, impl.options.port))
            throw std::runtime_error("stand-in: cannot bind " + impl.options.host + ":" + std::to_string(impl.options.port));
        impl.port = impl.options.port;
    }
    impl.thread = std::thread([&impl] { impl.http.listen_after_bind(); });
    // httplib ignores a stop() that comes before its accept loop runs.
    while (!impl.http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Wakes everything that could keep a pool thread busy before it joins: first the delays and holds,
// then the live streams. Without this, the join would wait on a held request for good. A second
// call does nothing.
void StandinServer::stop()
{
    auto &impl = *m_impl;
    if (!impl.thread.joinable())
        return;
    {
        std::lock_guard lock(impl.stopMutex);
        impl.stopFlag = true;
    }
    impl.stopCv.notify_all();
    {
        std::lock_guard lock(impl.events->mutex);
        impl.events->stopping = true;
    }
    impl.events->changed.notify_all();
    impl.http.stop();
    // Returns once the accept loop has ended and its pool has finished the open connections.
    impl.thread.join();
}

int StandinServer::port() const
{
    return m_impl->port;
}

std::string StandinServer::origin() const
{
    return "http://" + m_impl->options.host + ":" + std::to_string(m_impl->port);
}

// Wraps the handler with the sign-in check and error handling, then registers it under its verb.
// An unknown verb throws here, at registration, not when a request comes.
void StandinServer::route(const std::string &method, const std::string &pattern, Access access, Handler handler)
{
    Impl *impl = m_impl.get();
    auto wrapped = [impl, access, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        // Held until the handler returns, so handlers run one at a time and must not call signIn()
        // or other methods that take this mutex. Fault holds and delays happen before this point,
        // and a live stream is sent after it, so neither blocks other routes.
        std::unique_lock lock(impl->stateMutex);
        if (tl_exchange)
            tl_exchange->answered = true;
        const int userId = impl->userOf(req);
        // A bad token is refused even on routes open to all; a missing one only where sign-in is
        // required.
        if (userId < 0 || (userId == 0 && access == Access::signedIn)) {
            res.status = 401;
            res.set_header("WWW-Authenticate", R"(Bearer realm="api")");
            const Json body = userId < 0
                ? Json{{"detail", "Given token not valid for any token type"}, {"code", "token_not_valid"}}
                : Json{{"detail", "Authentication credentials were not provided."}};
            res.set_content(body.dump(), "application/json");
            return;
        }
        // The origin is built per request because the routes are registered in the constructor,
        // when the port is not yet known.
        Call call(req, res, impl->state, userId, "http://" + impl->options.host + ":" + std::to_string(impl->port));
        try {
            handler(call);
        } catch (const HttpError &error) {
            call.json(error.status, error.body);
        }
    };
    if (method == "GET")
        impl->http.Get(pattern, wrapped);
    else if (method == "POST")
        impl->http.Post(pattern, wrapped);
    else if (method == "PATCH")
        impl->http.Patch(pattern, wrapped);
    else if (method == "PUT")
        impl->http.Put(pattern, wrapped);
    else if (method == "DELETE")
        impl->http.Delete(pattern, wrapped);
    else
        throw std::invalid_argument("stand-in: no verb " + method);
}

// Issues tokens directly, without a sign-in request, so nothing shows up in the log.
TokenPair StandinServer::signIn(int userId)
{
    std::lock_guard lock(m_impl->stateMutex);
    return m_impl->state.issueTokens(userId);
}

// Requests with an old access token now get 401 with "token_not_valid". Refresh tokens are kept,
// so a client can be made to renew its session.
void StandinServer::expireAccessTokens()
{
    std::lock_guard lock(m_impl->stateMutex);
    m_impl->state.accessTokens.clear();
}

// Access tokens already issued go on working; only the refresh tokens are forgotten.
void StandinServer::revokeRefreshTokens()
{
    std::lock_guard lock(m_impl->stateMutex);
    m_impl->state.refreshTokens.clear();
}

// Added at the end, so an earlier fault that matches the same request goes first.
void StandinServer::addFault(Fault fault)
{
    std::lock_guard lock(m_impl->faultMutex);
    m_impl->faults.push_back(std::move(fault));
}

// A request already held or delayed works on its own copy of the fault and is not let go by this.
void StandinServer::clearFaults()
{
    std::lock_guard lock(m_impl->faultMutex);
    m_impl->faults.clear();
}

// Counts the requests waiting now, not those that ever waited. A caller can watch it to know that
// a request has arrived before it releases the hold.
int StandinServer::heldRequests(const std::string &hold) const
{
    std::lock_guard lock(m_impl->stopMutex);
    const auto it = m_impl->held.find(hold);
    return it == m_impl->held.end() ? 0 : it->second;
}

// May be called before the request comes, which then does not wait at all.
void StandinServer::releaseHeld(const std::string &hold)
{
    {
        std::lock_guard lock(m_impl->stopMutex);
        m_impl->released.insert(hold);
    }
    m_impl->stopCv.notify_all();
}

// Returns a copy, so the caller can go through it while new requests are being logged.
std::vector<Json> StandinServer::requests() const
{
    std::lock_guard lock(m_impl->logMutex);
    return m_impl->log;
}

size_t StandinServer::requestCount(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(m_impl->logMutex);
    return size_t(std::count_if(m_impl->log.begin(), m_impl->log.end(),
                                [&](const Json &e) { return e["method"] == method && e["path"] == path; }));
}

// Searches from the end and returns a copy of the newest match. The path is compared without its
// query.
std::optional<Json> StandinServer::lastRequest(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(m_impl->logMutex);
    for (auto it = m_impl->log.rbegin(); it != m_impl->log.rend(); ++it)
        if ((*it)["method"] == method && (*it)["path"] == path)
            return *it;
    return std::nullopt;
}

// Numbering starts at 1 again afterwards. The file at logPath is not touched.
void StandinServer::clearRequests()
{
    std::lock_guard lock(m_impl->logMutex);
    m_impl->log.clear();
}

// Frames the event for an event stream: a "data: " line ended by a blank line. dump() without
// indentation gives a single line, so one "data: " is enough.
void StandinServer::pushEvent(const Json &event)
{
    m_impl->events->broadcast("data: " + event.dump() + "\n\n");
}

// Sent exactly as given, so the caller supplies the framing and can also send broken or partial
// events.
void StandinServer::pushRawEvent(const std::string &text)
{
    m_impl->events->broadcast(text);
}

// Each stream first sends what is still queued and then ends. It leaves the list only when its
// response is released, so openEventStreams() may count it a little longer.
void StandinServer::closeEvents()
{
    auto &hub = *m_impl->events;
    std::lock_guard lock(hub.mutex);
    for (auto &s : hub.subscribers)
        s->closed = true;
    hub.changed.notify_all();
}

void StandinServer::setEventsRefused(bool refused)
{
    std::lock_guard lock(m_impl->events->mutex);
    m_impl->events->refused = refused;
}

int StandinServer::openEventStreams() const
{
    std::lock_guard lock(m_impl->events->mutex);
    return int(m_impl->events->subscribers.size());
}

// Hold this mutex for as long as the reference from state() is used, since the handlers change the
// state under it.
std::mutex &StandinServer::stateMutex()
{
    return m_impl->stateMutex;
}

State &StandinServer::state()
{
    return m_impl->state;
}

// --- The live stream route ---------------------------------------------------------------

void StandinServer::addEventRoute()
{
    route("GET", "/events/", Access::signedIn, [hub = m_impl->events](Call &call) {
        auto subscriber = std::make_shared<EventHub::Subscriber>();
        {
            std::lock_guard lock(hub->mutex);
            // A refused stream gets no answer at all: the connection drops and the log shows
            // status 0.
            if (hub->refused) {
                if (tl_exchange) {
                    tl_exchange->stream->drop();
                    tl_exchange->dropped = true;
                }
                return;
            }
            // Queued before the subscriber joins the list, under one lock, so no broadcast can get
            // ahead of "ready".
            subscriber->pending.push_back("data: {\"type\":\"ready\"}\n\n");
            hub->subscribers.push_back(subscriber);
        }
        call.response.set_header("Cache-Control", "no-cache");
        call.response.set_chunked_content_provider(
            "text/event-stream",
            [hub, subscriber](size_t, httplib::DataSink &sink) {
                std::unique_lock lock(hub->mutex);
                for (;;) {
                    // httplib calls this again and again, and each call sends one chunk. The queue
                    // is looked at before the closed flag, so events queued ahead of a close still
                    // go out.
                    if (!subscriber->pending.empty()) {
                        const std::string chunk = std::move(subscriber->pending.front());
                        subscriber->pending.pop_front();
                        // The hub is unlocked for the write, since a slow client could otherwise
                        // hold up broadcasts and the other streams.
                        lock.unlock();
                        return sink.write(chunk.data(), chunk.size());
                    }
                    if (subscriber->closed || hub->stopping) {
                        lock.unlock();
                        // Ends the chunked body properly, so the client sees a finished response
                        // and not a broken connection.
                        sink.done();
                        return true;
                    }
                    // Wakes after 100 ms even without news, as a client that has gone away does
                    // not signal the condition variable.
                    hub->changed.wait_for(lock, std::chrono::milliseconds(100));
                    if (subscriber->pending.empty() && !subscriber->closed && !hub->stopping) {
                        // is_writable() may wait on the socket, so it too is called without the
                        // lock. The queue is looked at again at the top of the loop once the lock
                        // is back.
                        lock.unlock();
                        if (!sink.is_writable())
                            return false; // the client went away
                        lock.lock();
                    }
                }
            },
            [hub, subscriber](bool) { hub->remove(subscriber); });
    });
}

} // namespace velmora::standin
