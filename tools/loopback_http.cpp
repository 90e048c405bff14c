// loopback_http.cpp: see loopback_http.h.
#include "loopback_http.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <strings.h>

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

// Decodes a chunked body; false when it is cut short.
bool unchunk(const std::string& in, std::string& out) {
    size_t pos = 0;
    out.clear();
    for (;;) {
        size_t eol = in.find("\r\n", pos);
        if (eol == std::string::npos) return false;
        size_t size = 0;
        const char* p = in.c_str() + pos;
        const char* end = in.c_str() + eol;
        bool any = false;
        for (; p < end && *p != ';'; ++p) {
            int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                                                       : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
            if (v < 0) return false;
            if (size > (SIZE_MAX >> 4)) return false;
            size = size * 16 + static_cast<size_t>(v);
            any = true;
        }
        if (!any) return false;
        pos = eol + 2;
        if (size == 0) return true;
        if (in.size() - pos < size + 2) return false;
        out.append(in, pos, size);
        pos += size + 2;
    }
}

}  // namespace

bool parseHttpResponse(const std::string& raw, HttpReply& reply) {
    size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos || raw.compare(0, 7, "HTTP/1.") != 0) return false;
    size_t sp = raw.find(' ');
    if (sp == std::string::npos || sp + 4 > headEnd) return false;
    int status = 0;
    for (size_t i = sp + 1; i < sp + 4; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return false;
        status = status * 10 + (raw[i] - '0');
    }
    bool chunked = false;
    long long length = -1;
    size_t line = raw.find("\r\n") + 2;
    while (line < headEnd) {
        size_t eol = raw.find("\r\n", line);
        std::string h = raw.substr(line, eol - line);
        size_t colon = h.find(':');
        if (colon != std::string::npos) {
            std::string name = h.substr(0, colon);
            std::string value = h.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            if (strcasecmp(name.c_str(), "Content-Length") == 0) {
                char* end = nullptr;
                length = std::strtoll(value.c_str(), &end, 10);
                if (end == value.c_str() || length < 0) return false;
            } else if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0 && strcasestr(value.c_str(), "chunked")) {
                chunked = true;
            }
        }
        line = eol + 2;
    }
    std::string body = raw.substr(headEnd + 4);
    if (chunked) {
        if (!unchunk(body, reply.body)) return false;
    } else if (length >= 0) {
        if (body.size() < static_cast<size_t>(length)) return false;
        body.resize(static_cast<size_t>(length));
        reply.body = std::move(body);
    } else {
        reply.body = std::move(body);
    }
    reply.status = status;
    return true;
}

bool httpRequest(int port, const std::string& method, const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                 int timeoutSec, HttpReply& reply, std::string& error) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSec);
    Fd s{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (s.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
            return false;
        }
        // A device on loopback accepts at once or not at all: 5 s at most.
        Clock::time_point connectBy = std::min(deadline, Clock::now() + std::chrono::seconds(5));
        int err = 0;
        socklen_t len = sizeof err;
        if (!waitFor(s.fd, POLLOUT, connectBy) || ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err) {
            error = err ? std::strerror(err) : "connection timed out";
            return false;
        }
    }
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nConnection: close\r\n";
    for (auto& [k, v] : headers) req += k + ": " + v + "\r\n";
    if (method != "GET" || !body.empty()) req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    size_t sent = 0;
    while (sent < req.size()) {
        ssize_t n = ::send(s.fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(s.fd, POLLOUT, deadline)) {
                error = "timed out sending";
                return false;
            }
        } else {
            error = std::strerror(errno);
            return false;
        }
    }
    std::string raw;
    char buf[65536];
    for (;;) {
        ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
        if (n > 0) {
            raw.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            error = std::strerror(errno);
            return false;
        }
        if (!waitFor(s.fd, POLLIN, deadline)) {
            error = "no answer within " + std::to_string(timeoutSec) + " s";
            return false;
        }
    }
    if (!parseHttpResponse(raw, reply)) {
        error = "the answer is not HTTP";
        return false;
    }
    return true;
}

}  // namespace cectl
