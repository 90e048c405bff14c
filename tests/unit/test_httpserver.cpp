// The device's HTTP server over raw sockets: request parsing and its
// refusals, keep-alive, pipelining, the limits, who gets a place (admitted
// requests, new connections, the one idle longest making room), handlers that block, the
// WebSocket's refusals, and stop() with idle, half-sent and busy connections.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include "device/webserver/httpserver.h"
#include "loopback_socket.h"

namespace httpserver_test {

using dev::http::Request;
using dev::http::Response;
using dev::http::Server;

// A raw client connection; every read waits at most 10 s.
class Raw : public testnet::LoopbackSocket {
public:
    using LoopbackSocket::LoopbackSocket;

    struct Answer {
        std::string status;  // the status line; "" when none came
        std::string head;
        std::string body;
        // The head keeps the CRLF after its last line (see read), so the last header matches too.
        // The match is case-sensitive and tied only to the line's end: "Length: 11" would also
        // find "Content-Length: 11".
        bool has(const std::string& headerLine) const { return head.find(headerLine + "\r\n") != std::string::npos; }
    };
    // The next answer: its head, then a body of its Content-Length (none for HEAD).
    Answer read(bool headOnly = false) {
        Answer a;
        size_t end;
        // in_ may already hold this answer from an earlier receive, so the buffer is searched
        // before more is read. When no more comes before the blank line, the empty Answer goes
        // back and its status is "".
        while ((end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return a;
        // Adding 2 keeps the CRLF that ends the last header line, which has() needs; the erase
        // below drops all 4 bytes of the separator.
        a.head = in_.substr(0, end + 2);
        a.status = in_.substr(0, in_.find("\r\n"));
        in_.erase(0, end + 4);
        size_t at = a.head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the CR after the digits. An
        // answer to HEAD states a length but sends no body, so waiting for those bytes would
        // swallow the next answer.
        size_t length = headOnly || at == std::string::npos ? 0 : std::stoul(a.head.substr(at + 16));
        // A body cut short gives back an empty Answer, head and status included, so a test cannot
        // take half an answer for a whole one.
        while (in_.size() < length)
            if (!fill()) return Answer{};
        a.body = in_.substr(0, length);
        // Only this answer's bytes are removed. What follows stays in in_ for the next read(),
        // which is how pipelined answers are told apart.
        in_.erase(0, length);
        return a;
    }
    // Whether the server ends the connection (within the read timeout) with nothing more to read.
    bool seesEnd() {
        char c;
        // One byte is enough to tell the outcomes apart: 0 is an orderly close, and a reset also
        // counts, since closing a socket with unread input can send one. A read timeout is neither
        // and gives false. A byte received here is not put back into in_, so this belongs last on
        // a connection.
        ssize_t n = ::recv(fd_, &c, 1, 0);
        return in_.empty() && (n == 0 || (n < 0 && errno == ECONNRESET));
    }
};

// Answers with what it was asked: method, path, parameters, a header, body.
void echo(const Request& req, Response& res) {
    std::string params;
    for (auto& [k, v] : req.params) params += "[" + k + "=" + v + "]";
    // The separators stay even when a part is empty, so a plain GET of /a gives "GET /a" and three
    // spaces. Expected bodies in the tests below must carry those trailing spaces.
    res.setBody(req.method + " " + req.path + " " + params + " " + req.header("x-test") + " " + req.body, "text/plain");
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(start(echo)); }
    // Tests that need another handler or other limits call this again: the assignment destroys the
    // echo server from SetUp and puts the new one in its place. Port 0 lets the system pick a free
    // port, so clients must ask server->port() after each start.
    bool start(Server::Handler h, dev::http::Limits limits = {}) {
        server = std::make_unique<Server>(std::move(h), limits);
        std::string error;
        return server->start(0, error) && server->port() > 0;
    }
    std::unique_ptr<Server> server;
};

// `more` is whole header lines, each with its own CRLF; the last "\r\n" added here is the blank
// line that ends the head.
std::string get(const std::string& target, const std::string& more = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n";
}

// The length is always stated, as 0 for an empty body, so the server knows where the next
// pipelined request begins.
std::string post(const std::string& target, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

TEST_F(HttpServerTest, AnswersRequestsAndRefusesMalformedOnes) {
    struct Case {
        const char* what;
        std::string request;
        std::string status;
        std::string body;  // checked where not empty
        bool ends;         // the server closes the connection after answering
    };
    const Case cases[] = {
        {"plain GET", get("/a"), "HTTP/1.1 200 OK", "GET /a   ", false},
        {"query and path decoded", get("/p%20q%2F?a=1%2B2&b=x+y&c&&a=3&d=%zz&%41=%"), "HTTP/1.1 200 OK",
         "GET /p q/ [a=1+2][b=x y][c=][a=3][d=%zz][A=%]  ", false},
        {"headers without case", get("/h", "x-TEST:  spaced value \r\n"), "HTTP/1.1 200 OK", "GET /h  spaced value ",
         false},
        {"POST with a body", post("/b", "{\"x\":1}"), "HTTP/1.1 200 OK", "POST /b   {\"x\":1}", false},
        {"folded header (joined)", get("/f", "X-Test: 1\r\n  continued\r\n"), "HTTP/1.1 200 OK", "GET /f  1 continued ",
         false},
        {"chunked body", "POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         "HTTP/1.1 200 OK", "POST /c   abcde", false},
        {"bare LF line ends", "GET /lf HTTP/1.1\nHost: x\n\n", "HTTP/1.1 400 Bad Request", "", true},
        {"empty lines before a request", "\r\n\r\n" + get("/e"), "HTTP/1.1 400 Bad Request", "", true},
        {"no version", "GET /a\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"three words and more", "GET /a b HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"two spaces", "GET  /a HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"not a path", "GET a HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"absolute address", "GET http://x/a HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"not HTTP", "GET /a HTTQ/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\r\n\r\n", 11), "HTTP/1.1 400 Bad Request", "", true},
        {"HTTP/2", "GET /a HTTP/2.0\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"header without colon", get("/a", "Nonsense\r\n"), "HTTP/1.1 400 Bad Request", "", true},
        {"space in a header name", get("/a", "Bad Name: x\r\n"), "HTTP/1.1 400 Bad Request", "", true},
        {"control byte in a value", get("/a", std::string("X-A: a\x01z\r\n")), "HTTP/1.1 400 Bad Request", "", true},
        {"length not a number", get("/a", "Content-Length: 1x\r\n"), "HTTP/1.1 400 Bad Request", "", true},
        {"negative length", get("/a", "Content-Length: -1\r\n"), "HTTP/1.1 400 Bad Request", "", true},
        {"two lengths", get("/a", "Content-Length: 1\r\nContent-Length: 2\r\n"), "HTTP/1.1 400 Bad Request", "", true},
        // Framing the server cannot follow: refused from the head, and what
        // came after it is never read as a request of its own.
        {"two Hosts", get("/a", "Host: 127.0.0.1\r\n"), "HTTP/1.1 400 Bad Request", "a request names one Host", true},
        {"a coding it does not know", "POST /x HTTP/1.1\r\nTransfer-Encoding: xchunked\r\n\r\n" + get("/smuggled"),
         "HTTP/1.1 400 Bad Request", "the body's transfer coding must end with chunked, applied once", true},
        {"a coding after chunked",
         "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" + get("/smuggled"),
         "HTTP/1.1 400 Bad Request", "", true},
        {"chunked in a second field, then another coding",
         "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"chunked twice", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"a coding list that does not parse", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked x\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"an empty coding list", "POST /x HTTP/1.1\r\nTransfer-Encoding: \r\n\r\n" + get("/smuggled"),
         "HTTP/1.1 400 Bad Request", "", true},
        {"a coding in HTTP/1.0", "POST /x HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"a coding before chunked it does not decode",
         "POST /x HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "HTTP/1.1 501 Not Implemented", "this server decodes no transfer coding but chunked", true},
        {"chunked in another case, with spaces",
         "POST /c HTTP/1.1\r\nTransfer-Encoding:  , Chunked \r\n\r\n2\r\nab\r\n0\r\n\r\n", "HTTP/1.1 200 OK",
         "POST /c   ab", false},
        {"chunked body over 1 MB", "POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n",
         "HTTP/1.1 413 Content Too Large", "", true},
        {"unknown method", "FROB /a HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented", "", true},
        {"body over 1 MB", get("/a", "Content-Length: 1048577\r\n"), "HTTP/1.1 413 Content Too Large", "", true},
        {"head over 64 KB", get("/a", "X-Big: " + std::string(70000, 'b') + "\r\n"),
         "HTTP/1.1 431 Request Header Fields Too Large", "", true},
        {"endless request line", "GET /" + std::string(70000, 'a'), "HTTP/1.1 431 Request Header Fields Too Large", "",
         true},
    };
    for (const Case& c : cases) {
        Raw r(server->port());
        ASSERT_TRUE(r.connected() && r.send(c.request)) << c.what;
        Raw::Answer a = r.read();
        EXPECT_EQ(a.status, c.status) << c.what;
        if (!c.body.empty()) {
            EXPECT_EQ(a.body, c.body) << c.what;
        }
        if (c.ends) {
            EXPECT_TRUE(a.has("Connection: close")) << c.what;
            EXPECT_TRUE(r.seesEnd()) << c.what;
        } else {
            // Still open: a second request is answered on it.
            ASSERT_TRUE(r.send(get("/again"))) << c.what;
            EXPECT_EQ(r.read().body, "GET /again   ") << c.what;
        }
    }
}

TEST_F(HttpServerTest, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
    Raw r(server->port());
    ASSERT_TRUE(r.send(get("/one")));
    EXPECT_EQ(r.read().body, "GET /one   ");
    ASSERT_TRUE(r.send(post("/two", "2")));
    EXPECT_EQ(r.read().body, "POST /two   2");

    // Several requests in one write, a HEAD among them (answered without
    // its body, which would otherwise be read as the next answer).
    ASSERT_TRUE(r.send(post("/p1", "abc") + "HEAD /p2 HTTP/1.1\r\n\r\n" + get("/p3?x=1") + post("/p4", "")));
    EXPECT_EQ(r.read().body, "POST /p1   abc");
    Raw::Answer head = r.read(true);
    EXPECT_EQ(head.status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(head.has("Content-Length: 11"));  // "HEAD /p2   "
    EXPECT_EQ(r.read().body, "GET /p3 [x=1]  ");
    EXPECT_EQ(r.read().body, "POST /p4   ");

    // A request sent in pieces, its body after a pause.
    ASSERT_TRUE(r.send("POST /slow HTTP/1.1\r\nContent-Le"));
    // The cuts fall inside a header name and inside the body, so the server has to join pieces at
    // both places. Five bytes are announced: "he" comes with the rest of the head, "llo" on its
    // own.
    ASSERT_TRUE(r.send("ngth: 5\r\n\r\nhe"));
    ASSERT_TRUE(r.send("llo"));
    EXPECT_EQ(r.read().body, "POST /slow   hello");
}

TEST_F(HttpServerTest, ClosesWhenAskedAndForHttp10) {
    struct Case {
        const char* what;
        std::string request;
        bool ends;
    };
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes it unless told to keep
    // it. The second case also shows that Connection is read as a list of tokens, without regard
    // to case.
    const Case cases[] = {
        {"Connection: close", get("/a", "Connection: close\r\n"), true},
        {"close among tokens", get("/a", "Connection: foo, Close\r\n"), true},
        {"HTTP/1.0", "GET /a HTTP/1.0\r\n\r\n", true},
        {"HTTP/1.0 keep-alive", "GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        Raw r(server->port());
        ASSERT_TRUE(r.send(c.request)) << c.what;
        Raw::Answer a = r.read();
        EXPECT_EQ(a.status, "HTTP/1.1 200 OK") << c.what;
        EXPECT_EQ(a.body, "GET /a   ") << c.what;
        EXPECT_EQ(a.has("Connection: close"), c.ends) << c.what;
        if (c.ends) {
            EXPECT_TRUE(r.seesEnd()) << c.what;
        } else {
            // The second request has to ask for keep-alive again, since the choice is made for
            // each request.
            ASSERT_TRUE(r.send("GET /b HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")) << c.what;
            EXPECT_EQ(r.read().body, "GET /b   ") << c.what;
        }
    }
}

TEST_F(HttpServerTest, RefusesALargeBodyWithoutWaitingForIt) {
    Raw r(server->port());
    // Only the head is sent: the answer must not wait for the 2 MB.
    ASSERT_TRUE(r.send("POST /big HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n"));
    EXPECT_EQ(r.read().status, "HTTP/1.1 413 Content Too Large");
    EXPECT_TRUE(r.seesEnd());
    // A body of exactly the limit is taken.
    Raw ok(server->port());
    // 1 << 20 is 1048576 bytes, the largest body accepted; the table of refusals above covers
    // 1048577, so together they fix the limit from both sides.
    std::string body(1 << 20, 'z');
    ASSERT_TRUE(ok.send(post("/max", body)));
    Raw::Answer a = ok.read();
    EXPECT_EQ(a.status, "HTTP/1.1 200 OK");
    // The echo puts the 12 bytes of "POST /max   " before the body, so 1048588 bytes are expected
    // back.
    EXPECT_EQ(a.body.size(), std::string("POST /max   ").size() + body.size());
}

TEST_F(HttpServerTest, AHandlerThatThrowsGivesA500AndTheConnectionGoesOn) {
    ASSERT_TRUE(start([](const Request& req, Response& res) {
        if (req.path == "/throw") throw std::runtime_error("boom");
        res.setBody("fine", "text/plain");
    }));
    Raw r(server->port());
    // Both requests are sent together, so the second is already on its way when the first throws.
    // Its answer shows that the exception costs neither the connection nor the input behind it.
    ASSERT_TRUE(r.send(get("/throw") + get("/ok")));
    EXPECT_EQ(r.read().status, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(r.read().body, "fine");
}

TEST_F(HttpServerTest, StopEndsIdleHalfSentAndBusyConnections) {
    std::mutex mu;
    std::condition_variable cv;
    // Both flags are read and written under mu: inHandler tells the test that the handler has been
    // reached, release lets the handler go on.
    bool inHandler = false, release = false;
    ASSERT_TRUE(start([&](const Request& req, Response& res) {
        if (req.path == "/block") {
            std::unique_lock<std::mutex> lock(mu);
            inHandler = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        res.setBody("done " + req.path, "text/plain");
    }));
    Raw idle(server->port()), half(server->port()), busy(server->port());
    ASSERT_TRUE(idle.send(get("/idle")));
    // Reading the answer first makes this a kept-alive connection between requests, a different
    // state from the half-sent one below.
    ASSERT_EQ(idle.read().body, "done /idle");
    ASSERT_TRUE(half.send("GET /half HTTP/1.1\r\nHo"));
    ASSERT_TRUE(busy.send(get("/block")));
    {
        std::unique_lock<std::mutex> lock(mu);
        // stop() must meet a handler that is already running, so the test waits for it, but no
        // longer than 10 s.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inHandler; }));
    }

    std::atomic<bool> stopped{false};
    // stop() waits for the running handler, and that handler waits for this test to set release.
    // Called on the test's own thread it would never return.
    std::thread stopper([&] {
        server->stop();
        stopped = true;
    });
    // The idle and the half-sent connection end while the handler still runs.
    EXPECT_TRUE(idle.seesEnd());
    EXPECT_TRUE(half.seesEnd());
    // The handler is still held, so a stop() that had already returned would have left it running.
    EXPECT_FALSE(stopped);
    // Nobody is taken any more.
    Raw late(server->port());
    // Either outcome is fine: the connect fails, or the system completes it and the connection
    // ends without an answer.
    EXPECT_TRUE(!late.connected() || late.read().status.empty());
    {
        std::lock_guard<std::mutex> lock(mu);
        // Set under mu so the change cannot fall between the handler's check of the flag and its
        // going to sleep, which would lose the wake-up.
        release = true;
    }
    cv.notify_all();
    stopper.join();
    // The busy one gets its whole answer, then the end.
    Raw::Answer a = busy.read();
    EXPECT_EQ(a.body, "done /block");
    EXPECT_TRUE(a.has("Connection: close"));
    EXPECT_TRUE(busy.seesEnd());
}

TEST_F(HttpServerTest, AnIdleConnectionEndsAfterTheIdleTime) {
    dev::http::Limits limits;
    limits.idleSeconds = 1;
    ASSERT_TRUE(start(echo, limits));
    Raw r(server->port());
    ASSERT_TRUE(r.send(get("/a")));
    EXPECT_EQ(r.read().status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(r.seesEnd());  // within the client's 10 s read timeout
}

TEST_F(HttpServerTest, ARequestTrickledInSlowerThanTheIdleTimeIsRefused) {
    dev::http::Limits limits;
    limits.idleSeconds = 1;
    ASSERT_TRUE(start(echo, limits));
    Raw r(server->port());
    ASSERT_TRUE(r.send("GET /slow HTTP/1.1\r\n"));
    // A header line every 100 ms keeps each wait for data short, never the whole head.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // 200 lines at 100 ms make 20 s, longer than the client's 10 s read timeout, so the lines
        // cannot run out before the read below returns. The blank line that would end the head is
        // never sent.
        for (int i = 0; i < 200 && !done; ++i) {
            if (!r.send("X-" + std::to_string(i) + ": v\r\n")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Raw::Answer a = r.read();
    done = true;
    // The thread uses r and done by reference, so it has to end before either goes away. Joining
    // here also leaves seesEnd() as the only user of the connection.
    trickle.join();
    EXPECT_EQ(a.status, "HTTP/1.1 408 Request Timeout");
    EXPECT_TRUE(r.seesEnd());
}

// A body that stops short of its length is answered 408 once the time for
// the request has passed, not dropped without a word.
TEST_F(HttpServerTest, ABodyCutShortIsAnswered408) {
    dev::http::Limits limits;
    // Ten bytes are announced and three sent, so the server waits for seven that never come. One
    // second ends that wait well inside the client's own 10 s.
    limits.newSeconds = 1;
    ASSERT_TRUE(start(echo, limits));
    Raw r(server->port());
    ASSERT_TRUE(r.send("POST /cut HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
    Raw::Answer a = r.read();
    EXPECT_EQ(a.status, "HTTP/1.1 408 Request Timeout");
    EXPECT_TRUE(a.has("Connection: close"));
    EXPECT_TRUE(r.seesEnd());
}

TEST(HttpServerStart, ReportsAPortInUse) {
    Server a([](const Request&, Response&) {});
    std::string error;
    ASSERT_TRUE(a.start(0, error));
    Server b([](const Request&, Response&) {});
    // Server a is still listening here, so its port is taken. The failure must come back as false
    // with a message, not as an exception.
    EXPECT_FALSE(b.start(a.port(), error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

// ---- who gets a place ----------------------------------------------------------

// Admits requests that carry "X-Key: yes"; counts the handler's calls.
struct Gate {
    // Atomic because handlers run on the server's threads while the test reads the count.
    std::atomic<int> handled{0};
    // The handler keeps a pointer to this Gate, so the Gate must outlive the server. The tests
    // declare it first, which makes it the last to be destroyed.
    Server::Handler handler() {
        return [this](const Request& req, Response& res) {
            ++handled;
            res.setBody("in " + req.path, "text/plain");
        };
    }
    // Returning false sends the response as filled in here, and the handler is not called. On true
    // the handler writes the answer.
    static Server::Admit admit() {
        return [](const Request& req, Response& res) {
            if (req.header("X-Key") == "yes") return true;
            res.status = 403;
            res.setBody("no", "text/plain");
            return false;
        };
    }
};

TEST(HttpServerPlaces, ARefusedRequestIsAnsweredWithoutAHandler) {
    Gate g;
    Server server(g.handler(), {}, Gate::admit());
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    Raw r(server.port());
    // The admitted request sits between two refused ones, so this also shows that a refusal leaves
    // the connection open for what follows.
    ASSERT_TRUE(r.send(get("/a") + get("/b", "X-Key: yes\r\n") + get("/c")));
    EXPECT_EQ(r.read().status, "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(r.read().body, "in /b");
    EXPECT_EQ(r.read().status, "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(g.handled.load(), 1);
}

TEST(HttpServerPlaces, ANewConnectionThatSendsNothingEndsAfterItsTime) {
    Gate g;
    dev::http::Limits limits;
    limits.newSeconds = 1;
    Server server(g.handler(), limits, Gate::admit());
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    Raw silent(server.port());
    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.seesEnd());
    // The lower bound shows that the connection was not dropped at once. It is 900 ms and not 1000
    // because the server may start its clock before begin is taken.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
}

// Clients that never show the key cannot hold the places: too many new
// connections end the oldest (long before their own time), and a client
// with the key is answered through all of it.
TEST(HttpServerPlaces, SlowClientsWithoutTheKeyCannotLockOutOneWithIt) {
    Gate g;
    dev::http::Limits limits;
    limits.maxNew = 8;
    // 60 s is far beyond the client's 10 s read timeout, so when the oldest connection is seen to
    // end below, it was pushed out by newer ones and not by its time.
    limits.newSeconds = 60;
    limits.maxConnections = 4;
    Server server(g.handler(), limits, Gate::admit());
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;

    // 40 slow clients, each a byte of a head at a time; the oldest are ended.
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<Raw>(server.port()));
        ASSERT_TRUE(slow.back()->send("G"));
    }
    for (int round = 0; round < 5; ++round) {
        Raw page(server.port());
        ASSERT_TRUE(page.send(get("/page", "X-Key: yes\r\n"))) << round;
        EXPECT_EQ(page.read().body, "in /page") << round;
        // Ten more than fill the 8 places for new connections, so every later round has to get
        // through a full set again.
        for (int i = 0; i < 10; ++i) slow.push_back(std::make_unique<Raw>(server.port()));
    }
    EXPECT_TRUE(slow.front()->seesEnd());
    // One call for each round's page; none of the slow clients reached the handler.
    EXPECT_EQ(g.handled.load(), 5);
}

// Handlers that block (a long poll) hold threads, not the server: with 64
// requests blocked, one more is answered at once.
TEST(HttpServerPlaces, BlockedHandlersDoNotHoldOtherRequests) {
    std::mutex mu;
    std::condition_variable cv;
    int blocked = 0;
    bool release = false;
    // Declared after mu, cv and the flags that its handler refers to, so it is destroyed before
    // them.
    Server server([&](const Request& req, Response& res) {
        if (req.path == "/block") {
            std::unique_lock<std::mutex> lock(mu);
            ++blocked;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        res.setBody("done", "text/plain");
    });
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    std::vector<std::unique_ptr<Raw>> waiting;
    for (int i = 0; i < 64; ++i) {
        waiting.push_back(std::make_unique<Raw>(server.port()));
        ASSERT_TRUE(waiting.back()->send(get("/block")));
    }
    {
        std::unique_lock<std::mutex> lock(mu);
        // The count reaches 64 only when all of them are inside the handler at once, so the next
        // request meets the full load.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return blocked == 64; }));
    }
    Raw other(server.port());
    ASSERT_TRUE(other.send(get("/other")));
    // Read before release is set: an answer that had to wait for a blocked handler would time out
    // here.
    EXPECT_EQ(other.read().body, "done");
    {
        std::lock_guard<std::mutex> lock(mu);
        release = true;
    }
    cv.notify_all();
    for (auto& w : waiting) EXPECT_EQ(w->read().body, "done");
}

// ---- the WebSocket --------------------------------------------------------------

std::string frame(uint8_t opcode, const std::string& payload, bool fin = true) {
    // With fin false the message goes on in later frames, which carry opcode 0; the last of them
    // has fin true.
    return testnet::clientFrame(opcode, payload, fin);
}

std::string handshake(const std::string& version = "13") {
    return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: " +
           version + "\r\n\r\n";
}

class WsClient : public Raw {
public:
    using Raw::Raw;
    struct Frame {
        int opcode = -1;  // -1: none came
        std::string payload;
    };
    Frame next() {
        Frame f;
        // A fresh Frame is returned on failure, so opcode is -1 even if the call had already
        // changed f.
        if (!nextFrame(f.opcode, f.payload)) return {};
        return f;
    }
    // The code of the close frame that comes next (0 when none).
    int closeCode() {
        Frame f = next();
        while (f.opcode >= 0 && f.opcode != 8) f = next();
        // The code is the first two payload bytes, high byte first: 0x03 0xe8 is 3 * 256 + 232 =
        // 1000. The casts keep bytes from 0x80 up from turning negative where char is signed. A
        // payload too short for a code gives 0.
        return f.opcode == 8 && f.payload.size() >= 2 ? (uint8_t(f.payload[0]) << 8) | uint8_t(f.payload[1]) : 0;
    }
};

// Takes the request as a WebSocket that echoes each message.
void echoSocket(Response& res) {
    res.status = 101;
    res.websocket = [](dev::http::WebSocket& ws) {
        std::string m;
        while (ws.receive(m))
            if (!ws.send("echo " + m)) break;
    };
}

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev::http::Limits limits;
        limits.maxMessage = 64;
        server = std::make_unique<Server>([](const Request&, Response& res) { echoSocket(res); }, limits);
        std::string error;
        ASSERT_TRUE(server->start(0, error)) << error;
    }
    // A client with its socket open.
    std::unique_ptr<WsClient> open() {
        auto c = std::make_unique<WsClient>(server->port());
        EXPECT_TRUE(c->send(handshake()));
        EXPECT_EQ(c->read(true).status, "HTTP/1.1 101 Switching Protocols");
        return c;
    }
    std::unique_ptr<Server> server;
};

TEST_F(WebSocketTest, EchoesTextAnswersPingsAndAssemblesFragments) {
    auto c = open();
    ASSERT_TRUE(c->send(frame(1, "hello")));
    WsClient::Frame f = c->next();
    EXPECT_EQ(f.opcode, 1);
    EXPECT_EQ(f.payload, "echo hello");
    ASSERT_TRUE(c->send(frame(9, "are you there")));
    // The next frame is the pong (10) with the ping's payload and not an echo, so pings are
    // answered without passing through the handler's loop.
    f = c->next();
    EXPECT_EQ(f.opcode, 10);
    EXPECT_EQ(f.payload, "are you there");
    // Two frames, one message: the single echo shows that the handler gets the text only once it
    // is complete.
    ASSERT_TRUE(c->send(frame(1, "one ", false) + frame(0, "two", true)));
    EXPECT_EQ(c->next().payload, "echo one two");
    ASSERT_TRUE(c->send(frame(8, std::string("\x03\xe8", 2))));
    EXPECT_EQ(c->closeCode(), 1000);
}

TEST_F(WebSocketTest, BadFramesAndMessagesCloseWithTheirCodes) {
    struct Case {
        const char* what;
        std::string frames;
        int code;
    };
    std::string unmasked = frame(1, "hi");
    // Bit 0x80 of the second byte marks a masked frame, and the 4 mask bytes follow the 2-byte
    // header. Both are removed; the fixed offsets hold because so short a payload has its length
    // in that same byte.
    unmasked[1] = static_cast<char>(unmasked[1] & 0x7f);
    unmasked.erase(2, 4);
    // 1002 is a protocol error, 1003 a type of data not accepted, 1007 text that is not valid
    // UTF-8, 1009 a message too big. 65 bytes is one over the fixture's limit of 64. Bytes 0x03
    // 0xe7 make 999, below the lowest valid code, 1000. In the split case "b" arrives where the
    // third byte of a character is due.
    const Case cases[] = {
        {"unmasked", unmasked, 1002},
        {"binary", frame(2, "hi"), 1003},
        {"invalid UTF-8", frame(1, "caf\xc3"), 1007},
        {"UTF-8 cut across fragments, never finished", frame(1, "a\xe3\x81", false) + frame(0, "b", true), 1007},
        {"a message over the limit", frame(1, std::string(65, 'x')), 1009},
        {"a continuation without a start", frame(0, "hi"), 1002},
        {"close code 999", frame(8, std::string("\x03\xe7", 2)), 1002},
        {"a one-byte close payload", frame(8, "x"), 1002},
        {"a fragmented ping", frame(9, "x", false), 1002},
    };
    for (const Case& c : cases) {
        auto client = open();
        ASSERT_TRUE(client->send(c.frames)) << c.what;
        EXPECT_EQ(client->closeCode(), c.code) << c.what;
        EXPECT_TRUE(client->seesEnd()) << c.what;
    }
}

TEST_F(WebSocketTest, AHandshakeOfAnotherVersionIsRefused) {
    Raw r(server->port());
    ASSERT_TRUE(r.send(handshake("8")));
    Raw::Answer a = r.read();
    // The fixture's handler would answer 101 to any request, so the refusal comes from the
    // server's own check of the handshake. The header names the version it does speak.
    EXPECT_EQ(a.status, "HTTP/1.1 426 Upgrade Required");
    EXPECT_TRUE(a.has("Sec-WebSocket-Version: 13"));
}

// ---- who keeps a place when they are all taken ---------------------------------

// A server of three admitted places: /hold waits until it is released or
// hurried and says which; /ws is a WebSocket that echoes; anything else is
// answered at once.
class Crowd : public ::testing::Test {
protected:
    void SetUp() override {
        dev::http::Limits limits;
        limits.maxConnections = 3;
        server = std::make_unique<Server>(
            [this](const Request& req, Response& res) {
                if (req.path == "/ws") return echoSocket(res);
                if (req.path == "/hold") {
                    std::unique_lock<std::mutex> lock(mu);
                    ++held;
                    cv.notify_all();
                    cv.wait(lock, [&] { return released || req.hurried(); });
                    --held;
                    return res.setBody(req.hurried() ? "hurried" : "released", "text/plain");
                }
                res.setBody("in " + req.path, "text/plain");
            },
            limits, Server::Admit{}, [this] {
                std::lock_guard<std::mutex> lock(mu);
                cv.notify_all();
            });
        std::string error;
        ASSERT_TRUE(server->start(0, error)) << error;
    }
    void TearDown() override { release(); }
    // A connection whose request has been answered (and is kept alive).
    std::unique_ptr<Raw> answered(const std::string& path) {
        auto c = std::make_unique<Raw>(server->port());
        EXPECT_TRUE(c->send(get(path)));
        EXPECT_EQ(c->read().body, "in " + path);
        return c;
    }
    bool waitHeld(int n) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return held == n; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mu);
        released = true;
        cv.notify_all();
    }
    std::unique_ptr<Server> server;
    std::mutex mu;
    std::condition_variable cv;
    int held = 0;
    bool released = false;
};

// With every place taken by kept-alive connections, a new client is served
// and the connection idle longest (not the one opened first) is closed.
TEST_F(Crowd, ANewClientTakesThePlaceOfTheConnectionIdleLongest) {
    auto a = answered("/a"), b = answered("/b"), c = answered("/c");
    ASSERT_TRUE(a->send(get("/a-again")));  // a is active again: b is idle longest
    ASSERT_EQ(a->read().body, "in /a-again");
    auto d = answered("/d");
    EXPECT_TRUE(b->seesEnd());
    for (auto* still : {a.get(), c.get(), d.get()}) {
        ASSERT_TRUE(still->send(get("/still")));
        EXPECT_EQ(still->read().body, "in /still");
    }
    // And so on, for as many newcomers as come: none is ever turned away.
    for (int i = 0; i < 10; ++i) answered("/next" + std::to_string(i));
}

// Held requests (long polls) fill every place: the one held longest is
// hurried, answers at once with what it has and its connection closes; the
// others stay held until they are answered as they would have been.
TEST_F(Crowd, AHeldRequestGivesItsPlaceWithAnAnswer) {
    std::vector<std::unique_ptr<Raw>> polls;
    for (int i = 1; i <= 3; ++i) {
        polls.push_back(std::make_unique<Raw>(server->port()));
        ASSERT_TRUE(polls.back()->send(get("/hold")));
        ASSERT_TRUE(waitHeld(i));  // taken in this order
    }
    auto page = answered("/page");
    Raw::Answer first = polls[0]->read();
    EXPECT_EQ(first.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(first.body, "hurried");
    EXPECT_TRUE(first.has("Connection: close"));
    EXPECT_TRUE(polls[0]->seesEnd());
    release();
    for (int i = 1; i < 3; ++i) {
        Raw::Answer a = polls[i]->read();
        EXPECT_EQ(a.body, "released") << i;
        EXPECT_FALSE(a.has("Connection: close")) << i;
    }
}

// A WebSocket holds a place too, and gives it up when it is idle longest:
// closed as "try again later" (1013), while the others go on.
TEST_F(Crowd, AnIdleWebSocketGivesItsPlaceAndIsToldToTryAgainLater) {
    WsClient socket(server->port());
    ASSERT_TRUE(socket.send(handshake()));
    ASSERT_EQ(socket.read(true).status, "HTTP/1.1 101 Switching Protocols");
    ASSERT_TRUE(socket.send(frame(1, "hi")));
    ASSERT_EQ(socket.next().payload, "echo hi");
    auto b = answered("/b"), c = answered("/c");
    auto d = answered("/d");
    EXPECT_EQ(socket.closeCode(), 1013);
    ASSERT_TRUE(b->send(get("/still")));
    EXPECT_EQ(b->read().body, "in /still");
}

}  // namespace httpserver_test
