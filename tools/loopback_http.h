// loopback_http.h: the HTTP/1.1 client of a device on 127.0.0.1, on
// Boost.Beast (headers only: nothing to load, so a cectl call starts in a
// few milliseconds). One request per connection (httpRequest), or a
// kept-alive connection for many (HttpConnection: the tests and benchmarks).
// Every request names the device's address in its Host header.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cectl {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;
    HttpHeaders headers;
    std::string body;
    // The first header of that name (without case); "" if none.
    std::string header(const std::string& name) const;
};

// Sends one request to 127.0.0.1:port and reads the whole answer (a
// Content-Length body, a chunked body, or one that ends with the
// connection). False, with `error` set, when the device cannot be reached,
// does not answer within timeoutSec, or answers something that is not HTTP.
bool httpRequest(int port, const std::string& method, const std::string& path, const HttpHeaders& headers,
                 const std::string& body, int timeoutSec, HttpReply& reply, std::string& error);

// One request to a device's automation interface: with its token and, but
// for a GET, `json` as the body.
bool interfaceRequest(int port, const std::string& token, const std::string& method, const std::string& path,
                      const std::string& json, int timeoutSec, HttpReply& reply, std::string& error);

// The parser behind httpRequest: a whole response as read from the socket.
// False when it is not a complete HTTP/1.x response.
bool parseHttpResponse(const std::string& raw, HttpReply& reply);

// A connection kept open for many requests, made at the first one and made
// again when the server has closed it in between. Requests go one at a time.
class HttpConnection {
public:
    explicit HttpConnection(int port, int timeoutSec = 30);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Headers sent with every request (e.g. the device's token).
    void setDefaultHeaders(HttpHeaders h) { defaults_ = std::move(h); }
    void setTimeout(int seconds) { timeoutSec_ = seconds; }
    // False, with a reason in `error` (what failed: connecting, sending, no
    // answer within the time, an answer that is not HTTP), when no answer came.
    bool request(const std::string& method, const std::string& path, const HttpHeaders& headers,
                 const std::string& body, HttpReply& reply, std::string& error);
    bool get(const std::string& path, HttpReply& reply, std::string& error, const HttpHeaders& headers = {}) {
        return request("GET", path, headers, "", reply, error);
    }
    bool post(const std::string& path, const std::string& json, HttpReply& reply, std::string& error,
              const HttpHeaders& headers = {});
    void close();

    struct Link;  // the connection, while open (also httpRequest's)

private:
    int port_;
    int timeoutSec_;
    std::unique_ptr<Link> link_;
    HttpHeaders defaults_;
};

}  // namespace cectl
