// loopback_http.cpp: see loopback_http.h.
#include "loopback_http.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace cectl {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Decodes a chunked body (and skips its trailer): 1 with `end` just past
// it, 0 when it is cut short, -1 when it is not a chunked body.
int unchunk(const std::string& in, size_t pos, std::string& out, size_t& end) {
    out.clear();
    for (;;) {
        size_t eol = in.find("\r\n", pos);
        if (eol == std::string::npos) return 0;
        size_t size = 0;
        const char* p = in.c_str() + pos;
        const char* stop = in.c_str() + eol;
        bool any = false;
        for (; p < stop && *p != ';'; ++p) {
            int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                                                        : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
            if (v < 0) return -1;
            if (size > (SIZE_MAX >> 4)) return -1;
            size = size * 16 + static_cast<size_t>(v);
            any = true;
        }
        if (!any) return -1;
        pos = eol + 2;
        if (size == 0) {
            // Trailer lines up to an empty one.
            for (;;) {
                size_t e = in.find("\r\n", pos);
                if (e == std::string::npos) return 0;
                bool empty = e == pos;
                pos = e + 2;
                if (empty) {
                    end = pos;
                    return 1;
                }
            }
        }
        if (in.size() - pos < size + 2) return 0;
        out.append(in, pos, size);
        pos += size + 2;
    }
}

// Parses a response at the start of `raw`: 1 when it is whole (`end` just
// past it), 0 when more must be read, -1 when it is not HTTP. With atEnd the
// connection has ended: a body without a length ends there, a cut one fails.
int parseResponse(const std::string& raw, bool atEnd, HttpReply& reply, size_t& end) {
    size_t headEnd = raw.find("\r\n\r\n");
    if (raw.size() >= 7 && raw.compare(0, 7, "HTTP/1.") != 0) return -1;
    if (headEnd == std::string::npos) return atEnd ? -1 : 0;
    size_t sp = raw.find(' ');
    if (sp == std::string::npos || sp + 4 > headEnd) return -1;
    int status = 0;
    for (size_t i = sp + 1; i < sp + 4; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return -1;
        status = status * 10 + (raw[i] - '0');
    }
    bool chunked = false;
    long long length = -1;
    HttpHeaders headers;
    size_t line = raw.find("\r\n") + 2;
    while (line < headEnd) {
        size_t eol = raw.find("\r\n", line);
        std::string h = raw.substr(line, eol - line);
        size_t colon = h.find(':');
        if (colon != std::string::npos) {
            std::string name = h.substr(0, colon);
            std::string value = h.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            if (strcasecmp(name.c_str(), "Content-Length") == 0) {
                char* stop = nullptr;
                length = std::strtoll(value.c_str(), &stop, 10);
                if (stop == value.c_str() || length < 0) return -1;
            } else if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0 && strcasestr(value.c_str(), "chunked")) {
                chunked = true;
            }
            headers.emplace_back(std::move(name), std::move(value));
        }
        line = eol + 2;
    }
    size_t bodyStart = headEnd + 4;
    std::string body;
    if (chunked) {
        int r = unchunk(raw, bodyStart, body, end);
        if (r <= 0) return r < 0 || atEnd ? -1 : 0;
    } else if (length >= 0) {
        if (raw.size() - bodyStart < static_cast<unsigned long long>(length)) return atEnd ? -1 : 0;
        body = raw.substr(bodyStart, static_cast<size_t>(length));
        end = bodyStart + static_cast<size_t>(length);
    } else if (status == 204 || status == 304) {
        end = bodyStart;
    } else {
        if (!atEnd) return 0;
        body = raw.substr(bodyStart);
        end = raw.size();
    }
    reply.status = status;
    reply.headers = std::move(headers);
    reply.body = std::move(body);
    return 1;
}

// A non-blocking socket connected to 127.0.0.1:port, or -1 with `error` set.
int connectLoopback(int port, Clock::time_point deadline, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            error = std::string("cannot connect: ") + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        // A device on loopback accepts at once or not at all: 5 s at most.
        Clock::time_point connectBy = std::min(deadline, Clock::now() + std::chrono::seconds(5));
        int err = 0;
        socklen_t len = sizeof err;
        if (!waitFor(fd, POLLOUT, connectBy) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err) {
            error = std::string("cannot connect: ") + (err ? std::strerror(err) : "timed out");
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool sendAll(int fd, const std::string& data, Clock::time_point deadline, std::string& error) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                error = "timed out sending";
                return false;
            }
        } else {
            error = std::string("sending failed: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Reads until a whole response is in `raw` (or the connection ends): 1 with
// the reply, or 0 with `error` set. `end` is where the response stops.
bool readResponse(int fd, std::string& raw, Clock::time_point deadline, int timeoutSec, HttpReply& reply,
                  size_t& end, bool& closed, std::string& error) {
    char buf[65536];
    closed = false;
    for (;;) {
        int r = parseResponse(raw, closed, reply, end);
        if (r == 1) return true;
        if (r < 0) {
            error = raw.empty() ? "the connection closed without an answer" : "the answer is not HTTP";
            return false;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            raw.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            closed = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            error = std::string("reading failed: ") + std::strerror(errno);
            return false;
        }
        if (!waitFor(fd, POLLIN, deadline)) {
            error = "no answer within " + std::to_string(timeoutSec) + " s";
            return false;
        }
    }
}

std::string requestText(int port, const std::string& method, const std::string& path, const HttpHeaders& defaults,
                        const HttpHeaders& headers, const std::string& body, bool close) {
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (close) req += "Connection: close\r\n";
    for (auto& [k, v] : defaults) req += k + ": " + v + "\r\n";
    for (auto& [k, v] : headers) req += k + ": " + v + "\r\n";
    if (method != "GET" || !body.empty()) req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    return req;
}

}  // namespace

std::string HttpReply::header(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

bool parseHttpResponse(const std::string& raw, HttpReply& reply) {
    size_t end = 0;
    return parseResponse(raw, true, reply, end) == 1;
}

bool httpRequest(int port, const std::string& method, const std::string& path, const HttpHeaders& headers,
                 const std::string& body, int timeoutSec, HttpReply& reply, std::string& error) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSec);
    Fd s{connectLoopback(port, deadline, error)};
    if (s.fd < 0) return false;
    if (!sendAll(s.fd, requestText(port, method, path, {}, headers, body, true), deadline, error)) return false;
    std::string raw;
    size_t end = 0;
    bool closed = false;
    return readResponse(s.fd, raw, deadline, timeoutSec, reply, end, closed, error);
}

bool HttpConnection::post(const std::string& path, const std::string& json, HttpReply& reply, std::string& error,
                          const HttpHeaders& headers) {
    HttpHeaders h = headers;
    h.emplace_back("Content-Type", "application/json");
    return request("POST", path, h, json, reply, error);
}

void HttpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool HttpConnection::request(const std::string& method, const std::string& path, const HttpHeaders& headers,
                             const std::string& body, HttpReply& reply, std::string& error) {
    bool reused = fd_ >= 0, nothingCame = false;
    if (once(method, path, headers, body, reply, error, nothingCame)) return true;
    // A kept connection the server closed while it was idle: once more on a new one.
    if (reused && nothingCame) return once(method, path, headers, body, reply, error, nothingCame);
    return false;
}

bool HttpConnection::once(const std::string& method, const std::string& path, const HttpHeaders& headers,
                          const std::string& body, HttpReply& reply, std::string& error, bool& nothingCame) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSec_);
    nothingCame = false;
    if (fd_ < 0) {
        fd_ = connectLoopback(port_, deadline, error);
        if (fd_ < 0) return false;
    }
    std::string raw;
    size_t end = 0;
    bool closed = false;
    bool ok = sendAll(fd_, requestText(port_, method, path, defaults_, headers, body, false), deadline, error) &&
              readResponse(fd_, raw, deadline, timeoutSec_, reply, end, closed, error);
    if (!ok) {
        nothingCame = raw.empty();
        close();
        return false;
    }
    if (closed || end != raw.size() || strcasestr(reply.header("Connection").c_str(), "close")) close();
    return true;
}

}  // namespace cectl
