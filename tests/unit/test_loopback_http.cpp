// cectl's loopback HTTP client: the response parser on a table of answers,
// and whole requests against the device's server on 127.0.0.1.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <atomic>
#include "device/webserver/httpserver.h"
#include "loopback_http.h"

namespace {

// The raw strings stand for everything read until the connection ended, so an answer that is cut
// short has to be recognised from its own framing. The table covers three ways to find the end of
// a body: a length, chunks, and the close of the connection.
TEST(LoopbackHttp, ParsesResponses) {
    struct Case {
        const char* what;
        std::string raw;
        bool ok;
        int status;
        std::string body;
    };
    // In the long chunked row the sizes are hexadecimal: "3" takes abc, "A" takes ten digits and
    // its ";x=1" is skipped, and "0" ends the body, which gives 13 bytes.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 200, "hello"},
        {"length, bytes beyond it ignored", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", true, 200, "he"},
        {"length, body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", false, 0, ""},
        {"chunked",
         "HTTP/1.1 400 Bad\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=1\r\n0123456789\r\n0\r\n\r\n", true,
         400, "abc0123456789"},
        {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false, 0, ""},
        {"chunked, bad size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", false, 0,
         ""},
        {"to the end of the connection", "HTTP/1.0 403 Forbidden\r\n\r\n{\"error\":1}", true, 403, "{\"error\":1}"},
        {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false, 0, ""},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", false, 0, ""},
        {"bad status", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh reply per row, so a status or body left from the row before cannot satisfy this
        // one.
        cectl::HttpReply r;
        EXPECT_EQ(cectl::parseHttpResponse(c.raw, r), c.ok) << c.what;
        // Refused rows hold 0 and "" merely as fillers; what the parser leaves in the reply after
        // a failure is not checked.
        if (c.ok) {
            EXPECT_EQ(r.status, c.status) << c.what;
            EXPECT_EQ(r.body, c.body) << c.what;
        }
    }
}

TEST(LoopbackHttp, TalksToARealServer) {
    dev::http::Server server([](const dev::http::Request& req, dev::http::Response& res) {
        if (req.method == "GET") {
            res.setBody(req.header("X-CE-Token") + " " + std::string(100000, 'x'), "text/plain");
        } else {
            // An error status is still a delivered answer: the client must return true for it and
            // keep false for requests that got no usable reply.
            res.status = 400;
            res.setBody(req.body, "application/json");
        }
    });
    std::string error;
    // Port 0 lets the system pick a free port, so the number can be read only after start. It is
    // kept in a variable because the requests after stop still need it.
    ASSERT_TRUE(server.start(0, error)) << error;
    int port = server.port();

    cectl::HttpReply r;
    ASSERT_TRUE(cectl::httpRequest(port, "GET", "/echo", {{"X-CE-Token", "abc"}}, "", 5, r, error)) << error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "abc " + std::string(100000, 'x'));
    EXPECT_EQ(r.header("content-type"), "text/plain");
    ASSERT_TRUE(
        cectl::httpRequest(port, "POST", "/echo", {{"Content-Type", "application/json"}}, "{\"a\":1}", 5, r, error));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "{\"a\":1}");

    // A kept-alive connection: many requests, default headers on each.
    cectl::HttpConnection c(port, 5);
    c.setDefaultHeaders({{"X-CE-Token", "kept"}});
    // GET and POST alternate on one connection. The GET body is 100005 bytes ("kept " and the
    // x's); if any were left unread, the POST's answer would start with them.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(c.get("/echo", r, error)) << error;
        EXPECT_EQ(r.body, "kept " + std::string(100000, 'x'));
        ASSERT_TRUE(c.post("/echo", std::to_string(i), r, error)) << error;
        EXPECT_EQ(r.body, std::to_string(i));
    }
    // The server stops while c may still hold its connection. Its next get must end in "cannot
    // connect", so it has to notice the loss and try to connect anew.
    server.stop();

    // Nobody listens there any more: a clear failure, not a hang.
    EXPECT_FALSE(cectl::httpRequest(port, "GET", "/echo", {}, "", 5, r, error));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
    EXPECT_FALSE(c.get("/echo", r, error));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

TEST(LoopbackHttp, AKeptConnectionComesBackAfterTheServerClosedIt) {
    dev::http::Limits limits;
    // The probe below sends no request, while c has sent one. With both limits at one second,
    // either connection is dropped quickly.
    limits.idleSeconds = 1;
    limits.newSeconds = 1;
    // Atomic because the handler runs while the test's own thread is waiting for the answer.
    std::atomic<int> served{0};
    dev::http::Server server([&](const dev::http::Request&,
                                 dev::http::Response& res) { res.setBody(std::to_string(++served), "text/plain"); },
                             limits);
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    cectl::HttpConnection c(server.port(), 5);
    cectl::HttpReply r;
    ASSERT_TRUE(c.get("/", r, error)) << error;
    EXPECT_EQ(r.body, "1");
    // The server drops the idle connection after a second; a raw client
    // waiting on its own socket shows when that has happened.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounds the wait: if the server kept the probe open, recv would give -1 after ten seconds and
    // the check for 0 would fail instead of hanging.
    timeval tv{10, 0};
    ::setsockopt(probe, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ASSERT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    char ch;
    EXPECT_EQ(::recv(probe, &ch, 1, 0), 0);  // opened after c's, so c's has been dropped too
    ::close(probe);
    ASSERT_TRUE(c.get("/", r, error)) << error;
    // "2" shows that the repeated request reached the handler once; a request delivered twice
    // would have counted to 3.
    EXPECT_EQ(r.body, "2");
}

}  // namespace
