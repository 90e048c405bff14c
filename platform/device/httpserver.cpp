// httpserver.cpp: see httpserver.h.
#include "device/httpserver.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace dev::http {

namespace {

const std::string* findField(const Fields& fields, std::string_view name, bool anyCase) {
    for (auto& [k, v] : fields)
        if (anyCase ? sameName(k, name) : k == name) return &v;
    return nullptr;
}

// The characters of a method or a header name.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* const kKnownMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE"};

// A request's head, parsed; `status` is 0 when it is sound, else the error to answer.
struct Head {
    int status = 0;
    Request req;
    long long contentLength = 0;
    bool keepAlive = true;
    bool expectContinue = false;
};

// Splits the head (request line and header lines, without the empty line)
// into a Head. Lines end with CRLF or a bare LF.
Head parseHead(std::string_view text) {
    Head h;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    auto bad = [&h](int status) {
        h.status = status;
        return h;
    };
    if (lines.empty()) return bad(400);

    // The request line: METHOD SP target SP HTTP/1.x, single spaces.
    std::string_view line = lines[0];
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return bad(400);
    std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                     version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty() || target[0] != '/') return bad(400);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return bad(400);
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return bad(400);
    if (version[5] != '1') return bad(505);
    h.req.minorVersion = version[7] - '0';
    h.req.method = std::string(method);
    h.req.target = std::string(target);
    size_t q = target.find('?');
    h.req.path = percentDecode(target.substr(0, q), false);
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        while (!query.empty()) {
            size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            if (!pair.empty()) {
                size_t eq = pair.find('=');
                std::string_view k = pair.substr(0, eq);
                std::string_view v = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
                h.req.params.emplace_back(percentDecode(k, true), percentDecode(v, true));
            }
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }

    // The header lines: name ":" value, no folding.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        size_t colon = l.find(':');
        if (colon == std::string_view::npos || !isToken(l.substr(0, colon))) return bad(400);
        std::string_view value = trim(l.substr(colon + 1));
        for (char c : value)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return bad(400);
        h.req.headers.emplace_back(std::string(l.substr(0, colon)), std::string(value));
    }

    bool known = false;
    for (const char* m : kKnownMethods) known = known || method == m;
    if (!known) return bad(501);
    // Bodies come with a length only: our clients never send another framing.
    if (h.req.hasHeader("Transfer-Encoding")) return bad(501);
    bool haveLength = false;
    for (auto& [k, v] : h.req.headers) {
        if (!sameName(k, "Content-Length")) continue;
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) return bad(400);
        long long n = std::stoll(v);
        if (haveLength && n != h.contentLength) return bad(400);
        h.contentLength = n;
        haveLength = true;
    }
    std::string connection = h.req.header("Connection");
    h.keepAlive = h.req.minorVersion >= 1 ? !listsToken(connection, "close") : listsToken(connection, "keep-alive");
    h.expectContinue = sameName(h.req.header("Expect"), "100-continue");
    return h;
}

// The head and body in one write where the socket takes them (one segment
// for a small answer), the rest after.
bool sendAnswer(int fd, const std::string& head, const std::string* body) {
    iovec v[2] = {{const_cast<char*>(head.data()), head.size()},
                  {const_cast<char*>(body ? body->data() : nullptr), body ? body->size() : 0}};
    msghdr m{};
    m.msg_iov = v;
    m.msg_iovlen = body && !body->empty() ? 2 : 1;
    ssize_t n;
    do {
        n = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    size_t sent = static_cast<size_t>(n);
    if (sent < head.size()) {
        if (!sendAll(fd, head.data() + sent, head.size() - sent)) return false;
        sent = head.size();
    }
    return !body || sendAll(fd, body->data() + (sent - head.size()), body->size() - (sent - head.size()));
}

void setTimeout(int fd, int option, int seconds) {
    timeval tv{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

std::string errorAnswer(int status) {
    std::string text = std::string(reasonPhrase(status)) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\nConnection: close\r\n\r\n" + text;
}

}  // namespace

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Whether a comma-separated header value lists the token (without case).
bool listsToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        size_t comma = value.find(',');
        if (sameName(trim(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// ---- requests and responses ------------------------------------------------

std::string Request::header(std::string_view name) const {
    const std::string* v = findField(headers, name, true);
    return v ? *v : std::string();
}

bool Request::hasHeader(std::string_view name) const { return findField(headers, name, true) != nullptr; }

bool Request::hasParam(std::string_view name) const { return findField(params, name, false) != nullptr; }

std::string Request::param(std::string_view name) const {
    const std::string* v = findField(params, name, false);
    return v ? *v : std::string();
}

void Response::setHeader(std::string_view name, std::string value) {
    for (auto& [k, v] : headers)
        if (sameName(k, name)) {
            v = std::move(value);
            return;
        }
    headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::header(std::string_view name) const {
    const std::string* v = findField(headers, name, true);
    return v ? *v : std::string();
}

void Response::setBody(std::string text, std::string_view type) {
    body = std::move(text);
    sharedBody.reset();
    setHeader("Content-Type", std::string(type));
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

std::string percentDecode(std::string_view in, bool plusIsSpace) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%' && i + 2 < in.size()) {
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// ---- the server ------------------------------------------------------------

struct Server::State {
    Handler handler;
    Limits limits;
    int listenFd = -1;
    std::thread acceptThread;
    std::atomic<bool> stopping{false};

    // Accepted connections wait in `queue` for a worker; a worker serves one
    // connection until it ends, then waits for the next. Workers are kept
    // (blocked, using no CPU) so that the process's threads do not come and
    // go with every connection.
    std::mutex mu;
    std::condition_variable work;
    std::deque<int> queue;
    std::vector<int> open;  // queued or being served; guarded by mu with every fd in it
    std::vector<std::thread> workers;
    int idle = 0;  // workers waiting for a connection

    void acceptLoop();
    void addWorker();
    void workerLoop();
    void serve(int fd);
    // How reading a request's head ended.
    enum class HeadRead { Whole, Closed, TooBig, Late };
    // Reads until `in` holds a whole head (up to the first empty line, whose
    // end is at `bodyStart`), dropping empty lines before it. A request begun
    // must come whole within the idle time, however slowly it trickles in;
    // `began` is when its first byte was seen.
    HeadRead readHead(int fd, std::string& in, size_t& headEnd, size_t& bodyStart,
                      std::chrono::steady_clock::time_point& began);
    // Runs the handler for a request whose body is in, and sends its answer
    // (or hands the connection over after a 101). False when the connection ends.
    bool answer(int fd, Request& req, bool keepAlive, std::string& in);
    // Reads more of the request into `in`; false at the end of the
    // connection, an error, or the receive timeout.
    bool readMore(int fd, std::string& in);
    // Answers an error and ends the connection, reading (and dropping) what
    // the client still sends for a moment, so that it sees the answer
    // rather than a reset.
    void refuse(int fd, int status);
};

Server::Server(Handler handler, Limits limits) : s_(std::make_unique<State>()) {
    s_->handler = std::move(handler);
    s_->limits = limits;
}

Server::~Server() { stop(); }

bool Server::start(int port, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = port ? "cannot listen on 127.0.0.1:" + std::to_string(port) + " (in use?)" : "cannot listen on 127.0.0.1";
        ::close(fd);
        return false;
    }
    port_ = ntohs(addr.sin_port);
    State& s = *s_;
    s.listenFd = fd;
    s.stopping = false;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        for (int i = 0; i < std::min(s.limits.workers, s.limits.maxConnections); ++i) s.addWorker();
    }
    s.acceptThread = std::thread([&s] { s.acceptLoop(); });
    return true;
}

void Server::stop() {
    State& s = *s_;
    if (!s.acceptThread.joinable()) return;
    s.stopping = true;
    // A listening socket shut down wakes accept().
    ::shutdown(s.listenFd, SHUT_RDWR);
    s.acceptThread.join();
    ::close(s.listenFd);
    s.listenFd = -1;
    {
        // Ends every connection's reading: a worker waiting for a request
        // sees the end at once; one in a handler writes its answer, then ends.
        std::lock_guard<std::mutex> lock(s.mu);
        for (int fd : s.open) ::shutdown(fd, SHUT_RD);
    }
    s.work.notify_all();
    for (auto& t : s.workers) t.join();
    s.workers.clear();
}

// Called with mu held.
void Server::State::addWorker() {
    try {
        workers.emplace_back([this] { workerLoop(); });
    } catch (...) {
        // No thread to be had: the connections already made serve the queue.
    }
}

void Server::State::acceptLoop() {
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (stopping) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: wait for connections to end rather than spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setTimeout(fd, SO_RCVTIMEO, limits.idleSeconds);
        setTimeout(fd, SO_SNDTIMEO, limits.idleSeconds);
        std::unique_lock<std::mutex> lock(mu);
        if (static_cast<int>(open.size()) >= limits.maxConnections) {
            lock.unlock();
            // Too many open: told so, without a worker.
            std::string answer = errorAnswer(503);
            sendAll(fd, answer.data(), answer.size());
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
            continue;
        }
        open.push_back(fd);
        queue.push_back(fd);
        if (static_cast<int>(queue.size()) > idle && static_cast<int>(workers.size()) < limits.maxConnections) addWorker();
        lock.unlock();
        work.notify_one();
    }
}

void Server::State::workerLoop() {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
        ++idle;
        work.wait(lock, [this] { return stopping || !queue.empty(); });
        --idle;
        if (queue.empty()) return;  // stopping
        int fd = queue.front();
        queue.pop_front();
        lock.unlock();
        serve(fd);
        lock.lock();
        ::close(fd);
        open.erase(std::find(open.begin(), open.end(), fd));
    }
}

bool Server::State::readMore(int fd, std::string& in) {
    char buf[16384];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            in.append(buf, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;  // the end, an error, or no request within the idle time
    }
}

void Server::State::refuse(int fd, int status) {
    std::string answer = errorAnswer(status);
    sendAll(fd, answer.data(), answer.size());
    ::shutdown(fd, SHUT_WR);
    setTimeout(fd, SO_RCVTIMEO, 1);
    char buf[16384];
    size_t dropped = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (dropped < limits.maxBody + limits.maxHead + sizeof buf && !stopping &&
           std::chrono::steady_clock::now() < until) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0 && !(n < 0 && errno == EINTR)) break;
        if (n > 0) dropped += static_cast<size_t>(n);
    }
}

Server::State::HeadRead Server::State::readHead(int fd, std::string& in, size_t& headEnd, size_t& bodyStart,
                                                 std::chrono::steady_clock::time_point& began) {
    using Clock = std::chrono::steady_clock;
    bool begun = false;
    size_t scanFrom = 0;
    for (;;) {
        // Empty lines before a request are skipped.
        size_t skip = 0;
        while (skip < in.size() && (in[skip] == '\r' || in[skip] == '\n')) ++skip;
        if (skip) {
            in.erase(0, skip);
            scanFrom = 0;
        }
        if (!begun && !in.empty()) {
            began = Clock::now();
            begun = true;
        }
        // A line end followed by an empty line (CRLF or a bare LF).
        for (size_t nl = in.find('\n', scanFrom); nl != std::string::npos; nl = in.find('\n', nl + 1)) {
            if (nl + 1 < in.size() && in[nl + 1] == '\n') {
                headEnd = nl;
                bodyStart = nl + 2;
                return headEnd > limits.maxHead ? HeadRead::TooBig : HeadRead::Whole;
            }
            if (nl + 2 < in.size() && in[nl + 1] == '\r' && in[nl + 2] == '\n') {
                headEnd = nl;
                bodyStart = nl + 3;
                return headEnd > limits.maxHead ? HeadRead::TooBig : HeadRead::Whole;
            }
        }
        // Only a line end among the last two bytes can still start one.
        scanFrom = in.size() >= 2 ? in.size() - 2 : 0;
        if (in.size() > limits.maxHead) return HeadRead::TooBig;
        if (begun && Clock::now() - began > std::chrono::seconds(limits.idleSeconds)) return HeadRead::Late;
        if (!readMore(fd, in)) return HeadRead::Closed;
    }
}

bool Server::State::answer(int fd, Request& req, bool keepAlive, std::string& in) {
    Response res;
    try {
        handler(req, res);
    } catch (...) {
        res = Response();
        res.status = 500;
        res.setBody("Internal Server Error\n", "text/plain");
    }
    if (res.status == 101 && res.upgrade) {
        std::string head = "HTTP/1.1 101 Switching Protocols\r\n";
        for (auto& [k, v] : res.headers) {
            if (sameName(k, "Content-Length") || sameName(k, "Connection")) continue;
            head += k + ": " + v + "\r\n";
        }
        head += "Connection: Upgrade\r\n\r\n";
        if (!stopping && sendAll(fd, head.data(), head.size())) {
            try {
                res.upgrade(fd, std::move(in));
            } catch (...) {
                // The connection ends with it.
            }
        }
        return false;
    }
    bool keep = keepAlive && !stopping;
    const std::string& body = res.sharedBody ? *res.sharedBody : res.body;
    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + reasonPhrase(res.status) + "\r\n";
    for (auto& [k, v] : res.headers) {
        if (sameName(k, "Content-Length") || sameName(k, "Connection")) continue;
        head += k + ": " + v + "\r\n";
    }
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (!keep) head += "Connection: close\r\n";
    else if (req.minorVersion == 0) head += "Connection: keep-alive\r\n";
    head += "\r\n";
    if (!sendAnswer(fd, head, req.method == "HEAD" ? nullptr : &body)) return false;
    if (!keep) ::shutdown(fd, SHUT_WR);
    return keep;
}

void Server::State::serve(int fd) {
    using Clock = std::chrono::steady_clock;
    std::string in;
    while (!stopping) {
        size_t headEnd = 0, bodyStart = 0;
        Clock::time_point began;
        HeadRead read = readHead(fd, in, headEnd, bodyStart, began);
        if (read == HeadRead::Late) refuse(fd, 408);
        if (read == HeadRead::TooBig) refuse(fd, 431);
        if (read != HeadRead::Whole) break;

        Head h = parseHead(std::string_view(in).substr(0, headEnd));
        if (h.status) {
            refuse(fd, h.status);
            break;
        }
        if (static_cast<unsigned long long>(h.contentLength) > limits.maxBody) {
            refuse(fd, 413);
            break;
        }
        size_t need = bodyStart + static_cast<size_t>(h.contentLength);
        if (in.size() < need && h.expectContinue && h.req.minorVersion >= 1) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!sendAll(fd, kContinue.data(), kContinue.size())) break;
        }
        // The body too must come within the idle time of the request's start.
        bool closed = false;
        while (in.size() < need && !closed)
            closed = !readMore(fd, in) || Clock::now() - began > std::chrono::seconds(limits.idleSeconds);
        if (closed) break;  // the body was cut short
        h.req.body.assign(in, bodyStart, static_cast<size_t>(h.contentLength));
        in.erase(0, need);
        if (!answer(fd, h.req, h.keepAlive, in)) break;
    }
}

}  // namespace dev::http
