// The web server: the page's WebSocket (the screen pushed, taps taken, the
// token and the origin checked), and a device whose page is open (a
// kept-alive connection, a long poll of the screen, a ping of a hung
// program, a WebSocket) ends at once when told; and one client holding
// every place shuts out neither the page nor cectl.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <winuser.rh>
#include "harness.h"
#include "loopback_http.h"
#include "loopback_socket.h"

using namespace devtest;

namespace web_suite {

namespace {

// A connection to the device's web server with one request written to it;
// reads wait at most 10 s.
class Connection : public testnet::LoopbackSocket {
public:
    Connection(int port, const std::string& request) : LoopbackSocket(port) { ok_ = send(request); }

    bool ok() const { return ok_; }

    // The answer's status line, once its head and body (by Content-Length)
    // are in; its head and body too, where asked.
    std::string readAnswer(std::string* headOut = nullptr, std::string* bodyOut = nullptr) {
        for (;;) {
            size_t head = in_.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = in_.find("Content-Length: ");
                size_t body = length == std::string::npos ? 0 : std::stoul(in_.substr(length + 16));
                if (in_.size() >= head + 4 + body) {
                    std::string status = in_.substr(0, in_.find("\r\n"));
                    if (headOut) *headOut = in_.substr(0, head + 2);
                    if (bodyOut) *bodyOut = in_.substr(head + 4, body);
                    in_.erase(0, head + 4 + body);
                    return status;
                }
            }
            if (!fill()) return "no answer: " + in_;
        }
    }
    // Whether the device closes the connection (within the read timeout)
    // with nothing more to read.
    bool seesEnd() { return in_.empty() && !fill() && in_.empty(); }

    // The page's WebSocket over this connection (the request was its
    // handshake): the 101 answer's status line, or the refusal's.
    std::string openSocket() {
        for (;;) {
            size_t head = in_.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::string status = in_.substr(0, in_.find("\r\n"));
                in_.erase(0, head + 4);
                return status;
            }
            if (!fill()) return "no answer: " + in_;
        }
    }
    // A text message, masked as a client's must be.
    bool sendText(const std::string& text) { return send(testnet::clientFrame(1, text)); }
    // The next text message from the device, as JSON; null when none came.
    json nextMessage() {
        int opcode;
        std::string payload;
        while (nextFrame(opcode, payload)) {
            if (opcode == 1) return json::parse(payload, nullptr, false);
            if (opcode == 8) return nullptr;
        }
        return nullptr;
    }

private:
    bool ok_ = false;
};

// The Host header a client of the device on this port sends.
std::string host(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

std::string socketRequest(int port, const std::string& target, const std::string& more = "") {
    return "GET " + target + " HTTP/1.1\r\n" + host(port) +
           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           more + "\r\n";
}

std::string getRequest(const TestDevice& d, const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\n" + host(d.port()) + "X-CE-Token: " + d.token() + "\r\n\r\n";
}

std::string postRequest(const TestDevice& d, const std::string& path, const json& body) {
    std::string text = body.dump();
    return "POST " + path + " HTTP/1.1\r\n" + host(d.port()) + "X-CE-Token: " + d.token() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

// A probe that answers no sent message for a minute, once its pings go
// unanswered (its window 0 if they never do).
Probe hungProbe(TestDevice& d) {
    Probe busy = d.launchProbe("busy");
    d.startScript(busy, {"sleep|60000"});
    for (int i = 0; i < 100; ++i)
        if (!d.post("/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 300}})["answered"].get<bool>()) return busy;
    busy.hwnd = 0;
    return busy;
}

// The screen a page following the socket's answers has: the whole screen
// of the first, then each patch applied to the one before.
class Follower {
public:
    // Takes one screen answer; false if it patches a screen not held.
    bool take(const json& answer) {
        if (answer.contains("screen"))
            screen = answer["screen"];
        else if (!answer.contains("patch") || answer.value("base", "") != id)
            return false;
        else
            screen = screen.patch(answer["patch"]);
        id = answer["id"].get<std::string>();
        return true;
    }
    json screen;
    std::string id;
};

// The text of the notes program's counter in a screen ("" when not shown).
std::string counterText(const json& screen, uint32_t pid) {
    json c = findWindow(screen, [&](const json& w) {
        return w["pid"].get<uint32_t>() == pid && w["class"] == "Static" &&
               w["title"].get<std::string>().rfind("Taps: ", 0) == 0;
    });
    return c.is_null() ? "" : c["title"].get<std::string>();
}

}  // namespace

TEST(WebSocket, PushesTheScreenAndTakesTapsFromTheDevicesOwnPage) {
    TestDevice d;
    uint32_t pid = d.launch("\\Windows\\notes.exe");
    json button;
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        button = findWindow(s, [&](const json& w) {
            return w["pid"].get<uint32_t>() == pid && w["visible"].get<bool>() && w["class"] == "Button" &&
                   w["title"] == "Count";
        });
        return !button.is_null() && !counterText(s, pid).empty();
    }));
    std::string origin = "Origin: http://127.0.0.1:" + std::to_string(d.port()) + "\r\n";
    Connection page(d.port(), socketRequest(d.port(), "/api/ws?token=" + d.token(), origin));
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page.openSocket(), "HTTP/1.1 101 Switching Protocols");

    // At once: the whole screen.
    Follower f;
    json first = page.nextMessage();
    ASSERT_TRUE(first.is_object() && first.contains("screen")) << first.dump().substr(0, 200);
    ASSERT_TRUE(f.take(first));
    std::string before = counterText(f.screen, pid);
    ASSERT_FALSE(before.empty());

    // A tap on Count: the input is answered, and the new counter is pushed.
    auto r = button["rect"];
    int x = (r[0].get<int>() + r[2].get<int>()) / 2, y = (r[1].get<int>() + r[3].get<int>()) / 2;
    ASSERT_TRUE(page.sendText(json({{"op", "tap"}, {"x", x}, {"y", y}}).dump()));
    bool answered = false;
    while (!answered || counterText(f.screen, pid) == before) {
        json m = page.nextMessage();
        ASSERT_TRUE(m.is_object()) << "the socket ended before the counter changed";
        if (m.contains("input")) {
            EXPECT_EQ(m["input"], "tap");
            EXPECT_FALSE(m.contains("error")) << m.dump();
            answered = true;
        } else {
            ASSERT_TRUE(f.take(m)) << m.dump().substr(0, 200);
        }
    }
    EXPECT_NE(counterText(f.screen, pid), before);

    // An input in error comes back as a message; the socket goes on.
    ASSERT_TRUE(page.sendText(R"({"op":"tap","x":"left"})"));
    ASSERT_TRUE(page.sendText(R"({"op":"launch","path":"\\Windows\\notes.exe"})"));
    ASSERT_TRUE(page.sendText(R"({"op":"key","key":"Enter"})"));
    std::vector<json> replies;
    while (replies.size() < 3) {
        json m = page.nextMessage();
        ASSERT_TRUE(m.is_object());
        if (m.contains("input")) replies.push_back(m);
    }
    EXPECT_EQ(replies[0]["input"], "tap");
    EXPECT_TRUE(replies[0].contains("error"));
    EXPECT_TRUE(replies[1].contains("error")) << "the socket takes only the page's input";
    EXPECT_FALSE(replies[2].contains("error")) << replies[2].dump();
}

// The page's socket and the interface's routes decode an input the same
// way: each bad field gets the same refusal at both doors, and a good input
// the same kind of answer.
TEST(WebSocket, InputIsCheckedAsItsRouteChecksIt) {
    TestDevice d;
    std::string origin = "Origin: http://127.0.0.1:" + std::to_string(d.port()) + "\r\n";
    Connection page(d.port(), socketRequest(d.port(), "/api/ws?token=" + d.token(), origin));
    ASSERT_EQ(page.openSocket(), "HTTP/1.1 101 Switching Protocols");
    struct Case {
        json input;  // with "op", the route's name
        std::string error;  // "" for an input that is taken
    };
    const Case cases[] = {
        {{{"op", "tap"}, {"x", 5}}, "tap needs y (a whole number)"},
        {{{"op", "tap"}, {"x", 5}, {"y", "7"}}, "y must be a whole number"},
        {{{"op", "tap"}, {"x", 5}, {"y", 7.5}}, "y must be a whole number"},
        {{{"op", "tap"}, {"x", 5}, {"y", 4294967296}}, "y must be a whole number from -2147483648 to 2147483647"},
        {{{"op", "tap"}, {"x", 5}, {"y", 7}, {"button", 1}}, "button must be a text"},
        {{{"op", "key"}}, "key needs key (a text)"},
        {{{"op", "key"}, {"key", 13}}, "key must be a text"},
        {{{"op", "press"}, {"text", nullptr}}, "press needs text (a text)"},
        {{{"op", "tray-tap"}, {"index", 0}, {"double", "yes"}}, "double must be true or false"},
        {{{"op", "tray-tap"}}, "tray-tap needs index (a whole number)"},
        {{{"op", "tap"}, {"x", 5}, {"y", 7}}, ""},
        {{{"op", "key"}, {"key", "Escape"}}, ""},
    };
    for (const Case& c : cases) {
        std::string op = c.input["op"].get<std::string>();
        json body = c.input;
        body.erase("op");
        json overHttp;
        int status = d.rawPost("/api/" + op, body, &overHttp);
        ASSERT_TRUE(page.sendText(c.input.dump()));
        json overSocket;
        do overSocket = page.nextMessage();
        while (overSocket.is_object() && !overSocket.contains("input"));
        ASSERT_TRUE(overSocket.is_object()) << c.input.dump() << ": the socket ended";
        EXPECT_EQ(overSocket["input"], op);
        if (c.error.empty()) {
            EXPECT_EQ(status, 200) << c.input.dump() << ": " << overHttp.dump();
            EXPECT_FALSE(overSocket.contains("error")) << c.input.dump() << ": " << overSocket.dump();
        } else {
            EXPECT_EQ(status, 400) << c.input.dump();
            EXPECT_EQ(overHttp.value("error", ""), c.error) << c.input.dump();
            EXPECT_EQ(overSocket.value("error", ""), c.error) << c.input.dump();
        }
    }
}

TEST(WebSocket, RefusedWithoutTheTokenOrFromAnotherSite) {
    TestDevice d;
    std::string port = std::to_string(d.port());
    struct Case {
        const char* what;
        std::string request;
        std::string status;
    };
    const Case cases[] = {
        {"no token", socketRequest(d.port(), "/api/ws"), "HTTP/1.1 403 Forbidden"},
        {"a wrong token", socketRequest(d.port(), "/api/ws?token=x" + d.token()), "HTTP/1.1 403 Forbidden"},
        {"another site's page", socketRequest(d.port(), "/api/ws?token=" + d.token(), "Origin: http://example.com\r\n"),
         "HTTP/1.1 403 Forbidden"},
        {"another port",
         socketRequest(d.port(), "/api/ws?token=" + d.token(), "Origin: http://127.0.0.1:1" + port + "\r\n"),
         "HTTP/1.1 403 Forbidden"},
        {"the page's cookie, by localhost",
         socketRequest(d.port(), "/api/ws",
                       "Cookie: ce_token=" + d.token() + "\r\nOrigin: http://localhost:" + port + "\r\n"),
         "HTTP/1.1 101 Switching Protocols"},
    };
    for (const Case& c : cases) {
        Connection conn(d.port(), c.request);
        ASSERT_TRUE(conn.ok()) << c.what;
        EXPECT_EQ(conn.openSocket(), c.status) << c.what;
    }
}

// A socket the page closes gives its place back: many sockets, each closed
// after its first screen, all open in turn, each once its threads have
// seen the close of the one before.
TEST(WebSocket, ASocketThePageClosesGivesItsPlaceBack) {
    TestDevice d;
    for (int i = 0; i < 80; ++i) {
        // The place of the socket before frees when its threads have seen the
        // close: a refusal is tried again for a while, never for good.
        std::string status;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
            Connection page(d.port(), socketRequest(d.port(), "/api/ws?token=" + d.token()));
            ASSERT_TRUE(page.ok()) << "socket " << i;
            status = page.openSocket();
            if (status == "HTTP/1.1 101 Switching Protocols") {
                EXPECT_TRUE(page.nextMessage().contains("screen")) << "socket " << i;
                break;
            }
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(status, "HTTP/1.1 101 Switching Protocols") << "socket " << i;
    }
}

// A known path asked with a method it does not take is answered 405 with
// the methods it does take (HEAD wherever GET is).
TEST(WebServer, AWrongMethodIsRefusedWithTheMethodsThePathTakes) {
    TestDevice d;
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* allow;
    };
    const Case cases[] = {
        {"POST", "/api/screen", 405, "GET, HEAD"},        {"GET", "/api/tap", 405, "POST"},
        {"DELETE", "/api/ticks", 405, "GET, HEAD, POST"}, {"PUT", "/api/reg", 405, "GET, HEAD, POST"},
        {"GET", "/api/no-such-route", 404, ""},
    };
    for (const Case& c : cases) {
        cectl::HttpReply reply;
        std::string error;
        ASSERT_TRUE(cectl::httpRequest(d.port(), c.method, c.path, {{"X-CE-Token", d.token()}}, "", 10, reply, error))
            << c.method << " " << c.path << ": " << error;
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(reply.header("Allow"), c.allow) << c.method << " " << c.path;
    }
}

TEST(WebServer, EndsAtOnceWithAnOpenPageWaitingRequestsAndASocket) {
    TestDevice d;
    Probe busy = hungProbe(d);
    ASSERT_NE(busy.hwnd, 0u);
    uint64_t version = d.screen()["version"].get<uint64_t>();

    // Requests that wait: the screen past its version (25 s at most), and
    // whether the hung program answers (30 s at most).
    Connection poll(d.port(), getRequest(d, "/api/screen?since=" + std::to_string(version) + "&wait=25000"));
    Connection ping(d.port(), postRequest(d, "/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 30000}}));
    // The page's kept-alive connection, answered and idle (opened after the
    // others, so that the server has taken them first).
    Connection idle(d.port(), getRequest(d, "/api/ps"));
    // The page's socket, open and pushing.
    Connection socket(d.port(), socketRequest(d.port(), "/api/ws?token=" + d.token()));
    ASSERT_TRUE(poll.ok() && ping.ok() && idle.ok() && socket.ok());
    ASSERT_EQ(idle.readAnswer(), "HTTP/1.1 200 OK");
    ASSERT_EQ(socket.openSocket(), "HTTP/1.1 101 Switching Protocols");
    ASSERT_TRUE(socket.nextMessage().contains("screen"));

    // SIGTERM: the device ends by itself, well before the harness would kill it.
    int status = d.stop();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- who may use the device -----------------------------------------------------

// A request written by hand: method, path, the headers given, a body.
std::string rawRequest(const std::string& method, const std::string& path, const std::string& headers,
                       const std::string& body = "") {
    std::string r = method + " " + path + " HTTP/1.1\r\n" + headers;
    if (method == "POST") r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// Only the device's own address is answered (a page of another name that
// resolves to 127.0.0.1 is refused), only with the token (the page's cookie
// found by its name), and a change only from no page or the device's own,
// with a JSON body: a page of another local server, which a browser would
// send the cookie from, can change nothing.
TEST(WebServer, OnlyTheDevicesOwnAddressPageAndTokenHoldersAreServed) {
    TestDevice d;
    std::string port = std::to_string(d.port()), other = std::to_string(d.port() == 8000 ? 8001 : 8000);
    std::string token = "X-CE-Token: " + d.token() + "\r\n", cookie = "Cookie: ce_token=" + d.token() + "\r\n";
    auto set = [](const std::string& name) {
        return json({{"op", "set"}, {"path", "HKEY_CURRENT_USER\\Test"}, {"name", name}, {"value", "x"}}).dump();
    };
    std::string json_ = "Content-Type: application/json\r\n";
    struct Case {
        const char* what;
        std::string request;
        std::string status;
    };
    const Case cases[] = {
        {"another name for this address",
         rawRequest("GET", "/api/ticks", "Host: evil.example:" + port + "\r\n" + token),
         "HTTP/1.1 421 Misdirected Request"},
        {"no port", rawRequest("GET", "/api/ticks", "Host: 127.0.0.1\r\n" + token), "HTTP/1.1 421 Misdirected Request"},
        {"no Host", rawRequest("GET", "/api/ticks", token), "HTTP/1.1 400 Bad Request"},
        {"localhost", rawRequest("GET", "/api/ticks", "Host: localhost:" + port + "\r\n" + token), "HTTP/1.1 200 OK"},
        {"[::1]", rawRequest("GET", "/api/ticks", "Host: [::1]:" + port + "\r\n" + token), "HTTP/1.1 200 OK"},
        {"a cookie of another name",
         rawRequest("GET", "/api/ticks", host(d.port()) + "Cookie: notce_token=" + d.token() + "\r\n"),
         "HTTP/1.1 403 Forbidden"},
        {"the cookie among others",
         rawRequest("GET", "/api/ticks", host(d.port()) + "Cookie: a=1; ce_token=" + d.token() + "; b=2\r\n"),
         "HTTP/1.1 200 OK"},
        {"another local page, plain text",
         rawRequest("POST", "/api/reg",
                    host(d.port()) + cookie + "Origin: http://127.0.0.1:" + other + "\r\nContent-Type: text/plain\r\n",
                    set("plain")),
         "HTTP/1.1 403 Forbidden"},
        {"another local page, JSON",
         rawRequest("POST", "/api/reg", host(d.port()) + cookie + "Origin: http://localhost:" + other + "\r\n" + json_,
                    set("json")),
         "HTTP/1.1 403 Forbidden"},
        {"another site",
         rawRequest("POST", "/api/key", host(d.port()) + cookie + "Origin: http://example.com\r\n" + json_,
                    R"({"key":"Enter"})"),
         "HTTP/1.1 403 Forbidden"},
        {"two Hosts, the first its own", rawRequest("GET", "/api/ticks", host(d.port()) + "Host: evil.example\r\n" + token),
         "HTTP/1.1 400 Bad Request"},
        {"two Origins, the first its own",
         rawRequest("POST", "/api/reg",
                    host(d.port()) + cookie + "Origin: http://127.0.0.1:" + port +
                        "\r\nOrigin: http://example.com\r\n" + json_,
                    set("twice")),
         "HTTP/1.1 403 Forbidden"},
        {"two Origins on a read", rawRequest("GET", "/api/ticks", host(d.port()) + token + "Origin: null\r\nOrigin: null\r\n"),
         "HTTP/1.1 403 Forbidden"},
        {"no Origin, plain text",
         rawRequest("POST", "/api/reg", host(d.port()) + token + "Content-Type: text/plain\r\n", set("typed")),
         "HTTP/1.1 415 Unsupported Media Type"},
        {"no Origin, no type", rawRequest("POST", "/api/reg", host(d.port()) + token, set("untyped")),
         "HTTP/1.1 415 Unsupported Media Type"},
        {"the device's own page",
         rawRequest("POST", "/api/reg",
                    host(d.port()) + cookie + "Origin: http://127.0.0.1:" + port +
                        "\r\nContent-Type: application/json; charset=utf-8\r\n",
                    set("own")),
         "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        Connection conn(d.port(), c.request);
        ASSERT_TRUE(conn.ok()) << c.what;
        EXPECT_EQ(conn.readAnswer(), c.status) << c.what;
    }
    // Only the device's own page wrote to the registry.
    for (const char* name : {"plain", "json", "twice", "typed", "untyped"})
        EXPECT_EQ(d.rawGet("/api/reg?path=HKEY_CURRENT_USER%5CTest&name=" + std::string(name), d.token()), 400) << name;
    EXPECT_EQ(d.get("/api/reg?path=HKEY_CURRENT_USER%5CTest&name=own")["value"], "x");
}

// A request's fields are checked against the interface's definition before
// its function runs.
TEST(WebServer, FieldsOfTheWrongTypeOrMissingAreRefusedWithTheirName) {
    TestDevice d;
    struct Case {
        const char* path;
        json body;
        const char* error;
    };
    const Case cases[] = {
        {"/api/tap", {{"x", 1}}, "tap needs y (a whole number)"},
        {"/api/tap", {{"x", "left"}, {"y", 2}}, "x must be a whole number"},
        {"/api/launch", {{"path", 7}}, "path must be a text"},
        {"/api/tray-tap", {{"index", 0}, {"right", "yes"}}, "right must be true or false"},
        {"/api/post", {{"hwnd", -1}, {"msg", WM_CLOSE}}, "hwnd must be a whole number from 0"},
        {"/api/tap", json::array({1, 2}), "the body must be a JSON object"},
    };
    for (const Case& c : cases) {
        json r = d.post(c.path, c.body);
        EXPECT_EQ(r.value("error", ""), c.error) << c.path << " " << c.body.dump();
    }
    // A query's parameters are read as their fields' types, the same way.
    const std::pair<const char*, const char*> queries[] = {
        {"/api/events?since=abc", "since must be a whole number from 0"},
        {"/api/events?since=-1", "since must be a whole number from 0"},
        {"/api/window", "window needs hwnd (a whole number from 0)"},
        {"/api/window?hwnd=0x10004", "hwnd must be a whole number from 0"},
        {"/api/spy?id=1&wait=soon", "wait must be a whole number"},
    };
    for (const auto& [path, error] : queries) {
        std::string body;
        EXPECT_EQ(d.rawGet(path, d.token(), &body), 400) << path;
        EXPECT_EQ(json::parse(body, nullptr, false).value("error", ""), error) << path;
    }
}

// While 200 clients without the token hold connections open, sending a
// byte at a time, the page still loads and its socket still opens.
TEST(WebServer, SlowClientsWithoutTheTokenCannotLockOutThePage) {
    TestDevice d;
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 200; ++i) slow.push_back(std::make_unique<Connection>(d.port(), "G"));
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->send("E");  // each keeps trickling (a closed one fails quietly)
        Connection page(d.port(), "GET /?token=" + d.token() + " HTTP/1.1\r\n" + host(d.port()) + "\r\n");
        ASSERT_TRUE(page.ok()) << round;
        EXPECT_EQ(page.readAnswer(), "HTTP/1.1 200 OK") << round;
        Connection socket(d.port(), socketRequest(d.port(), "/api/ws?token=" + d.token()));
        ASSERT_TRUE(socket.ok()) << round;
        ASSERT_EQ(socket.openSocket(), "HTTP/1.1 101 Switching Protocols") << round;
        EXPECT_TRUE(socket.nextMessage().contains("screen")) << round;
        for (int i = 0; i < 50; ++i) slow.push_back(std::make_unique<Connection>(d.port(), "G"));
    }
}

// Many clients with the token at once, each on its kept-alive connection:
// every request is answered.
TEST(WebServer, ManyClientsWithTheTokenAtOnceGetNoErrors) {
    TestDevice d;
    constexpr int kClients = 200, kRequests = 25;
    std::atomic<int> ok{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            cectl::HttpConnection c(d.port(), 30);
            c.setDefaultHeaders({{"X-CE-Token", d.token()}});
            for (int n = 0; n < kRequests; ++n) {
                cectl::HttpReply r;
                std::string error;
                if (!c.get(n % 2 ? "/api/screen" : "/api/ticks", r, error))
                    errors[i] = error;
                else if (r.status != 200)
                    errors[i] = "status " + std::to_string(r.status);
                else
                    ++ok;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok.load(), kClients * kRequests);
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(errors[i], "") << "client " << i;
}

// One client holding every place it can (600 polls of the screen held, and
// the 32 spies the device keeps, on windows that have ended and never read)
// shuts nobody out: the page loads, gets its screen and starts a spy as it
// does, and cectl ps answers. A held poll (or ping) that gives its place up
// is answered and closed, not left hanging.
TEST(WebServer, OneClientHoldingEveryPlaceShutsOutNeitherThePageNorCectl) {
    constexpr int kPolls = 600, kSpies = 32;
    // Each poll is a descriptor here and one in the device, which inherits this limit.
    rlimit fds{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &fds), 0);
    if (fds.rlim_cur < 4 * kPolls) {
        fds.rlim_cur = std::min<rlim_t>(fds.rlim_max, 4 * kPolls);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fds), 0);
    }
    ASSERT_GE(fds.rlim_cur, rlim_t(2 * kPolls + 200)) << "too few file descriptors for this test";
    TestDevice d;
    std::string port = std::to_string(d.port());
    Probe p = d.launchProbe("crowd");
    std::vector<std::string> make, destroy;
    for (int i = 0; i < kSpies; ++i) make.push_back("popup|gone " + std::to_string(i));
    for (const std::string& made : d.script(p, make)) {
        std::string handle = made.substr(made.rfind(' ') + 1);
        json spy = d.post("/api/spy", {{"hwnd", std::stoul(handle, nullptr, 16)}, {"lease", 600000}});
        ASSERT_TRUE(spy.contains("id")) << spy.dump();
        destroy.push_back("destroy|" + handle);
    }
    d.script(p, destroy);
    ASSERT_TRUE(d.post("/api/ping", {{"hwnd", p.hwnd}, {"timeout", 10000}}).value("answered", false));
    // Held first of all: a ping of a program that answers nothing, for 30 s.
    Probe busy = hungProbe(d);
    ASSERT_NE(busy.hwnd, 0u);
    Connection ping(d.port(), postRequest(d, "/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 30000}}));
    ASSERT_TRUE(ping.ok());

    std::string version = std::to_string(d.screen()["version"].get<uint64_t>());
    std::vector<std::unique_ptr<Connection>> polls;
    for (int i = 0; i < kPolls; ++i) {
        // The page's kind and the plain kind, each held up to 25 s.
        std::string query = i % 2 ? "delta=1&since=" + version : "since=" + version + "&wait=25000";
        polls.push_back(std::make_unique<Connection>(d.port(), getRequest(d, "/api/screen?" + query)));
        ASSERT_TRUE(polls.back()->ok()) << "poll " << i;
    }

    std::string cookie = "Cookie: ce_token=" + d.token() + "\r\n";
    Connection page(d.port(), "GET /?token=" + d.token() + " HTTP/1.1\r\n" + host(d.port()) + "\r\n");
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.readAnswer(), "HTTP/1.1 200 OK");
    Connection screen(d.port(), rawRequest("GET", "/api/screen?delta=1", host(d.port()) + cookie));
    std::string body;
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(screen.readAnswer(nullptr, &body), "HTTP/1.1 200 OK");
    EXPECT_TRUE(json::parse(body, nullptr, false).contains("screen")) << body.substr(0, 200);
    Connection spy(d.port(), rawRequest("POST", "/api/spy",
                                        host(d.port()) + cookie + "Origin: http://127.0.0.1:" + port +
                                            "\r\nContent-Type: application/json\r\n",
                                        json({{"hwnd", p.hwnd}, {"children", false}}).dump()));
    ASSERT_TRUE(spy.ok());
    EXPECT_EQ(spy.readAnswer(nullptr, &body), "HTTP/1.1 200 OK") << body;
    EXPECT_TRUE(json::parse(body, nullptr, false).contains("id")) << body;
    std::string out;
    EXPECT_EQ(runCectl(d, "ps", &out), 0) << out;
    EXPECT_NE(out.find("probe"), std::string::npos) << out;

    // The ping and the first poll gave their places up long ago: each a
    // whole answer (the ping's: no answer yet, well before its 30 s), then
    // the end.
    for (Connection* held : {&ping, polls.front().get()}) {
        std::string head;
        EXPECT_EQ(held->readAnswer(&head, &body), "HTTP/1.1 200 OK");
        EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos) << head;
        EXPECT_TRUE(held->seesEnd());
        if (held == &ping) {
            json answer = json::parse(body, nullptr, false);
            EXPECT_EQ(answer.value("answered", true), false) << body;
            EXPECT_EQ(answer.value("hurried", false), true) << "cut short, it gives no verdict: " << body;
            EXPECT_LT(answer.value("ms", 30000), 30000) << body;
        }
    }
}

}  // namespace web_suite
