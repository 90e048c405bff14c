// web.cpp: the screen page and the automation interface, HTTP and JSON on
// loopback. The interface's routes are defined once (common/apiroutes.h);
// here each has its function. Before any request reaches a function, on the
// server's thread: the Host must be this device's address (no DNS
// rebinding), the request must carry the device's token (header, query or
// the page's cookie), and a request that changes anything must come from no
// page or the device's own, with a JSON body. The functions run device work
// on the device's loop.
#include "device/web.h"
#include <zlib.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include "common/apifields.h"
#include "common/casefold.h"
#include "common/utf.h"
#include "device/httpserver.h"
#include "device/numbers.h"
#include "device/screenfeed.h"
#include "device/web_files.h"

namespace dev {

namespace {

using Request = http::Request;
using Response = http::Response;

// How long a page's poll is held after a change that shows nothing new.
constexpr int kHoldUnchangedMs = 100;
// The longest a screen request waits for a change (its wait, and the page's
// poll and socket) before it is answered with what there is. Every answer of
// /api/screen tells it (X-CE-Wait-Limit, in ms), so that a page can tell a
// held poll from a lost one without a copy of the number.
constexpr int kLongestWaitMs = 25000;

bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// The page's cookie, found by its name among the request's cookies.
std::string cookieToken(const Request& req) {
    std::string all = req.header("Cookie");
    std::string_view cookies = all;
    while (!cookies.empty()) {
        size_t semi = cookies.find(';');
        std::string_view pair = cookies.substr(0, semi);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == "ce_token") {
            std::string_view value = pair.substr(eq + 1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            return std::string(value);
        }
        if (semi == std::string_view::npos) break;
        cookies.remove_prefix(semi + 1);
    }
    return {};
}

const char* mimeOf(const std::string& name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

bool acceptsGzip(const Request& req) {
    std::string a = req.header("Accept-Encoding");
    size_t p = a.find("gzip");
    return p != std::string::npos && a.compare(p, 9, "gzip;q=0") != 0 && a.compare(p, 10, "gzip; q=0") != 0;
}

// The body gzip-compressed (zlib's gzip wrapper); false if zlib fails.
bool gzip(const std::string& in, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, in.size()) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Sets the body, compressed when the client takes gzip and it is worth it
// (the JSON of the page's screen).
void setBody(const Request& req, Response& res, std::string body, const char* type) {
    std::string packed;
    if (body.size() > 256 && acceptsGzip(req) && gzip(body, packed) && packed.size() < body.size()) {
        res.setHeader("Content-Encoding", "gzip");
        body = std::move(packed);
    }
    res.setHeader("Vary", "Accept-Encoding");
    res.setBody(std::move(body), type);
}

void sendJson(const Request& req, Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    setBody(req, res, j.dump(), "application/json; charset=utf-8");
}

void sendJson(Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    // Texts come from programs; anything that is not UTF-8 is shown as U+FFFD rather than failing the answer.
    res.setBody(j.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

json body(const Request& req) {
    json j = json::parse(req.body, nullptr, false);
    return j.is_object() ? j : json::object();
}

template <class T>
std::optional<T> field(const json& j, const char* name) {
    if (!j.contains(name)) return std::nullopt;
    const json& v = j[name];
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) return v.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) return v.get<bool>();
    } else {
        return wholeNumber<T>(v);
    }
    return std::nullopt;
}

// ---- the routes: one function per request, the table below ----------------

// What a route's function works with.
struct Api {
    Device& d;
    ScreenFeed& feed;  // the page's screen answers
    // The page's files gzip-compressed, made at their first request (null
    // where compressing does not make them smaller).
    std::mutex packedMu{};
    std::map<std::string, std::shared_ptr<const std::string>> packed{};
    std::atomic<int> port{0};  // the server's, once listening
};

// Whether the request carries the device's token: the X-CE-Token header, the
// token parameter, a bearer authorisation or the page's cookie.
bool hasToken(const Device& d, const Request& req) {
    std::string given = req.header("X-CE-Token");
    if (given.empty() && req.hasParam("token")) given = req.param("token");
    if (given.empty()) {
        std::string auth = req.header("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) given = auth.substr(7);
    }
    if (given.empty()) given = cookieToken(req);
    return constantTimeEquals(given, d.token());
}

// One of the page's files; the address that carries the token sets the cookie.
void serveFile(Api& a, const std::string& name, const Request& req, Response& res) {
    for (const EmbeddedFile* f = kWebFiles; f->name; ++f) {
        if (name != f->name) continue;
        // Compressed once and kept, and sent from where it is kept.
        auto body = std::make_shared<const std::string>(reinterpret_cast<const char*>(f->data), f->size);
        if (acceptsGzip(req)) {
            std::lock_guard<std::mutex> lock(a.packedMu);
            auto it = a.packed.find(name);
            if (it == a.packed.end()) {
                std::string z;
                auto packed = gzip(*body, z) && z.size() < body->size()
                                  ? std::make_shared<const std::string>(std::move(z))
                                  : nullptr;
                it = a.packed.emplace(name, std::move(packed)).first;
            }
            if (it->second) {
                body = it->second;
                res.setHeader("Content-Encoding", "gzip");
            }
        }
        res.setHeader("Vary", "Accept-Encoding");
        res.setHeader("Content-Type", mimeOf(name));
        res.sharedBody = std::move(body);
        res.setHeader("Cache-Control", "no-store");
        if (req.hasParam("token"))
            res.setHeader("Set-Cookie", "ce_token=" + a.d.token() + "; HttpOnly; SameSite=Strict; Path=/");
        return;
    }
    res.status = 404;
}

void getPage(Api& a, const Request& req, Response& res) { serveFile(a, "index.html", req, res); }

void getPageFile(Api& a, const Request& req, Response& res) { serveFile(a, req.path.substr(1), req, res); }

using Clock = std::chrono::steady_clock;

// The page's answer once the screen differs from version `since` (or at
// `until`, or once `cancel` is set), against the screen `base` it has. A
// change the page's screen already shows (an input's own version step, a
// report of an unchanged control) is held back a little while: the visible
// change an input causes usually follows within milliseconds and then goes
// out alone, saving the page a round trip and a redraw.
// The screen, copied on the loop and described here.
json describeScreen(Device& d) {
    auto snap = d.runOnLoop([&d] { return d.automation().snapshot(); });
    return Automation::describe(*snap);
}

json screenAnswer(Api& a, uint64_t since, const std::string& base, Clock::time_point until,
                  const std::atomic<bool>* cancel) {
    Device& d = a.d;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(since, static_cast<int>(std::max<long long>(0, left.count())), cancel);
        bool moved = d.screenVersion() != since && !d.stopping() && !(cancel && *cancel);
        json screen = describeScreen(d);
        json answer = moved ? a.feed.answerIfChanged(screen, base) : a.feed.answer(screen, base);
        if (!answer.is_null()) return answer;
        since = screen.value("version", since);
        until = std::min(until, Clock::now() + std::chrono::milliseconds(kHoldUnchangedMs));
    }
}

// The screen, at once or (with since) once it differs from that version.
// The page asks for what changed since the screen it has (delta=1, base=its
// id), icons by hash; everyone else gets the whole screen.
void getScreen(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    res.setHeader("X-CE-Wait-Limit", std::to_string(kLongestWaitMs));
    bool delta = req.hasParam("delta");
    std::string base = req.param("base");
    if (!req.hasParam("since")) {
        json screen = describeScreen(d);
        return sendJson(req, res, delta ? a.feed.answer(screen, base) : screen);
    }
    uint64_t since = 0;
    try {
        since = std::stoull(req.param("since"));
    } catch (...) {
    }
    int waitMs = kLongestWaitMs;
    if (req.hasParam("wait")) {
        try {
            waitMs = std::clamp(std::stoi(req.param("wait")), 0, kLongestWaitMs);
        } catch (...) {
        }
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    if (!delta) {
        d.waitForChange(since, waitMs);
        return sendJson(req, res, describeScreen(d));
    }
    sendJson(req, res, screenAnswer(a, since, base, until, nullptr));
}

// One window with its styles by name (the page's inspector).
void getWindow(Api& a, const Request& req, Response& res) {
    std::string given = req.param("hwnd");
    uint32_t hwnd = 0;
    auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), hwnd);
    if (ec != std::errc() || end != given.data() + given.size())
        return sendJson(res, {{"error", "window needs hwnd, a window's handle"}});
    sendJson(req, res, a.d.runOnLoop([&] { return a.d.automation().window(hwnd); }));
}

void getEvents(Api& a, const Request& req, Response& res) {
    uint64_t since = 0;
    try {
        if (req.hasParam("since")) since = std::stoull(req.param("since"));
    } catch (...) {
    }
    sendJson(res, a.d.runOnLoop([&] { return a.d.journal().since(since); }));
}

void postTap(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto x = field<int>(b, "x"), y = field<int>(b, "y");
    if (!x || !y) return sendJson(res, {{"error", "tap needs x and y"}});
    bool right = field<std::string>(b, "button").value_or("") == "right";
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().tap(*x, *y, right); }));
}

void postKey(Api& a, const Request& req, Response& res) {
    auto k = field<std::string>(body(req), "key");
    if (!k) return sendJson(res, {{"error", "key needs a name"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().key(*k); }));
}

void postPress(Api& a, const Request& req, Response& res) {
    auto t = field<std::string>(body(req), "text");
    if (!t) return sendJson(res, {{"error", "press needs a text"}});
    std::u16string text = ce::utf8ToUtf16(*t);
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().press(text); }));
}

void postTrayTap(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto i = field<int>(b, "index");
    if (!i) return sendJson(res, {{"error", "tray-tap needs an index"}});
    bool right = field<bool>(b, "right").value_or(false), twice = field<bool>(b, "double").value_or(false);
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().trayTap(*i, right, twice); }));
}

void postLaunch(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto p = field<std::string>(b, "path");
    if (!p) return sendJson(res, {{"error", "launch needs a device path"}});
    std::u16string path = ce::utf8ToUtf16(*p), args = ce::utf8ToUtf16(field<std::string>(b, "args").value_or(""));
    sendJson(res, a.d.runOnLoop([&] { return a.d.processes().launch(path, args); }));
}

void getProcesses(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.processes().describe(a.d.timers().all()); }));
}

void postMessage(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    auto m = field<uint32_t>(b, "msg");
    auto wp = field<uint64_t>(b, "wparam");
    auto lp = field<int64_t>(b, "lparam");
    if (!h || !m) return sendJson(res, {{"error", "post needs hwnd and msg"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().post(*h, *m, wp.value_or(0), lp.value_or(0)); }));
}

// Whether the window's program still takes sent messages, within the timeout.
void postPing(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    int timeoutMs = std::clamp(field<int>(b, "timeout").value_or(5000), 0, 30000);
    if (!h) return sendJson(res, {{"error", "ping needs hwnd"}});
    json started = d.runOnLoop([&] { return d.sends().ping(*h); });
    if (started.contains("error")) return sendJson(res, started);
    uint32_t call = started["call"].get<uint32_t>();
    auto begin = std::chrono::steady_clock::now();
    auto deadline = begin + std::chrono::milliseconds(timeoutMs);
    int state = 0;
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool late = std::chrono::steady_clock::now() >= deadline;
        state = d.runOnLoop([&] { return d.sends().pingState(call, late); });
        if (state != 0 || late || d.stopping()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())));
    }
    long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    sendJson(res, {{"answered", state == 1}, {"ended", state == -1}, {"ms", ms}});
}

void getTicks(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.timers().ticksJson(); }));
}

void postTicks(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto set = field<int64_t>(b, "set"), adv = field<int64_t>(b, "advance");
    auto hold = field<bool>(b, "hold");
    if ((b.contains("set") && !set) || (b.contains("advance") && !adv))
        return sendJson(res, {{"error", "ticks: set and advance take a whole number of milliseconds"}});
    if (b.contains("hold") && !hold) return sendJson(res, {{"error", "ticks: hold is true or false"}});
    if (!set && !adv && !hold) return sendJson(res, {{"error", "ticks needs set, advance or hold"}});
    sendJson(res, d.runOnLoop([&] {
        TimerQueue& clock = d.timers();
        if (hold) clock.holdTicks(*hold);
        json r = set ? clock.setTicks(*set) : clock.ticksJson();
        if (adv && !r.contains("error")) r = clock.advanceTicks(*adv);
        return r;
    }));
}

void getMemory(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().memoryJson(); }));
}

void postMemory(Api& a, const Request& req, Response& res) {
    json b = body(req);
    if (!b.is_object()) return sendJson(res, {{"error", "memory needs an object of figures"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().setMemory(b); }));
}

void postSnapshot(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto count = field<uint32_t>(b, "fail"), error = field<uint32_t>(b, "error");
    if (!count) return sendJson(res, {{"error", "snapshot needs fail (a count) and error (a Win32 error number)"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().failSnapshots(*count, error.value_or(0)); }));
}

void getRegistry(Api& a, const Request& req, Response& res) {
    std::u16string path = ce::utf8ToUtf16(req.param("path"));
    std::u16string name = ce::utf8ToUtf16(req.param("name"));
    sendJson(res, a.d.runOnLoop([&] { return a.d.registry().getAt(path, name); }));
}

void postRegistry(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto op = field<std::string>(b, "op");
    auto path = field<std::string>(b, "path");
    if (!op || !path) return sendJson(res, {{"error", "reg needs op and path"}});
    std::u16string p = ce::utf8ToUtf16(*path);
    std::optional<std::u16string> name;
    if (auto n = field<std::string>(b, "name")) name = ce::utf8ToUtf16(*n);
    if (*op == "set") {
        json value = b.contains("value") ? b["value"] : json(nullptr);
        std::string type = field<std::string>(b, "type").value_or("sz");
        return sendJson(res, d.runOnLoop([&] { return d.registry().setAt(p, name.value_or(u""), value, type); }));
    }
    if (*op == "delete") return sendJson(res, d.runOnLoop([&] { return d.registry().deleteAt(p, name); }));
    sendJson(res, {{"error", "op must be set or delete"}});
}

// A spy on a window's messages: started, read (a long poll with since and
// wait, like the screen's), stopped. Reading renews its lease.
void postSpy(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    if (!h) return sendJson(res, {{"error", "spy needs hwnd"}});
    bool children = field<bool>(b, "children").value_or(false);
    int lease = field<int>(b, "lease").value_or(Spies::kDefaultLeaseMs);
    sendJson(res, a.d.runOnLoop([&] { return a.d.spies().start(*h, children, lease); }));
}

void getSpy(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    uint64_t id = 0, since = 0;
    int waitMs = 0;
    try {
        id = std::stoull(req.param("id"));
        if (req.hasParam("since")) since = std::stoull(req.param("since"));
        if (req.hasParam("wait")) waitMs = std::clamp(std::stoi(req.param("wait")), 0, 25000);
    } catch (...) {
        return sendJson(res, {{"error", "spy takes id, since and wait as whole numbers"}});
    }
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    auto waiter = std::make_shared<std::atomic<bool>>(false);
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool last = Clock::now() >= until || d.stopping();
        json answer = d.runOnLoop([&] { return d.spies().read(id, since, last ? nullptr : waiter); });
        if (last || answer.contains("error") || !answer["records"].empty() || answer["ended"].get<bool>())
            return sendJson(res, answer);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())), waiter.get());
    }
}

void postSpyStop(Api& a, const Request& req, Response& res) {
    auto id = field<uint64_t>(body(req), "id");
    if (!id) return sendJson(res, {{"error", "spy-stop needs id"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.spies().stop(*id); }));
}

// ---- the page's WebSocket ----------------------------------------------------

// The input a page sends over its socket, run as the POST route of that name.
struct SocketInput {
    const char* op;
    void (*answer)(Api&, const Request&, Response&);
};

const SocketInput kSocketInputs[] = {
    {"tap", postTap}, {"key", postKey}, {"press", postPress}, {"tray-tap", postTrayTap}};

// One input message: {"op": "tap"|"key"|"press"|"tray-tap", and the POST
// route's fields}. The reply: {"input": op, "result": the route's answer},
// or {"input": op, "error": why} when it failed.
json runSocketInput(Api& a, const std::string& message) {
    json m = json::parse(message, nullptr, false);
    std::string op = m.is_object() ? field<std::string>(m, "op").value_or("") : "";
    json reply = {{"input", op}};
    const SocketInput* input = nullptr;
    for (const SocketInput& i : kSocketInputs)
        if (op == i.op) input = &i;
    if (!input) {
        reply["error"] = m.is_object() ? "no such input: " + op : std::string("an input is a JSON object");
        return reply;
    }
    Request req;
    req.method = "POST";
    req.path = std::string("/api/") + input->op;
    req.body = message;
    Response res;
    try {
        input->answer(a, req, res);
    } catch (...) {
        res.status = 500;
    }
    json b = json::parse(res.body, nullptr, false);
    if (res.status != 200)
        reply["error"] = b.is_object() && b.contains("error") ? b["error"] : json("HTTP " + std::to_string(res.status));
    else if (!b.is_discarded())
        reply["result"] = std::move(b);
    return reply;
}

// An open socket: its reading runs the page's input in order on this
// thread; a second thread pushes the page's screen answers as the screen
// changes (the answers of /api/screen?delta=1, each against the one before).
void runSocket(Api& a, http::WebSocket& sock) {
    Device& d = a.d;
    std::atomic<bool> ended{false};
    auto push = [&] {
        // No version is all ones: the first answer is the whole screen at once.
        uint64_t since = ~uint64_t(0);
        std::string base;
        while (!ended && !d.stopping()) {
            json answer =
                screenAnswer(a, since, base, Clock::now() + std::chrono::milliseconds(kLongestWaitMs), &ended);
            if (ended || d.stopping()) break;
            since = answer.value("version", since);
            if (answer.contains("patch") && answer["patch"].empty()) continue;  // nothing changed
            if (!sock.send(answer.dump(-1, ' ', false, json::error_handler_t::replace))) break;
            base = answer.value("id", std::string());
        }
    };
    std::thread pusher;
    try {
        pusher = std::thread(push);
    } catch (...) {
        sock.close(1001);  // going away: no thread to push with
        return;
    }
    std::string message;
    while (sock.receive(message)) {
        json reply;
        try {
            reply = runSocketInput(a, message);
        } catch (...) {
            reply = {{"error", "the input failed"}};
        }
        if (!sock.send(reply.dump(-1, ' ', false, json::error_handler_t::replace))) break;
    }
    ended = true;
    d.wakeWaiters();
    pusher.join();
}

std::string portText(const Api& a) { return std::to_string(a.port.load()); }

// Whether the request was sent to this device's own address: a page of a
// name that merely resolves to 127.0.0.1 (DNS rebinding) is refused.
bool ownHost(const Api& a, const Request& req) {
    std::string host = req.header("Host"), port = portText(a);
    return host == "127.0.0.1:" + port || host == "localhost:" + port || host == "[::1]:" + port;
}

// Whether a page of this origin may change anything: only the device's own
// page. No Origin: not a browser's page (cectl, the tests).
bool ownOrigin(const Api& a, const Request& req) {
    if (!req.hasHeader("Origin")) return true;
    std::string origin = req.header("Origin"), port = portText(a);
    return origin == "http://127.0.0.1:" + port || origin == "http://localhost:" + port ||
           origin == "http://[::1]:" + port;
}

// Whether the body is declared JSON (a browser sends text/plain, a form's
// types and no type at all to another site without asking first).
bool jsonBody(const Request& req) {
    std::string type = req.header("Content-Type");
    std::string media = type.substr(0, type.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.pop_back();
    return ce::asciiEqualNoCase(media, "application/json");
}

void refuse(Response& res, int status, const std::string& why) {
    res.status = status;
    res.setBody(json({{"error", why}}).dump(), "application/json; charset=utf-8");
}

// Every request, on the server's thread, before it may take a handler.
bool admit(Api& a, const Request& req, Response& res) {
    if (!ownHost(a, req)) {
        refuse(res, 421,
               "this device answers only at 127.0.0.1:" + portText(a) + ", localhost:" + portText(a) +
                   " or [::1]:" + portText(a));
        return false;
    }
    if (!hasToken(a.d, req)) {
        refuse(res, 403, "this device answers only with its token");
        return false;
    }
    bool reads = req.method == "GET" || req.method == "HEAD";
    bool changes = !reads || req.path == "/api/ws";
    if (changes && !ownOrigin(a, req)) {
        refuse(res, 403,
               req.path == "/api/ws" ? "this device takes a WebSocket only from its own page"
                                     : "this device takes changes only from its own page");
        return false;
    }
    // (A path that takes no POST is answered 405 by its route instead.)
    if (req.method == "POST" && ce::api::findRoute(ce::api::Method::Post, req.path) && !jsonBody(req)) {
        refuse(res, 415, "this device takes only application/json bodies");
        return false;
    }
    return true;
}

void getSocket(Api& a, const Request&, Response& res) {
    res.status = 101;
    res.websocket = [&a](http::WebSocket& sock) { runSocket(a, sock); };
}

// A page file's address: "/" and a name of letters, digits, '_' and '-'
// with the extension .js, .css or .html.
bool isPageFile(const std::string& path) {
    size_t dot = path.rfind('.');
    if (path.size() < 2 || path[0] != '/' || dot == std::string::npos || dot < 2) return false;
    for (size_t i = 1; i < dot; ++i) {
        char c = path[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    std::string ext = path.substr(dot);
    return ext == ".js" || ext == ".css" || ext == ".html";
}

using ce::api::Method;

// The function of each route of the interface (common/apiroutes.h).
struct RouteFunction {
    Method method;
    const char* path;
    void (*answer)(Api&, const Request&, Response&);
};

const RouteFunction kFunctions[] = {
    {Method::Get, "/api/screen", getScreen},
    {Method::Get, "/api/events", getEvents},
    {Method::Post, "/api/tap", postTap},
    {Method::Post, "/api/key", postKey},
    {Method::Post, "/api/press", postPress},
    {Method::Post, "/api/tray-tap", postTrayTap},
    {Method::Post, "/api/launch", postLaunch},
    {Method::Get, "/api/ps", getProcesses},
    {Method::Post, "/api/post", postMessage},
    {Method::Post, "/api/ping", postPing},
    {Method::Get, "/api/ticks", getTicks},
    {Method::Post, "/api/ticks", postTicks},
    {Method::Get, "/api/memory", getMemory},
    {Method::Post, "/api/memory", postMemory},
    {Method::Post, "/api/snapshot", postSnapshot},
    {Method::Get, "/api/reg", getRegistry},
    {Method::Post, "/api/reg", postRegistry},
    {Method::Get, "/api/window", getWindow},
    {Method::Post, "/api/spy", postSpy},
    {Method::Get, "/api/spy", getSpy},
    {Method::Post, "/api/spy-stop", postSpyStop},
};

// The page's own addresses, which are not part of the interface.
const RouteFunction kPageRoutes[] = {
    {Method::Get, "/", getPage},
    {Method::Get, "/api/ws", getSocket},
};

const RouteFunction* functionOf(Method m, const std::string& path) {
    for (const RouteFunction& f : kFunctions)
        if (f.method == m && path == f.path) return &f;
    for (const RouteFunction& f : kPageRoutes)
        if (f.method == m && path == f.path) return &f;
    return nullptr;
}

// What is wrong with a request's fields by the route's definition ("" when
// nothing): a POST body that is not a JSON object, a field of the wrong type,
// or a required one missing. Fields the route does not define are left alone.
std::string fieldProblem(Method m, const Request& req) {
    json body;
    if (m == Method::Post) {
        body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        if (!body.is_object()) return "the body must be a JSON object";
    }
    for (const ce::api::Route& r : ce::api::kRoutes) {
        if (r.method != m || req.path != r.path) continue;
        for (const ce::api::Field& f : r.fields) {
            if (f.cli == ce::api::Cli::Select) continue;
            bool present = m == Method::Post ? body.contains(f.name) : req.hasParam(f.name);
            if (!present) {
                if (f.required)
                    return std::string(r.path + 5) + " needs " + f.name + " (" + ce::api::typeName(f.type) + ")";
                continue;
            }
            if (m == Method::Post && !body[f.name].is_null() && !ce::api::hasType(body[f.name], f.type))
                return std::string(f.name) + " must be " + ce::api::typeName(f.type);
        }
    }
    return {};
}

// The request's route and its function: 404 for an unknown path, 405 with
// the methods the path takes for another method.
void answer(Api& api, const Request& req, Response& res) {
    // HEAD is answered as GET; the server leaves the body out.
    bool known = req.method == "GET" || req.method == "HEAD" || req.method == "POST";
    Method method = req.method == "POST" ? Method::Post : Method::Get;
    if (known) {
        if (const RouteFunction* f = functionOf(method, req.path)) {
            std::string problem = fieldProblem(method, req);
            if (!problem.empty()) return sendJson(res, {{"error", problem}});
            return f->answer(api, req, res);
        }
        if (method == Method::Get && isPageFile(req.path)) return getPageFile(api, req, res);
    }
    std::string allowed;
    for (Method m : {Method::Get, Method::Post}) {
        if (!functionOf(m, req.path) && !(m == Method::Get && isPageFile(req.path))) continue;
        allowed += allowed.empty() ? "" : ", ";
        allowed += m == Method::Get ? "GET, HEAD" : "POST";
    }
    if (allowed.empty()) {
        res.status = 404;
        return;
    }
    res.status = 405;
    res.setHeader("Allow", allowed);
}

}  // namespace

struct WebServer::Impl {
    explicit Impl(Device& d)
        : api{d, feed},
          server([this](const Request& req, Response& res) { answer(api, req, res); }, http::Limits{},
                 [this](const Request& req, Response& res) { return admit(api, req, res); }) {}
    ScreenFeed feed;
    Api api;
    // The page keeps one connection for its polls and one for its input,
    // kept alive: closing them would add a connection set-up to taps. No
    // request of this interface needs a body over 1 MB.
    http::Server server;
};

WebServer::WebServer(Device& d) : device_(d), impl_(std::make_unique<Impl>(d)) {}
WebServer::~WebServer() { stop(); }

std::vector<std::string> apiRouteProblems() {
    std::vector<std::string> problems;
    for (const ce::api::Route& r : ce::api::kRoutes) {
        bool served = false;
        for (const RouteFunction& f : kFunctions) served |= f.method == r.method && std::string_view(f.path) == r.path;
        if (!served) problems.push_back(std::string(ce::api::methodName(r.method)) + " " + r.path + " has no function");
    }
    for (const RouteFunction& f : kFunctions)
        if (!ce::api::findRoute(f.method, f.path))
            problems.push_back(std::string(ce::api::methodName(f.method)) + " " + f.path + " is not defined");
    return problems;
}

bool WebServer::start(int port, std::string& error) {
    if (auto problems = apiRouteProblems(); !problems.empty()) {
        error = "the automation interface is incomplete: " + problems.front();
        return false;
    }
    if (!impl_->server.start(port, error)) return false;
    port_ = impl_->server.port();
    impl_->api.port = port_;
    return true;
}

void WebServer::stop() { impl_->server.stop(); }

}  // namespace dev
