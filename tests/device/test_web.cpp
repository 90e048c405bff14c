// The web server: a device whose page is open (a kept-alive connection, a
// long poll of the screen, a ping of a hung program) ends at once when told.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include "harness.h"

using namespace devtest;

namespace web_suite {

namespace {

// A connection to the device's web server with one request written to it;
// reads wait at most 10 s.
class Connection {
public:
    Connection(int port, const std::string& request) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::write(fd_, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return ok_; }

    // The answer's status line, once its head and body (by Content-Length) are in.
    std::string readAnswer() {
        std::string in;
        char buf[4096];
        for (;;) {
            size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = in.find("Content-Length: ");
                size_t body = length == std::string::npos ? 0 : std::stoul(in.substr(length + 16));
                if (in.size() >= head + 4 + body) return in.substr(0, in.find("\r\n"));
            }
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return "no answer: " + in;
            in.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

std::string getRequest(const TestDevice& d, const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-CE-Token: " + d.token() + "\r\n\r\n";
}

std::string postRequest(const TestDevice& d, const std::string& path, const json& body) {
    std::string text = body.dump();
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-CE-Token: " + d.token() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

}  // namespace

TEST(WebServer, EndsAtOnceWithAnOpenPageAndWaitingRequests) {
    TestDevice d;
    Probe busy = d.launchProbe("busy");
    d.startScript(busy, {"sleep|60000"});
    bool hung = false;
    for (int i = 0; i < 100 && !hung; ++i)
        hung = !d.post("/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 300}})["answered"].get<bool>();
    ASSERT_TRUE(hung);
    uint64_t version = d.screen()["version"].get<uint64_t>();

    // Requests that wait: the screen past its version (25 s at most), and
    // whether the hung program answers (30 s at most).
    Connection poll(d.port(), getRequest(d, "/api/screen?since=" + std::to_string(version) + "&wait=25000"));
    Connection ping(d.port(), postRequest(d, "/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 30000}}));
    // The page's kept-alive connection, answered and idle (opened after the
    // others, so that the server has taken them first).
    Connection idle(d.port(), getRequest(d, "/api/ps"));
    ASSERT_TRUE(poll.ok() && ping.ok() && idle.ok());
    ASSERT_EQ(idle.readAnswer(), "HTTP/1.1 200 OK");

    // SIGTERM: the device ends by itself, well before the harness would kill it.
    int status = d.stop();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace web_suite
