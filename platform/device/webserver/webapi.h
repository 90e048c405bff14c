// webapi.h: what the web server's two halves share: the interface's route
// functions (webroutes.cpp) and the server that admits requests, serves the
// page and its socket and hands each request to its function (web.cpp).
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include "common/apiroutes.h"
#include "device/device.h"
#include "device/webserver/httpserver.h"
#include "device/webserver/webjson.h"
#include "device/webserver/screenfeed.h"

namespace dev::web {

using Request = http::Request;
using Response = http::Response;
using Clock = std::chrono::steady_clock;
using ce::api::Method;

// The longest a request waits for a change (a screen's wait, the page's poll
// and socket, a spy's read) before it is answered with what there is. Every
// answer of /api/screen tells it (X-CE-Wait-Limit, in ms), so that a page can
// tell a held poll from a lost one without a copy of the number.
constexpr int kLongestWaitMs = 25000;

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

// The function of a route of the interface (common/apiroutes.h), or of one
// of the page's own addresses: `http` answers a request; `input`, for the
// routes the page's socket takes too, answers the same request given as the
// socket's JSON; `fields`, the fields of the route's request type, which the
// server holds to the interface's definition at start.
struct RouteFunction {
    Method method;
    const char* path;
    std::span<const ce::api::Field> fields;
    void (*http)(Api&, const Request&, Response&);
    json (*input)(Api&, const json&, const char* path) = nullptr;
};

// A request's fields as one JSON object: a POST's body (parsed once; an
// empty body is no fields), a GET's query parameters as the values their
// types read (webjson.h).
json requestFields(const Request& req, std::span<const ce::api::Field> fields);

// The route's name in refusals: "tap" for /api/tap.
inline std::string routeName(const char* path) { return std::string(path).substr(5); }

// A route of the interface whose function takes its request decoded as R:
// either Fn(Api&, const R&), answering a value the web's edge makes JSON of
// (a route the page's socket may take too), or void Fn(Api&, const R&, const Request&, Response&), for a
// route that answers with HTTP of its own (headers, compression).
template <class R, auto Fn>
void serveHttp(Api& a, const Request& req, Response& res);
template <class R, auto Fn>
json serveInput(Api& a, const json& given, const char* path) {
    std::string error;
    std::optional<R> r = decodeArgs<R>(given, routeName(path), error);
    return r ? toJson(Fn(a, *r)) : toJson(refused(error));
}

template <class R, auto Fn>
constexpr RouteFunction route(Method m, const char* path) {
    if constexpr (std::is_invocable_v<decltype(Fn), Api&, const R&>)
        return {m, path, ce::api::kFieldsOf<R>, &serveHttp<R, Fn>, &serveInput<R, Fn>};
    else
        return {m, path, ce::api::kFieldsOf<R>, &serveHttp<R, Fn>, nullptr};
}

// Each route of the interface with its function (webroutes.cpp).
std::span<const RouteFunction> interfaceFunctions();

// The page's answer once the screen differs from version `since` (or at
// `until`, or once `cancel` is set), against the screen `base` it has.
json screenAnswer(Api& a, uint64_t since, const std::string& base, Clock::time_point until,
                  const std::atomic<bool>* cancel);

bool acceptsGzip(const Request& req);
// The body gzip-compressed (zlib's gzip wrapper); false if zlib fails.
bool gzip(const std::string& in, std::string& out);
// The answer's JSON, compressed when the client takes gzip and it is worth
// it (the page's screen); an answer with "error" is a 400.
void sendJson(const Request& req, Response& res, const json& j);
// The same, never compressed, with texts that are not UTF-8 shown as U+FFFD.
void sendJson(Response& res, const json& j);

template <class R, auto Fn>
void serveHttp(Api& a, const Request& req, Response& res) {
    std::string error;
    std::optional<R> r = decodeArgs<R>(requestFields(req, ce::api::kFieldsOf<R>), routeName(req.path.c_str()), error);
    if (!r) return sendJson(res, toJson(refused(error)));
    if constexpr (std::is_invocable_v<decltype(Fn), Api&, const R&>)
        sendJson(res, toJson(Fn(a, *r)));
    else
        Fn(a, *r, req, res);
}

}  // namespace dev::web
