// web.cpp: the screen page and the automation interface, HTTP and JSON on
// loopback. The routes are a table (method, path, function); every request
// must carry the device's token (header, query or the page's cookie), checked
// once before routing; the functions run device work on the device's loop.
#include "device/web.h"
#include <dirent.h>
#include "common/http_lib.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include "common/utf.h"
#include "device/numbers.h"
#include "device/screenfeed.h"
#include "device/web_files.h"

namespace dev {

namespace {

// How long a page's poll is held after a change that shows nothing new.
constexpr int kHoldUnchangedMs = 100;

bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

std::string cookieToken(const httplib::Request& req) {
    std::string cookies = req.get_header_value("Cookie");
    size_t p = cookies.find("ce_token=");
    if (p == std::string::npos) return {};
    size_t end = cookies.find(';', p);
    return cookies.substr(p + 9, end == std::string::npos ? std::string::npos : end - p - 9);
}

const char* mimeOf(const std::string& name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

bool acceptsGzip(const httplib::Request& req) {
    std::string a = req.get_header_value("Accept-Encoding");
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
// (JSON with its charset, which the HTTP library leaves as it is).
void setBody(const httplib::Request& req, httplib::Response& res, std::string body, const char* type) {
    std::string packed;
    if (body.size() > 256 && acceptsGzip(req) && gzip(body, packed) && packed.size() < body.size()) {
        res.set_header("Content-Encoding", "gzip");
        body = std::move(packed);
    }
    res.set_header("Vary", "Accept-Encoding");
    res.set_content(std::move(body), type);
}

void sendJson(const httplib::Request& req, httplib::Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    setBody(req, res, j.dump(), "application/json; charset=utf-8");
}

void sendJson(httplib::Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    // Texts come from programs; anything that is not UTF-8 is shown as U+FFFD rather than failing the answer.
    res.set_content(j.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

json body(const httplib::Request& req) {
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
    std::mutex packedMu;
    std::map<std::string, std::shared_ptr<const std::string>> packed;
};

using Request = httplib::Request;
using Response = httplib::Response;

// Whether the request carries the device's token: the X-CE-Token header, the
// token parameter, a bearer authorisation or the page's cookie.
bool hasToken(const Device& d, const Request& req) {
    std::string given = req.get_header_value("X-CE-Token");
    if (given.empty() && req.has_param("token")) given = req.get_param_value("token");
    if (given.empty()) {
        std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) given = auth.substr(7);
    }
    if (given.empty()) given = cookieToken(req);
    return constantTimeEquals(given, d.token());
}

// One of the page's files; the address that carries the token sets the cookie.
void serveFile(Api& a, const std::string& name, const Request& req, Response& res) {
    for (const EmbeddedFile* f = kWebFiles; f->name; ++f) {
        if (name != f->name) continue;
        // Compressed once and kept: the HTTP library would compress a text
        // file again for every load (with brotli, slowly). A body given
        // through a content provider of known length it sends as it is.
        auto body = std::make_shared<const std::string>(reinterpret_cast<const char*>(f->data), f->size);
        if (acceptsGzip(req)) {
            std::lock_guard<std::mutex> lock(a.packedMu);
            auto it = a.packed.find(name);
            if (it == a.packed.end()) {
                std::string z;
                auto packed = gzip(*body, z) && z.size() < body->size() ? std::make_shared<const std::string>(std::move(z)) : nullptr;
                it = a.packed.emplace(name, std::move(packed)).first;
            }
            if (it->second) {
                body = it->second;
                res.set_header("Content-Encoding", "gzip");
            }
        }
        res.set_header("Vary", "Accept-Encoding");
        res.set_content_provider(body->size(), mimeOf(name), [body](size_t offset, size_t length, httplib::DataSink& sink) {
            return offset <= body->size() && sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
        res.set_header("Cache-Control", "no-store");
        if (req.has_param("token"))
            res.set_header("Set-Cookie", "ce_token=" + a.d.token() + "; HttpOnly; SameSite=Strict; Path=/");
        return;
    }
    res.status = 404;
}

void getPage(Api& a, const Request& req, Response& res) { serveFile(a, "index.html", req, res); }

void getPageFile(Api& a, const Request& req, Response& res) { serveFile(a, req.matches[1], req, res); }

// The screen, at once or (with since) once it differs from that version.
// The page asks for what changed since the screen it has (delta=1, base=its
// id), icons by hash; everyone else gets the whole screen.
void getScreen(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    bool delta = req.has_param("delta");
    std::string base = req.get_param_value("base");
    if (!req.has_param("since")) {
        json screen = d.runOnLoop([&d] { return d.automation().screenJson(); });
        return sendJson(req, res, delta ? a.feed.answer(screen, base) : screen);
    }
    uint64_t since = 0;
    try {
        since = std::stoull(req.get_param_value("since"));
    } catch (...) {
    }
    int waitMs = 25000;
    if (req.has_param("wait")) {
        try {
            waitMs = std::clamp(std::stoi(req.get_param_value("wait")), 0, 25000);
        } catch (...) {
        }
    }
    using Clock = std::chrono::steady_clock;
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(since, static_cast<int>(std::max<long long>(0, left.count())));
        bool moved = d.screenVersion() != since && !d.stopping();
        json screen = d.runOnLoop([&d] { return d.automation().screenJson(); });
        if (!delta) return sendJson(req, res, screen);
        // A change the page's screen already shows (an input's own version
        // step, a report of an unchanged control) is held back a little
        // while: the visible change an input causes usually follows within
        // milliseconds and then goes out alone, saving the page a round trip
        // and a redraw.
        json answer = moved ? a.feed.answerIfChanged(screen, base) : a.feed.answer(screen, base);
        if (!answer.is_null()) return sendJson(req, res, answer);
        since = screen.value("version", since);
        until = std::min(until, Clock::now() + std::chrono::milliseconds(kHoldUnchangedMs));
    }
}

void getEvents(Api& a, const Request& req, Response& res) {
    uint64_t since = 0;
    try {
        if (req.has_param("since")) since = std::stoull(req.get_param_value("since"));
    } catch (...) {
    }
    sendJson(res, a.d.runOnLoop([&] { return a.d.eventsSince(since); }));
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
    sendJson(res, a.d.runOnLoop([&] { return a.d.launch(path, args); }));
}

void getProcesses(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.processesJson(); }));
}

void postMessage(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    auto m = field<uint32_t>(b, "msg");
    auto wp = field<uint64_t>(b, "wparam");
    auto lp = field<int64_t>(b, "lparam");
    if (!h || !m) return sendJson(res, {{"error", "post needs hwnd and msg"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.postFromOutside(*h, *m, wp.value_or(0), lp.value_or(0)); }));
}

// Whether the window's program still takes sent messages, within the timeout.
void postPing(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    int timeoutMs = std::clamp(field<int>(b, "timeout").value_or(5000), 0, 30000);
    if (!h) return sendJson(res, {{"error", "ping needs hwnd"}});
    json started = d.runOnLoop([&] { return d.pingStart(*h); });
    if (started.contains("error")) return sendJson(res, started);
    uint32_t call = started["call"].get<uint32_t>();
    auto begin = std::chrono::steady_clock::now();
    auto deadline = begin + std::chrono::milliseconds(timeoutMs);
    int state = 0;
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool late = std::chrono::steady_clock::now() >= deadline;
        state = d.runOnLoop([&] { return d.pingState(call, late); });
        if (state != 0 || late || d.stopping()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())));
    }
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    sendJson(res, {{"answered", state == 1}, {"ended", state == -1}, {"ms", ms}});
}

void getTicks(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.ticksJson(); }));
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
        if (hold) d.holdTicks(*hold);
        json r = set ? d.setTicks(*set) : d.ticksJson();
        if (adv && !r.contains("error")) r = d.advanceTicks(*adv);
        return r;
    }));
}

void getMemory(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.memoryJson(); }));
}

void postMemory(Api& a, const Request& req, Response& res) {
    json b = body(req);
    if (!b.is_object()) return sendJson(res, {{"error", "memory needs an object of figures"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.setMemory(b); }));
}

void postSnapshot(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto count = field<uint32_t>(b, "fail"), error = field<uint32_t>(b, "error");
    if (!count) return sendJson(res, {{"error", "snapshot needs fail (a count) and error (a Win32 error number)"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.failSnapshots(*count, error.value_or(0)); }));
}

void getRegistry(Api& a, const Request& req, Response& res) {
    std::u16string path = ce::utf8ToUtf16(req.get_param_value("path"));
    std::u16string name = ce::utf8ToUtf16(req.get_param_value("name"));
    sendJson(res, a.d.runOnLoop([&] { return a.d.regGet(path, name); }));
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
        return sendJson(res, d.runOnLoop([&] { return d.regSet(p, name.value_or(u""), value, type); }));
    }
    if (*op == "delete") return sendJson(res, d.runOnLoop([&] { return d.regDelete(p, name); }));
    sendJson(res, {{"error", "op must be set or delete"}});
}

enum class Method { Get, Post };

struct Route {
    Method method;
    const char* path;  // a pattern of the HTTP library: the whole path must match
    void (*answer)(Api&, const Request&, Response&);
};

const Route kRoutes[] = {
    {Method::Get, "/", getPage},
    {Method::Get, R"(/([A-Za-z0-9_\-]+\.(?:js|css|html)))", getPageFile},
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
};

}  // namespace

struct WebServer::Impl {
    explicit Impl(Device& d) : api{d, feed} {}
    httplib::Server server;
    ScreenFeed feed;
    Api api;
};

WebServer::WebServer(Device& d) : device_(d), impl_(std::make_unique<Impl>(d)) {}
WebServer::~WebServer() { stop(); }

bool WebServer::start(int port, std::string& error) {
    auto& s = impl_->server;
    s.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Small answers on a kept-alive connection must not wait for Nagle's
    // delayed acknowledgement: every tap and poll of the page is one.
    s.set_tcp_nodelay(true);
    // The page keeps one connection for its polls and one for its input:
    // closing them every few requests would add a connection set-up to taps.
    s.set_keep_alive_max_count(100000);
    s.set_keep_alive_timeout(60);
    // No request of this interface needs more; bigger bodies are refused unread.
    s.set_payload_max_length(1u << 20);

    // Every route answers only with the token: checked here, before routing.
    s.set_pre_routing_handler([&d = device_](const Request& req, Response& res) {
        if (hasToken(d, req)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("{\"error\":\"this device answers only with its token\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    for (const Route& r : kRoutes) {
        auto handler = [&api = impl_->api, answer = r.answer](const Request& req, Response& res) { answer(api, req, res); };
        if (r.method == Method::Get) s.Get(r.path, handler);
        else s.Post(r.path, handler);
    }

    if (port == 0) {
        port_ = s.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error = "cannot listen on 127.0.0.1";
            return false;
        }
    } else {
        if (!s.bind_to_port("127.0.0.1", port)) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (in use?)";
            return false;
        }
        port_ = port;
    }
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    return true;
}

// Ends the open connections to the port at once. The HTTP library lets a
// connection's thread go only when a new request comes or the keep-alive
// time (a minute) has passed, and stop() waits for every such thread: an
// open page would hold the device's end that long. A socket shut down for
// reading looks to the library like a client that closed: it closes the
// connection straight away. Answers still being written are not cut off.
// The library does not hand out its sockets, so they are found among the
// process's open files: TCP sockets on the port that have a peer.
static void endConnections(int port) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == ::dirfd(dir)) continue;
        struct stat st;
        if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_in local{}, peer{};
        socklen_t n = sizeof local, m = sizeof peer;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &n) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &m) != 0) continue;
        ::shutdown(static_cast<int>(fd), SHUT_RD);
    }
    ::closedir(dir);
}

void WebServer::stop() {
    if (thread_.joinable()) {
        // No new connections first, then the open ones end.
        impl_->server.stop();
        endConnections(port_);
        thread_.join();
    }
}

}  // namespace dev
