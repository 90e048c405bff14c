// loopback_http.cpp: see loopback_http.h. The only translation unit of the
// tools that includes Boost.Beast.
#include "loopback_http.h"
#include "common/casefold.h"
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <limits>
#include <optional>

namespace cectl {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

using Parser = bhttp::response_parser<bhttp::string_body>;

void fillReply(const bhttp::response<bhttp::string_body>& m, HttpReply& reply) {
    reply.status = static_cast<int>(m.result_int());
    reply.headers.clear();
    for (const auto& f : m) reply.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    reply.body = m.body();
}

void limitParser(Parser& p) {
    p.header_limit(64 * 1024);
    p.body_limit(std::numeric_limits<std::uint64_t>::max());  // a screen of many windows is large
}

}  // namespace

std::string HttpReply::header(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (ce::asciiEqualNoCase(k, name)) return v;
    return {};
}

bool parseHttpResponse(const std::string& raw, HttpReply& reply) {
    Parser p;
    limitParser(p);
    p.eager(true);
    error_code ec;
    size_t used = p.put(net::buffer(raw), ec);
    if (ec == bhttp::error::need_more) ec = {};
    if (ec) return false;
    if (!p.is_done() && used == raw.size()) {
        // A body that ends with the connection.
        p.put_eof(ec);
        if (ec) return false;
    }
    if (!p.is_done()) return false;
    fillReply(p.get(), reply);
    return true;
}

// An open connection to the device and what was read past the last answer.
struct HttpConnection::Link {
    net::io_context ioc{1};
    beast::tcp_stream stream{ioc};
    beast::flat_buffer in;

    // Runs one asynchronous step to its end or the deadline.
    template <class Start>
    error_code step(std::chrono::steady_clock::time_point deadline, Start start) {
        error_code result;
        stream.expires_at(deadline);
        start([&](error_code ec, auto&&...) { result = ec; });
        ioc.restart();
        ioc.run();
        return result;
    }

    bool connect(int port, std::chrono::steady_clock::time_point deadline, std::string& error) {
        tcp::endpoint ep(net::ip::address_v4::loopback(), static_cast<uint16_t>(port));
        error_code ec = step(deadline, [&](auto h) { stream.async_connect(ep, h); });
        if (ec) {
            error = ec == beast::error::timeout ? "cannot connect: timed out" : "cannot connect: " + ec.message();
            return false;
        }
        stream.socket().set_option(tcp::no_delay(true), ec);
        return true;
    }

    // One exchange. `nothingCame` tells a connection the device had closed
    // (nothing was read) from a failure during the answer.
    bool exchange(int port, const std::string& method, const std::string& path, const HttpHeaders& defaults,
                  const HttpHeaders& headers, const std::string& body, bool close, int timeoutSec,
                  std::chrono::steady_clock::time_point deadline, HttpReply& reply, bool& keep, bool& nothingCame,
                  std::string& error) {
        bhttp::request<bhttp::string_body> req;
        req.method_string(method);
        req.target(path);
        req.version(11);
        req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
        for (auto& [k, v] : defaults) req.set(k, v);
        for (auto& [k, v] : headers) req.set(k, v);
        if (close) req.set(bhttp::field::connection, "close");
        req.body() = body;
        if (!body.empty() || method == "POST" || method == "PUT") req.prepare_payload();
        nothingCame = false;
        error_code ec = step(deadline, [&](auto h) { bhttp::async_write(stream, req, h); });
        if (ec) {
            nothingCame = true;
            error = ec == beast::error::timeout ? "timed out sending" : "sending failed: " + ec.message();
            return false;
        }
        Parser p;
        limitParser(p);
        if (method == "HEAD") p.skip(true);
        ec = step(deadline, [&](auto h) { bhttp::async_read(stream, in, p, h); });
        if (ec) {
            nothingCame = !p.got_some();
            if (ec == beast::error::timeout)
                error = "no answer within " + std::to_string(timeoutSec) + " s";
            else if (ec == bhttp::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset)
                error = nothingCame ? "the connection closed without an answer" : "the answer was cut short";
            else if (ec.category() == bhttp::make_error_code(bhttp::error::bad_version).category())
                error = "the answer is not HTTP";
            else
                error = "reading failed: " + ec.message();
            return false;
        }
        keep = p.get().keep_alive() && !close;
        fillReply(p.get(), reply);
        return true;
    }
};

bool httpRequest(int port, const std::string& method, const std::string& path, const HttpHeaders& headers,
                 const std::string& body, int timeoutSec, HttpReply& reply, std::string& error) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    HttpConnection::Link link;
    bool keep = false, nothingCame = false;
    if (!link.connect(port, deadline, error)) return false;
    bool ok = link.exchange(port, method, path, {}, headers, body, true, timeoutSec, deadline, reply, keep, nothingCame,
                            error);
    error_code ignored;
    link.stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return ok;
}

bool interfaceRequest(int port, const std::string& token, const std::string& method, const std::string& path,
                      const std::string& json, int timeoutSec, HttpReply& reply, std::string& error) {
    return httpRequest(port, method, path, {{"X-CE-Token", token}, {"Content-Type", "application/json"}},
                       method == "GET" ? std::string() : json, timeoutSec, reply, error);
}

HttpConnection::HttpConnection(int port, int timeoutSec) : port_(port), timeoutSec_(timeoutSec) {}
HttpConnection::~HttpConnection() { close(); }

bool HttpConnection::post(const std::string& path, const std::string& json, HttpReply& reply, std::string& error,
                          const HttpHeaders& headers) {
    HttpHeaders h = headers;
    h.emplace_back("Content-Type", "application/json");
    return request("POST", path, h, json, reply, error);
}

void HttpConnection::close() { link_.reset(); }

bool HttpConnection::request(const std::string& method, const std::string& path, const HttpHeaders& headers,
                             const std::string& body, HttpReply& reply, std::string& error) {
    for (int attempt = 0;; ++attempt) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec_);
        bool reused = link_ != nullptr;
        if (!link_) {
            link_ = std::make_unique<Link>();
            if (!link_->connect(port_, deadline, error)) {
                link_.reset();
                return false;
            }
        }
        bool keep = false, nothingCame = false;
        if (link_->exchange(port_, method, path, defaults_, headers, body, false, timeoutSec_, deadline, reply, keep,
                            nothingCame, error)) {
            if (!keep) link_.reset();
            return true;
        }
        link_.reset();
        // A kept connection the device closed while it was idle: once more on a new one.
        if (!(reused && nothingCame && attempt == 0)) return false;
    }
}

}  // namespace cectl
