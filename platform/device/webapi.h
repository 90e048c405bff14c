// webapi.h: what the web server's two halves share: the interface's route
// functions (webroutes.cpp) and the server that admits requests, serves the
// page and its socket and hands each request to its function (web.cpp).
#pragma once
#include <atomic>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include "common/apiroutes.h"
#include "device/device.h"
#include "device/httpserver.h"
#include "device/numbers.h"
#include "device/screenfeed.h"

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
// of the page's own addresses.
struct RouteFunction {
    Method method;
    const char* path;
    void (*answer)(Api&, const Request&, Response&);
};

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

// A POST's body as a JSON object (empty when it is none).
inline json body(const Request& req) {
    json j = json::parse(req.body, nullptr, false);
    return j.is_object() ? j : json::object();
}

// A field of that type, or nothing when it is missing or of another type.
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

// A query parameter as a number of that type, the whole of it in decimal, or
// nothing when it is missing or not one.
template <class T>
std::optional<T> query(const Request& req, const char* name) {
    if (!req.hasParam(name)) return std::nullopt;
    std::string given = req.param(name);
    T v{};
    auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), v);
    if (ec != std::errc() || end != given.data() + given.size()) return std::nullopt;
    return v;
}

}  // namespace dev::web
