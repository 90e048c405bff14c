// httpserver.h: a small HTTP/1.1 server on 127.0.0.1 for the screen page and
// the automation interface. A thread per open connection, from a pool kept
// between connections (handlers may block for long: a long poll, a ping of a
// hung program), a cap on open connections,
// keep-alive and pipelining, Content-Length bodies only. Nothing polls: the
// threads block in accept() and recv(), an idle connection ends by the
// socket's receive timeout, and stop() shuts the sockets to wake them.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev::http {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;   // as sent: GET, POST, ...
    std::string path;     // percent-decoded, without the query
    std::string target;   // as sent, with the query
    int minorVersion = 1; // HTTP/1.x
    Fields params;        // the query's, decoded ('+' is a space)
    Fields headers;       // names as sent
    std::string body;

    // The first header of that name (names compare without case); "" if none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    bool hasParam(std::string_view name) const;
    // The first parameter of that name; "" if none.
    std::string param(std::string_view name) const;
};

struct Response {
    int status = 200;
    Fields headers;  // besides Content-Length and Connection, which the server writes
    std::string body;
    // A body kept elsewhere and sent as it is (the page's files); when set,
    // it is sent instead of `body`.
    std::shared_ptr<const std::string> sharedBody;
    // With status 101: the connection is handed to this after the answer's
    // head (no body), with the bytes already read past the request. It runs
    // on the connection's thread until it returns; stop() shuts the
    // connection's reading side, so it must return once its reads end.
    std::function<void(int fd, std::string pending)> upgrade;

    // Sets a header, replacing one of the same name.
    void setHeader(std::string_view name, std::string value);
    std::string header(std::string_view name) const;
    void setBody(std::string text, std::string_view type);
};

struct Limits {
    size_t maxHead = 64 * 1024;    // request line and headers
    size_t maxBody = 1024 * 1024;  // larger bodies are refused unread (413)
    int maxConnections = 64;       // beyond: 503 and the connection closes
    int workers = 4;               // threads made at start; more as connections need them (kept), up to maxConnections
    int idleSeconds = 60;          // an idle kept-alive connection ends after this
};

// The text of a status code ("Not Found"); "Unknown" for codes it does not know.
const char* reasonPhrase(int status);
// Writes all of `data` to the socket, without SIGPIPE; false when the
// connection fails.
bool sendAll(int fd, const char* data, size_t size);
// Whether two header names or tokens are the same, without case (ASCII).
bool sameName(std::string_view a, std::string_view b);
// Whether a comma-separated header value lists the token (without case).
bool listsToken(std::string_view value, std::string_view token);
// Percent-decoding; with plusIsSpace, '+' decodes to a space (queries).
// A '%' not followed by two hex digits is kept as it is.
std::string percentDecode(std::string_view in, bool plusIsSpace);

class Server {
public:
    using Handler = std::function<void(const Request&, Response&)>;

    explicit Server(Handler handler, Limits limits = {});
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts accepting.
    bool start(int port, std::string& error);
    // Stops accepting, ends every connection's reading (an answer being
    // written is written in full), and waits for every thread. Handlers
    // still running are waited for: they must return on their own.
    void stop();
    int port() const { return port_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    int port_ = 0;
};

}  // namespace dev::http
