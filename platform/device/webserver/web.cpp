// web.cpp: the screen page and the automation interface, HTTP and JSON on
// loopback. Before any request reaches a route's function (webroutes.cpp),
// on the server's thread: the Host must be this device's address (no DNS
// rebinding), the request must carry the device's token (header, query or
// the page's cookie), and a request that changes anything must come from no
// page or the device's own, with a JSON body. Here too: the page's files,
// its WebSocket, and the check of a request's fields against the
// interface's definition.
#include "device/webserver/web.h"
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <thread>
#include "common/apifields.h"
#include "common/casefold.h"
#include "device/devicefiles.h"
#include "device/webserver/pixelfeed.h"
#include "device/webserver/web_files.h"
#include "device/webserver/webapi.h"

namespace dev {

namespace web {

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
namespace {

void setBody(const Request& req, Response& res, std::string body, const char* type) {
    std::string packed;
    if (body.size() > 256 && acceptsGzip(req) && gzip(body, packed) && packed.size() < body.size()) {
        res.setHeader("Content-Encoding", "gzip");
        body = std::move(packed);
    }
    res.setHeader("Vary", "Accept-Encoding");
    res.setBody(std::move(body), type);
}

}  // namespace

void sendJson(const Request& req, Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    setBody(req, res, j.dump(), "application/json; charset=utf-8");
}

void sendJson(Response& res, const json& j) {
    if (j.is_object() && j.contains("error")) res.status = 400;
    // Texts come from programs; anything that is not UTF-8 is shown as U+FFFD rather than failing the answer.
    res.setBody(j.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

namespace {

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

// ---- the page's WebSocket ----------------------------------------------------

// The input a page may send over its socket, each run as the POST route of
// that name.
const char* const kSocketInputs[] = {"tap", "key", "press", "tray-tap"};

const RouteFunction* functionOf(Method m, const std::string& path);

// One input message: {"op": "tap"|"key"|"press"|"tray-tap", and the POST
// route's fields}. The reply: {"input": op, "result": the route's answer},
// or {"input": op, "error": why} when it failed.
json runSocketInput(Api& a, const std::string& message) {
    json m = json::parse(message, nullptr, false);
    std::string op = m.is_object() && m.contains("op") && m["op"].is_string() ? m["op"].get<std::string>() : "";
    json reply = {{"input", op}};
    const RouteFunction* input = nullptr;
    for (const char* i : kSocketInputs)
        if (op == i) input = functionOf(Method::Post, std::string("/api/") + i);
    if (!input || !input->input) {
        reply["error"] = m.is_object() ? "no such input: " + op : std::string("an input is a JSON object");
        return reply;
    }
    json answer = input->input(a, m, input->path);
    if (answer.is_object() && answer.contains("error"))
        reply["error"] = answer["error"];
    else
        reply["result"] = std::move(answer);
    return reply;
}

// The painted pixels the page has not seen of the windows on the screen,
// one binary message a window (pixelfeed.h); false when the socket ended.
bool pushPixels(Device& d, http::WebSocket& sock, std::map<uint32_t, SurfaceMark>& marks) {
    auto updates = d.runOnLoop([&] { return d.surfaces().shownUpdates(marks); });
    for (auto& [hwnd, u] : updates) {
        std::string message = pixelMessage(hwnd, u);
        if (!message.empty() && !sock.sendBinary(message)) return false;
    }
    return true;
}

// An open socket: its reading runs the page's input in order on this
// thread; a second thread pushes the page's screen answers as the screen
// changes (the answers of /api/screen?delta=1, each against the one before),
// each followed by the pixels painted since, of the windows it shows.
void runSocket(Api& a, http::WebSocket& sock) {
    Device& d = a.d;
    std::atomic<bool> ended{false};
    auto push = [&] {
        // No version is all ones: the first answer is the whole screen at once.
        uint64_t since = ~uint64_t(0);
        std::string base;
        std::map<uint32_t, SurfaceMark> seen;  // what the page has of each window's pixels
        while (!ended && !d.stopping()) {
            json answer =
                screenAnswer(a, since, base, Clock::now() + std::chrono::milliseconds(kLongestWaitMs), &ended);
            if (ended || d.stopping()) break;
            since = answer.value("version", since);
            if (answer.contains("patch") && answer["patch"].empty()) continue;  // nothing changed
            if (!sock.send(answer.dump(-1, ' ', false, json::error_handler_t::replace))) break;
            base = answer.value("id", std::string());
            if (!pushPixels(d, sock, seen)) break;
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

// Whether the body is declared of this type: JSON, or bytes for a route
// that takes them (a browser sends text/plain, a form's types and no type at
// all to another site without asking first, never either of these).
bool bodyOfType(const Request& req, std::string_view wanted) {
    std::string type = req.header("Content-Type");
    std::string media = type.substr(0, type.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.pop_back();
    return ce::asciiEqualNoCase(media, wanted);
}

// The page for one opened without its token.
const char kNoTokenPage[] =
    "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Device</title></head>\n"
    "<body style=\"font: 15px system-ui, sans-serif; max-width: 36em; margin: 3em auto\">\n"
    "<h1 style=\"font-size: 1.3em\">This device answers only with its token</h1>\n"
    "<p>Open the address that <code>scripts/run-device</code> (or <code>cedevice</code>) printed when the device "
    "started: it ends with <code>?token=</code> and the device's token. To print it again, run "
    "<code>cectl url</code> (with <code>--state DIR</code> for a device in another folder), or run "
    "<code>scripts/run-device</code> once more while the device runs.</p>\n</body></html>\n";

void refuse(Response& res, int status, const std::string& why) {
    res.status = status;
    res.setBody(json({{"error", why}}).dump(), "application/json; charset=utf-8");
}

// Every request, on the server's thread, before it may take a handler.
bool admit(Api& a, const Request& req, Response& res) {
    // HTTP/1.1 asks every request to name its Host (RFC 9112, 3.2).
    if (!req.hasHeader("Host")) {
        refuse(res, 400, "a request names its Host");
        return false;
    }
    if (!ownHost(a, req)) {
        refuse(res, 421,
               "this device answers only at 127.0.0.1:" + portText(a) + ", localhost:" + portText(a) +
                   " or [::1]:" + portText(a));
        return false;
    }
    if (!hasToken(a.d, req)) {
        if ((req.method == "GET" || req.method == "HEAD") && req.path == "/") {
            // A person who opened the page without its address's token: how to get it.
            res.status = 403;
            res.setHeader("Cache-Control", "no-store");
            res.setBody(kNoTokenPage, "text/html; charset=utf-8");
            return false;
        }
        refuse(res, 403, "this device answers only with its token");
        return false;
    }
    // Two Origins leave the page unknown: neither is believed, whatever the request.
    auto origins = std::count_if(req.headers.begin(), req.headers.end(),
                                 [](const auto& h) { return ce::asciiEqualNoCase(h.first, "Origin"); });
    if (origins > 1) {
        refuse(res, 403, "this device takes a request with one Origin at most");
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
    if (req.method == "POST" && ce::api::takesBytes(req.path)) {
        if (!bodyOfType(req, "application/octet-stream")) {
            refuse(res, 415, routeName(req.path.c_str()) + " takes the file's bytes as application/octet-stream");
            return false;
        }
    } else if (req.method == "POST" && ce::api::findRoute(ce::api::Method::Post, req.path) &&
               !bodyOfType(req, "application/json")) {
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

// The page's own addresses, which are not part of the interface.
const RouteFunction kPageRoutes[] = {
    {Method::Get, "/", {}, getPage},
    {Method::Get, "/api/ws", {}, getSocket},
};

const RouteFunction* functionOf(Method m, const std::string& path) {
    for (const RouteFunction& f : interfaceFunctions())
        if (f.method == m && path == f.path) return &f;
    for (const RouteFunction& f : kPageRoutes)
        if (f.method == m && path == f.path) return &f;
    return nullptr;
}

}  // namespace

json requestFields(const Request& req, std::span<const ce::api::Field> fields) {
    if (req.method == "POST" && !ce::api::takesBytes(req.path))
        return json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    json given = json::object();
    for (const ce::api::Field& f : fields)
        if (f.cli != ce::api::Cli::Select && req.hasParam(f.name)) given[f.name] = queryValue(req.param(f.name), f.type);
    return given;
}

namespace {

// The request's route and its function: 404 for an unknown path, 405 with
// the methods the path takes for another method.
void answer(Api& api, const Request& req, Response& res) {
    // HEAD is answered as GET; the server leaves the body out.
    bool known = req.method == "GET" || req.method == "HEAD" || req.method == "POST";
    Method method = req.method == "POST" ? Method::Post : Method::Get;
    if (known) {
        if (const RouteFunction* f = functionOf(method, req.path)) return f->http(api, req, res);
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

}  // namespace web

using web::Request;
using web::Response;

struct WebServer::Impl {
    explicit Impl(Device& d)
        : api{d, feed},
          server([this](const Request& req, Response& res) { web::answer(api, req, res); },
                 http::Limits{.maxBody = kMaxFileBytes + 1},
                 [this](const Request& req, Response& res) { return web::admit(api, req, res); },
                 [this] { api.d.wakeWaiters(); }) {}
    ScreenFeed feed;
    web::Api api;
    // The page keeps one connection for its polls and one for its input,
    // kept alive: closing them would add a connection set-up to taps. The
    // largest body is a pushed file's; one a byte over its bound is still
    // read, so that its refusal can say why.
    http::Server server;
};

WebServer::WebServer(Device& d) : device_(d), impl_(std::make_unique<Impl>(d)) {}
WebServer::~WebServer() { stop(); }

std::vector<std::string> apiRouteProblems() {
    std::vector<std::string> problems;
    for (const ce::api::Route& r : ce::api::kRoutes) {
        bool served = false;
        for (const web::RouteFunction& f : web::interfaceFunctions())
            served |= f.method == r.method && std::string_view(f.path) == r.path;
        if (!served) problems.push_back(std::string(ce::api::methodName(r.method)) + " " + r.path + " has no function");
    }
    for (const web::RouteFunction& f : web::interfaceFunctions()) {
        const ce::api::Route* r = ce::api::findRoute(f.method, f.path);
        std::string route = std::string(ce::api::methodName(f.method)) + " " + f.path;
        if (!r)
            problems.push_back(route + " is not defined");
        else if (r->fields.data() != f.fields.data())
            problems.push_back(route + "'s function takes another request than the route's");
    }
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
