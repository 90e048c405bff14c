// httpserver.h: the HTTP/1.1 and WebSocket server of the screen page and the
// automation interface, on 127.0.0.1. Parsing, framing and the handshake are
// Boost.Beast's (on Asio); what is ours is the shape of a request as the
// routes see it, the limits and who gets a place.
//
// Connections are not threads: one thread reads and writes every connection.
// A request that a client may make (the server's `admit` says so, on that
// thread) is handed to a pool of handler threads, which may block for long (a
// long poll, a ping of a hung program); a request refused there is answered
// at once without a handler. A connection that has not yet had a request
// admitted is "new": it gets a short time for each request, and when too many
// new connections are open the oldest is ended, so that clients without the
// token can never hold the places an admitted page needs. Admitted
// connections are capped the same way: beyond the cap, the one idle longest
// gives its place up, so that one client holding many cannot shut out the
// next. Nothing polls.
#pragma once
#include <atomic>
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
    std::string method;    // as sent: GET, POST, ...
    std::string path;      // percent-decoded, without the query
    std::string target;    // as sent, with the query
    int minorVersion = 1;  // HTTP/1.x
    Fields params;         // the query's, decoded ('+' is a space)
    Fields headers;        // names as sent
    std::string body;
    // Set by the server, while the request's handler runs, when another
    // client wants the connection's place: a handler that is waiting for
    // something answers with what it has now (the connection then closes).
    const std::atomic<bool>* hurry = nullptr;
    bool hurried() const { return hurry && hurry->load(); }

    // The first header of that name (names compare without case); "" if none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    bool hasParam(std::string_view name) const;
    // The first parameter of that name; "" if none.
    std::string param(std::string_view name) const;
};

// The server side of an open WebSocket, for the handler that took it. Every
// call blocks the calling thread, never the server's: receive() from one
// thread, send() and close() from any.
class WebSocket {
public:
    virtual ~WebSocket() = default;
    // The next whole text message. False once the socket has ended: closed by
    // the client, refused (a binary message, invalid UTF-8, a bad frame, a
    // message over the limit: closed with its code), or the server stopping.
    virtual bool receive(std::string& message) = 0;
    // Queues a text message to be written; false when the socket has ended
    // (closed, or the client took nothing for the write timeout, or far less
    // than it was sent).
    virtual bool send(std::string_view text) = 0;
    // The same, as a binary message.
    virtual bool sendBinary(std::string_view bytes) = 0;
    // Closes with that code (once).
    virtual void close(int code) = 0;
};

struct Response {
    int status = 200;
    Fields headers;  // besides Content-Length and Connection, which the server writes
    std::string body;
    // A body kept elsewhere and sent as it is (the page's files); when set,
    // it is sent instead of `body`.
    std::shared_ptr<const std::string> sharedBody;
    // Set (with status 101) to take the request as a WebSocket handshake:
    // when the handshake is sound the server answers it and runs this on a
    // handler thread until it returns; when it is not, the server refuses it
    // (400, or 426 with the version it speaks).
    std::function<void(WebSocket&)> websocket;

    // Sets a header, replacing one of the same name.
    void setHeader(std::string_view name, std::string value);
    std::string header(std::string_view name) const;
    void setBody(std::string text, std::string_view type);
};

struct Limits {
    size_t maxHead = 64 * 1024;           // request line and headers (431 beyond)
    size_t maxBody = 1024 * 1024;         // larger bodies are refused unread (413)
    size_t maxMessage = 1024 * 1024;      // a WebSocket message (closed with 1009 beyond)
    size_t maxQueued = 32 * 1024 * 1024;  // a WebSocket's messages sent and not yet written; beyond, it is ended
    // Connections with an admitted request. A request on one more takes
    // the place of the one idle longest: a kept-alive connection waiting for
    // a request is closed, a held request (a long poll) is hurried and its
    // connection closed after the answer, a WebSocket is closed (1013).
    int maxConnections = 512;
    int maxNew = 128;                     // new connections; beyond, the oldest new one is ended
    int maxHandlers = 512;                // handler threads, made as requests need them and kept; requests wait beyond
    int newSeconds = 5;                   // a new connection's time for each request, from its first byte to its last
    int idleSeconds = 60;   // an admitted connection's time for a request, and a WebSocket's without a pong
    int writeSeconds = 30;  // a write the client takes nothing of for this long ends the connection
};

// The text of a status code ("Not Found"); "Unknown" for codes it does not know.
const char* reasonPhrase(int status);
// Percent-decoding; with plusIsSpace, '+' decodes to a space (queries).
// A '%' not followed by two hex digits is kept as it is.
std::string percentDecode(std::string_view in, bool plusIsSpace);

class Server {
public:
    using Handler = std::function<void(const Request&, Response&)>;
    // Runs on the server's thread before a request goes to a handler: true
    // lets it through (and makes its connection admitted); false answers
    // `res` at once. It must be quick and must not block.
    using Admit = std::function<bool(const Request&, Response&)>;
    // Runs on the server's thread once a running request has been hurried
    // (Request::hurry): wakes the handlers' waits to look at it.
    using Wake = std::function<void()>;

    explicit Server(Handler handler, Limits limits = {}, Admit admit = {}, Wake wake = {});
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts accepting.
    bool start(int port, std::string& error);
    // Stops accepting, ends every idle or half-read connection and every
    // WebSocket's reading, writes the answers of the handlers still running
    // (they must return on their own), then waits for every thread.
    void stop();
    int port() const { return port_; }

    struct State;  // the server's insides, shared with its connections

private:
    std::shared_ptr<State> s_;
    int port_ = 0;
};

}  // namespace dev::http
