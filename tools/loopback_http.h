// loopback_http.h: the small HTTP/1.1 client cectl needs to talk to a device
// on 127.0.0.1: one request per connection, plain sockets, no TLS or
// compression libraries, so that a cectl call starts in a few milliseconds.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace cectl {

struct HttpReply {
    int status = 0;
    std::string body;
};

// Sends one request to 127.0.0.1:port and reads the whole answer (a
// Content-Length body, a chunked body, or one that ends with the
// connection). False, with `error` set, when the device cannot be reached,
// does not answer within timeoutSec, or answers something that is not HTTP.
bool httpRequest(int port, const std::string& method, const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                 int timeoutSec, HttpReply& reply, std::string& error);

// The parser behind httpRequest: a whole response as read from the socket.
// False when it is not a complete HTTP/1.x response.
bool parseHttpResponse(const std::string& raw, HttpReply& reply);

}  // namespace cectl
