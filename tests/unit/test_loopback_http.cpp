// cectl's loopback HTTP client: the response parser on a table of answers,
// and whole requests against a real server on 127.0.0.1.
#include <gtest/gtest.h>
#include "common/http_lib.h"
#include <thread>
#include "loopback_http.h"

namespace {

TEST(LoopbackHttp, ParsesResponses) {
    struct Case {
        const char* what;
        std::string raw;
        bool ok;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 200, "hello"},
        {"length, bytes beyond it ignored", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", true, 200, "he"},
        {"length, body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", false, 0, ""},
        {"chunked", "HTTP/1.1 400 Bad\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=1\r\n0123456789\r\n0\r\n\r\n",
         true, 400, "abc0123456789"},
        {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false, 0, ""},
        {"chunked, bad size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", false, 0, ""},
        {"to the end of the connection", "HTTP/1.0 403 Forbidden\r\n\r\n{\"error\":1}", true, 403, "{\"error\":1}"},
        {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false, 0, ""},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", false, 0, ""},
        {"bad status", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        cectl::HttpReply r;
        EXPECT_EQ(cectl::parseHttpResponse(c.raw, r), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(r.status, c.status) << c.what;
            EXPECT_EQ(r.body, c.body) << c.what;
        }
    }
}

TEST(LoopbackHttp, TalksToARealServer) {
    httplib::Server server;
    server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-CE-Token") + " " + std::string(100000, 'x'), "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 400;
        res.set_content(req.body, "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread t([&] { server.listen_after_bind(); });
    // The socket is bound and listening already; the client's connect queues until accept runs.

    cectl::HttpReply r;
    std::string error;
    ASSERT_TRUE(cectl::httpRequest(port, "GET", "/echo", {{"X-CE-Token", "abc"}}, "", 5, r, error)) << error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "abc " + std::string(100000, 'x'));
    ASSERT_TRUE(cectl::httpRequest(port, "POST", "/echo", {{"Content-Type", "application/json"}}, "{\"a\":1}", 5, r, error));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "{\"a\":1}");
    server.stop();
    t.join();

    // Nobody listens there any more: a clear failure, not a hang.
    EXPECT_FALSE(cectl::httpRequest(port, "GET", "/echo", {}, "", 5, r, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
