// Fuzz rounds against a real device. The protocol round starts fuzzprog
// (a program that speaks the protocol itself) again and again with random
// and mutated frames; the HTTP rounds send random requests to every route,
// and malformed bytes (bad request lines, huge heads, cut bodies) to the server.
// Beside them a well-behaved program (the probe) keeps working. After each
// step the device must still answer, keep its file descriptors and memory
// bounded, and the probe must still run its scripts.
//
// The size of a round comes from the environment: FUZZ_FRAMES (protocol
// frames, default 20000), FUZZ_REQUESTS (HTTP requests, default 2000) and
// FUZZ_SEED (default 1). A long round: tests/fuzz/long-round.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include "harness.h"
#include "loopback_http.h"
#include "protocol/protocol.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace {

unsigned long long envNumber(const char* name, unsigned long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

size_t fdCount(int pid) {
    size_t n = 0;
    if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

long long rssKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

// What a round watches: the device answers, its descriptors and memory stay
// bounded, and the well-behaved probe still runs a script.
struct Watch {
    TestDevice& d;
    Probe probe;
    size_t baseFds = 0;
    long long midRss = -1, peakRss = 0;
    int checks = 0;

    Watch(TestDevice& dev, Probe p) : d(dev), probe(std::move(p)) { baseFds = fdCount(d.hostPid()); }

    void check(const std::string& where, bool runProbe) {
        ++checks;
        json ps = d.get("/api/ps");  // the device answers
        ASSERT_TRUE(ps.contains("processes")) << where;
        // One descriptor per connected program at most, besides the device's own.
        size_t running = 0;
        for (auto& p : ps["processes"]) running += p["running"].get<bool>() ? 1 : 0;
        EXPECT_LE(fdCount(d.hostPid()), baseFds + running + 4) << where;
        long long rss = rssKb(d.hostPid());
        peakRss = std::max(peakRss, rss);
        if (runProbe) {
            json me;
            for (auto& p : ps["processes"])
                if (p["pid"].get<uint32_t>() == probe.pid) me = p;
            ASSERT_TRUE(!me.is_null() && me["running"].get<bool>()) << "the well-behaved program ended at " << where;
            auto r = d.script(probe, {"title|still here", "ticks"});
            ASSERT_EQ(r.size(), 2u) << where;
            EXPECT_EQ(r[0], "title 1") << where;
        }
    }
    void middle() { midRss = rssKb(d.hostPid()); }
    void finish() {
        long long end = rssKb(d.hostPid());
        // Growth in the second half of a round means something is kept per input.
        long long slack = std::max<long long>(48 * 1024, midRss / 4);
        EXPECT_LE(end, midRss + slack) << "device memory grew from " << midRss << " kB to " << end << " kB";
        std::printf(
            "[fuzz] checks %d, device memory %lld kB at the middle, %lld kB at the end, %lld kB at most; fds %zu (%zu "
            "at the start)\n",
            checks, midRss, end, peakRss, fdCount(d.hostPid()), baseFds);
    }
};

// A program that breaks the protocol is dropped, and the device's journal
// (as its log) says which request it sent and why it was refused.
TEST(Refusals, ADroppedProgramLeavesItsReason) {
    struct Case {
        const char* kind;
        std::string reason;
    };
    const Case cases[] = {
        {"undecodable", "SetWindowText: the request's 3 bytes are not a SetWindowText request"},
        {"unknown", "operation 150 does not exist"},
        {"oversize", "a frame of " + std::to_string(proto::kMaxPayload + 1) + " bytes, over the limit of " +
                         std::to_string(proto::kMaxPayload) + " (operation " +
                         std::to_string(int(proto::Op::GetTicks)) + ")"},
    };
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_FUZZPROG, d.root() + "/Test/fuzzprog.exe", fs::copy_options::overwrite_existing);
    for (const Case& c : cases) {
        uint32_t pid = d.launch("\\Test\\fuzzprog.exe", std::string("break ") + c.kind);
        EXPECT_EQ(d.waitExit(pid, 20), 0) << c.kind << ": the device kept the connection";
        std::vector<std::string> reasons;
        json journal = d.get("/api/events?since=0");
        for (const json& e : journal["events"])
            if (e["event"] == "program-dropped" && e["pid"] == pid) reasons.push_back(e.value("reason", ""));
        EXPECT_EQ(reasons, std::vector<std::string>{c.reason}) << c.kind;
    }
    EXPECT_TRUE(d.get("/api/ps").contains("processes")) << "the device still answers";
}

TEST(Fuzz, ProtocolFramesFromAProgram) {
    unsigned long long frames = envNumber("FUZZ_FRAMES", 20000), seed = envNumber("FUZZ_SEED", 1);
    const unsigned long long perProgram = 2000;
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_FUZZPROG, d.root() + "/Test/fuzzprog.exe", fs::copy_options::overwrite_existing);
    Watch watch(d, d.launchProbe("steady"));
    unsigned long long sent = 0, replies = 0, programs = 0, dropped = 0, spied = 0, kept = 0;
    // Programs take turns: a clean one talks long, a dirty one is soon dropped.
    bool halfway = false;
    for (unsigned long long i = 0; sent < frames; ++i) {
        unsigned long long s = seed * 1000003ull + i;
        uint32_t pid = d.launch("\\Test\\fuzzprog.exe", std::to_string(s) + " " + std::to_string(perProgram) +
                                                            " avoid=" + std::to_string(watch.probe.hwnd) + "," +
                                                            std::to_string(watch.probe.pid));
        // Its first window is spied on, with its children, so that what it
        // reports is checked and kept, not only counted (it waits for the
        // device to say so before it begins). A program whose greeting was
        // refused makes no window.
        uint32_t window = 0;
        d.waitScreen(
            [&](const json& sc) {
                json w = findWindow(sc, [&](const json& w) { return w["pid"] == pid; });
                if (!w.is_null()) window = w["hwnd"].get<uint32_t>();
                return window != 0;
            },
            5);
        json spy;
        if (window) {
            spy = d.post("/api/spy", {{"hwnd", window}, {"children", true}});
            EXPECT_TRUE(spy.contains("id")) << "fuzzprog " << s << ": " << spy.dump();
        }
        ASSERT_GE(d.waitExit(pid, 120), 0) << "fuzzprog " << s << " did not end";
        if (spy.contains("id")) {
            ++spied;
            std::string id = std::to_string(spy["id"].get<uint64_t>());
            json r = d.get("/api/spy?id=" + id);
            kept += r["records"].size();
            EXPECT_TRUE(r["ended"].get<bool>()) << "its program has ended";
            d.post("/api/spy-stop", {{"id", spy["id"]}});
        }
        std::ifstream out(d.root() + "/fuzz-" + std::to_string(s) + ".out");
        std::string word;
        unsigned long long f = 0, r = 0, dr = 0;
        out >> word >> f >> word >> r >> word >> dr;
        sent += f;
        replies += r;
        dropped += dr;
        ++programs;
        fs::remove(d.root() + "/fuzz-" + std::to_string(s) + ".out");
        watch.check("fuzzprog seed " + std::to_string(s), i % 5 == 4);
        if (HasFatalFailure()) return;
        if (!halfway && sent >= frames / 2) {
            halfway = true;
            watch.middle();
        }
    }
    watch.check("the end", true);
    watch.finish();
    std::printf(
        "[fuzz] protocol: %llu frames from %llu programs (seed %llu), %llu replies, %llu programs dropped for "
        "nonsense; %llu spied on, %llu records kept\n",
        sent, programs, seed, replies, dropped, spied, kept);
    EXPECT_GT(replies, 0u);
    EXPECT_GT(spied, 0u) << "no program's window was spied on";
}

// ---- HTTP ---------------------------------------------------------------------

struct HttpFuzzer {
    std::mt19937_64 rng;
    uint32_t avoidHwnd;
    explicit HttpFuzzer(unsigned long long seed, uint32_t avoid) : rng(seed), avoidHwnd(avoid) {}
    uint64_t pick(uint64_t n) { return n ? rng() % n : 0; }
    bool chance(int p) { return pick(100) < uint64_t(p); }

    json anyValue(int depth = 0) {
        switch (pick(depth > 2 ? 6 : 8)) {
        case 0: return static_cast<int64_t>(rng());
        case 1: return rng();
        case 2: return static_cast<double>(static_cast<int64_t>(rng())) / 7.0;
        case 3: return pick(1000);
        case 4: {
            static const char* s[] = {
                "zz",         "-5",    "0x",       "0xFFFFFFFF", "99999999999999999999", "", "\\Windows\\hello.exe",
                "HKLM\\Fuzz", "Enter", "\xff\xfe", "1e9"};
            return s[pick(11)];
        }
        case 5: return chance(50) ? json(nullptr) : json(chance(50));
        case 6: {
            json a = json::array();
            for (uint64_t i = pick(4); i > 0; --i) a.push_back(anyValue(depth + 1));
            return a;
        }
        default: {
            json o = json::object();
            for (uint64_t i = pick(4); i > 0; --i) o[anyKey()] = anyValue(depth + 1);
            return o;
        }
        }
    }
    std::string anyKey() {
        static const char* keys[] = {"x",    "y",    "button", "key",  "text",    "index",  "right",    "double",
                                     "path", "args", "hwnd",   "msg",  "wparam",  "lparam", "set",      "advance",
                                     "op",   "name", "value",  "type", "timeout", "id",     "children", "lease"};
        return keys[pick(sizeof keys / sizeof keys[0])];
    }
    std::string body() {
        switch (pick(10)) {
        case 0: {
            std::string s(pick(3000), ' ');
            for (auto& c : s) c = static_cast<char>(rng());
            return s;
        }
        case 1: return std::string(pick(2) ? 200000 : 20000, '[');  // deep nesting, unclosed
        case 2: return "{\"x\":" + std::string(400, '9') + "}";
        case 3: return std::string((1u << 20) + 10, 'a');  // over the body limit
        default: {
            json o = json::object();
            for (uint64_t i = 1 + pick(5); i > 0; --i) o[anyKey()] = anyValue();
            if (o.contains("hwnd") && o["hwnd"] == avoidHwnd) o.erase("hwnd");
            if (o.contains("msg") && !o.contains("hwnd")) o.erase("msg");
            std::string s = o.dump(-1, ' ', false, json::error_handler_t::replace);
            if (chance(10) && !s.empty()) s.resize(pick(s.size()));  // cut short
            return s;
        }
        }
    }
    std::string path() {
        static const char* routes[] = {
            "/api/screen", "/api/events", "/api/tap",          "/api/key",   "/api/press",     "/api/tray-tap",
            "/api/launch", "/api/ps",     "/api/post",         "/api/ticks", "/api/reg",       "/api/ping",
            "/",           "/main.js",    "/../../etc/passwd", "/api/",      "/api/screen%00", "/%2e%2e/token",
            "/x.js",       "/api/spy",    "/api/spy-stop",     "/api/window"};
        std::string p = routes[pick(sizeof routes / sizeof routes[0])];
        if (chance(30)) {
            static const char* queries[] = {"?since=",
                                            "?path=HKLM%5Cinit&name=Launch50",
                                            "?since=99999999999999999999999",
                                            "?since=1&wait=0",
                                            "?since=-1&wait=-5",
                                            "?token=",
                                            "?path=%ff%fe&name=",
                                            "?id=1&since=0&wait=50",
                                            "?id=99999999999999999999&wait=x"};
            p += queries[pick(sizeof queries / sizeof queries[0])];
        }
        return p;
    }
};

TEST(Fuzz, HttpRoutes) {
    // A body over the limit is refused before it is all sent: the write fails, and must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    unsigned long long requests = envNumber("FUZZ_REQUESTS", 2000), seed = envNumber("FUZZ_SEED", 1);
    TestDevice d;
    Watch watch(d, d.launchProbe("steady"));
    HttpFuzzer f(seed, watch.probe.hwnd);
    cectl::HttpConnection cli(d.port(), 40);
    std::map<int, unsigned long long> statuses;
    for (unsigned long long i = 0; i < requests; ++i) {
        std::string path = f.path();
        cectl::HttpHeaders h;
        int tok = static_cast<int>(f.pick(10));
        if (tok < 8)
            h.emplace_back("X-CE-Token", d.token());
        else if (tok == 8)
            h.emplace_back("X-CE-Token", d.token().substr(0, d.token().size() - 1) + "x");
        std::string b = f.body();
        cectl::HttpReply r;
        std::string error;
        bool answered;
        if (f.chance(40)) {
            answered = cli.request("GET", path, h, "", r, error);
        } else {
            h.emplace_back("Content-Type", "application/json");
            answered = cli.request(f.chance(90) ? "POST" : "PUT", path, h, b, r, error);
        }
        if (!answered && b.size() > (1u << 20)) {  // refused while it was being sent
            statuses[413]++;
            continue;
        }
        ASSERT_TRUE(answered) << "no answer to request " << i << " " << path << ": " << error << " (seed " << seed
                              << ")";
        statuses[r.status]++;
        EXPECT_LT(r.status, 500) << path << " " << b.substr(0, 200) << " (seed " << seed << ", request " << i << ")";
        if (i % 200 == 199) {
            watch.check("request " + std::to_string(i), true);
            if (HasFatalFailure()) return;
        }
        if (i == requests / 2) watch.middle();
    }
    watch.check("the end", true);
    watch.finish();
    std::string figures;
    for (auto& [status, n] : statuses) figures += " " + std::to_string(status) + ":" + std::to_string(n);
    std::printf("[fuzz] http: %llu requests (seed %llu), statuses%s\n", requests, seed, figures.c_str());
}

// ---- malformed HTTP --------------------------------------------------------------

// Raw bytes to the server: a well-formed request of the interface, mutated.
struct RawHttpFuzzer {
    std::mt19937_64 rng;
    std::string token;
    std::string host;  // the Host line of the device's address
    RawHttpFuzzer(unsigned long long seed, std::string t, int port)
        : rng(seed), token(std::move(t)), host("Host: 127.0.0.1:" + std::to_string(port) + "\r\n") {}
    uint64_t pick(uint64_t n) { return n ? rng() % n : 0; }

    std::string valid() {
        std::string body = "{\"x\":1,\"y\":2}";
        return pick(2) ? "GET /api/ps?since=1 HTTP/1.1\r\n" + host + "X-CE-Token: " + token + "\r\n\r\n"
                       : "POST /api/tap HTTP/1.1\r\n" + host + "X-CE-Token: " + token +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body;
    }
    std::string request() {
        std::string r = valid();
        switch (pick(12)) {
        case 0: {  // bytes flipped
            for (uint64_t i = 1 + pick(8); i > 0; --i) r[pick(r.size())] = static_cast<char>(rng());
            return r;
        }
        case 1: return r.substr(0, pick(r.size()));  // cut anywhere, the body included
        case 2: {                                    // a header line over the head limit
            size_t at = r.find("\r\n") + 2;
            return r.insert(at, "X-Huge: " + std::string(70000 + pick(100000), 'h') + "\r\n");
        }
        case 3: {  // many small headers
            std::string more;
            for (uint64_t i = 500 + pick(3000); i > 0; --i) more += "X-" + std::to_string(i) + ": v\r\n";
            return r.insert(r.find("\r\n") + 2, more);
        }
        case 4: {  // a bad request line
            static const char* lines[] = {"GET\r\n",
                                          "GET / HTTP/1.1 x\r\n",
                                          " / HTTP/1.1\r\n",
                                          "GET /\r\n",
                                          "GET / HTTP/9.9\r\n",
                                          "G\x01T / HTTP/1.1\r\n",
                                          "\x16\x03\x01\x00\xa5\r\n",
                                          "GET /%%%%%%%% HTTP/1.1\r\n",
                                          "GET http://x/ HTTP/1.1\r\n"};
            return r.replace(0, r.find("\r\n") + 2, lines[pick(sizeof lines / sizeof lines[0])]);
        }
        case 5: {  // a length that lies
            size_t at = r.find("Content-Length: ");
            if (at == std::string::npos) return r.insert(r.find("\r\n") + 2, "Content-Length: 999\r\n");
            static const char* lengths[] = {"99",   "-1",  "1e3", "", "99999999999999999999", "18446744073709551616",
                                            "3, 4", "0x10"};
            return r.replace(at + 16, r.find("\r\n", at) - at - 16, lengths[pick(8)]);
        }
        case 6: return r.insert(r.find("\r\n") + 2, "Transfer-Encoding: chunked\r\n");
        case 7: return r + r + r.substr(0, pick(r.size()));  // pipelined, the last one cut
        case 8: {                                            // random bytes
            std::string s(pick(2000), ' ');
            for (auto& c : s) c = static_cast<char>(rng());
            return s;
        }
        case 9: {  // no line ends at all
            return std::string(pick(2) ? 70000 : 2000, 'A');
        }
        case 10: {  // a header folded, a name with a space, a line without a colon
            static const char* bad[] = {"  folded\r\n", "Bad Name: x\r\n", "NoColon\r\n", ": empty\r\n"};
            return r.insert(r.find("\r\n") + 2, bad[pick(4)]);
        }
        default: return r;
        }
    }
};

// Sends the bytes, ends the sending side, and reads until the server ends
// the connection (30 s at most); what came back.
std::string exchange(int port, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval tv{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string in;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        // The server may refuse before all is sent; what it answered is still read.
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[65536];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, size_t(n));
    }
    ::close(fd);
    return in;
}

TEST(Fuzz, MalformedHttp) {
    ::signal(SIGPIPE, SIG_IGN);
    unsigned long long requests = envNumber("FUZZ_REQUESTS", 2000) / 4, seed = envNumber("FUZZ_SEED", 1);
    TestDevice d;
    Watch watch(d, d.launchProbe("steady"));
    RawHttpFuzzer f(seed, d.token(), d.port());
    std::map<std::string, unsigned long long> statuses;
    for (unsigned long long i = 0; i < requests; ++i) {
        std::string bytes = f.request();
        std::string answer = exchange(d.port(), bytes);
        // Every answer is HTTP: a refusal of the request (4xx, or 501 and
        // 505 for a framing or version it does not take), or a route's answer
        // to a request the mutation left whole. A 500 would be a route failing
        // on what got past the parser; a 503 connections left open.
        std::string code = answer.size() >= 12 ? answer.substr(9, 3) : "";
        statuses[answer.empty() ? "none" : code]++;
        if (!answer.empty()) {
            EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << "request " << i << " (seed " << seed << ")";
            EXPECT_TRUE(code == "200" || (code >= "400" && code < "500") || code == "501" || code == "505")
                << answer.substr(0, answer.find("\r\n")) << " to request " << i << " (seed " << seed << ")";
        }
        if (i % 100 == 99) {
            watch.check("malformed request " + std::to_string(i), true);
            if (HasFatalFailure()) return;
        }
        if (i == requests / 2) watch.middle();
    }
    watch.check("the end", true);
    watch.finish();
    std::string figures;
    for (auto& [status, n] : statuses) figures += " " + status + ":" + std::to_string(n);
    std::printf("[fuzz] malformed http: %llu requests (seed %llu), statuses%s\n", requests, seed, figures.c_str());
}

}  // namespace
